// The command line of trelvano.bin, argument by argument.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StartupOptions.h"

namespace {

bool parse(std::vector<std::string> arguments, StartupOptions& options) {
  arguments.insert(arguments.begin(), "trelvano.bin");
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  return parseStartupOptions(static_cast<int>(arguments.size()), argv.data(), options);
}

}  // namespace

TEST(StartupOptions, Defaults) {
  StartupOptions options;
  ASSERT_TRUE(parse({}, options));
  EXPECT_EQ(options.windowWidth, 1100);
  EXPECT_EQ(options.windowHeight, 720);
  EXPECT_FALSE(options.fullscreen);
  EXPECT_FALSE(options.testmode);
  EXPECT_EQ(options.log, "");
  EXPECT_EQ(options.speed, 1.0);
  EXPECT_TRUE(options.files.empty());
}

TEST(StartupOptions, ValidityTable) {
  struct Case {
    std::vector<std::string> arguments;
    bool valid;
  };
  const Case cases[] = {
      {{"--window-size", "850x650"}, true},
      {{"--window-size", "8192x8192"}, true},
      {{"--window-size", " 1000 x 700 "}, true},
      {{"--window-size", "849x700"}, false},
      {{"--window-size", "900x649"}, false},
      {{"--window-size", "8193x700"}, false},
      {{"--window-size", "1000x700px"}, false},
      {{"--window-size", "1000*700"}, false},
      {{"--window-size", "1000X700"}, false},
      {{"--window-size", "x700"}, false},
      {{"--window-size"}, false},
      {{"--window-size", "fullscreen"}, true},
      {{"--window-size", "fullscreen", "--window-size", "900x700"}, false},
      {{"--demo-speed", "0.1"}, true},
      {{"--demo-speed", "100"}, true},
      {{"--demo-speed", "2", "--demo-speed", "3"}, true},
      {{"--demo-speed", "0.05"}, false},
      {{"--demo-speed", "101"}, false},
      {{"--demo-speed", "2x"}, false},
      {{"--demo-speed", "inf"}, false},
      {{"--demo-speed", "nan"}, false},
      {{"--demo-speed", ""}, false},
      {{"--demo-speed"}, false},
      {{"--log", "trace.txt"}, true},
      {{"--log", ""}, false},
      {{"--log"}, false},
      {{"--log", "a", "--log", "b"}, false},
      {{"--testmode"}, true},
      {{"--testmode", "--testmode"}, false},
      {{"--help"}, false},
      {{"--"}, false},
      {{"-v"}, true},  // a single dash is a file name
      {{"a.gpx", "b.osm"}, true},
      {{"a.gpx", "b.osm", "c"}, false},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& argument : c.arguments) line += "[" + argument + "] ";
    StartupOptions options;
    EXPECT_EQ(parse(c.arguments, options), c.valid) << line;
  }
}

TEST(StartupOptions, ValuesLand) {
  StartupOptions options;
  ASSERT_TRUE(parse({"--demo-speed", "2", "track.gpx", "--window-size", "1000x700", "--log",
                     "run.log", "--testmode", "--demo-speed", "0.5", "-map.osm"},
                    options));
  EXPECT_EQ(options.windowWidth, 1000);
  EXPECT_EQ(options.windowHeight, 700);
  EXPECT_FALSE(options.fullscreen);
  EXPECT_TRUE(options.testmode);
  EXPECT_EQ(options.log, "run.log");
  EXPECT_EQ(options.speed, 0.5) << "the last pace counts";
  EXPECT_EQ(options.files, (std::vector<std::string>{"track.gpx", "-map.osm"}));

  StartupOptions full;
  ASSERT_TRUE(parse({"--window-size", "fullscreen"}, full));
  EXPECT_TRUE(full.fullscreen);
  EXPECT_EQ(full.windowWidth, 1100) << "the size keeps its default";
}
