// The command line of trelvano.bin, argument by argument.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StartupOptions.h"

namespace {

// Takes the arguments by value so the char pointers taken from them stay valid for the whole call.
// It puts the program name in front as argv[0] and ends argv with a null pointer. The count passed
// on includes the program name but not that null, as a real main receives it.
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
  // An exact comparison works here because the untouched default is expected, not a computed
  // speed.
  EXPECT_EQ(options.speed, 1.0);
  EXPECT_TRUE(options.files.empty());
}

// The table shows the rules together. Widths from 850 to 8192 and heights from 650 pass, and
// spaces around the numbers are allowed, but only a lowercase x separates them. --window-size may
// appear only once, even as fullscreen. --demo-speed must be finite and between 0.1 and 100 and
// may repeat. --log and --testmode may not repeat. --info needs at least one file and takes no
// window, log, speed or test option. Without --info at most two files are allowed.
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
      {{"--info", "a.gpx"}, true},
      {{"--info", "a.gpx", "b.gpx", "c.gpx"}, true},
      {{"a.gpx", "--json", "--info"}, true},
      {{"--info"}, false},
      {{"--info", "--json"}, false},
      {{"--json", "a.gpx"}, false},
      {{"--info", "--info", "a.gpx"}, false},
      {{"--info", "--json", "--json", "a.gpx"}, false},
      {{"--info", "a.gpx", "--testmode"}, false},
      {{"--info", "a.gpx", "--window-size", "900x700"}, false},
      {{"--info", "a.gpx", "--log", "x.log"}, false},
      {{"--info", "a.gpx", "--demo-speed", "2"}, false},
      {{"--info", "--verbose", "a.gpx"}, false},
  };
  for (const Case& c : cases) {
    std::string line;
    // Brackets make empty and space-holding arguments visible in the failure message.
    for (const std::string& argument : c.arguments) line += "[" + argument + "] ";
    // Each case gets fresh options, so a value left over from an earlier case cannot change the
    // outcome.
    StartupOptions options;
    EXPECT_EQ(parse(c.arguments, options), c.valid) << line;
  }
}

TEST(StartupOptions, InfoTakesEveryFile) {
  StartupOptions options;
  // --json may stand between the files, and a name with a space stays one file.
  ASSERT_TRUE(parse({"--info", "a.gpx", "--json", "b.gpx", "c d.gpx"}, options));
  EXPECT_TRUE(options.info);
  EXPECT_TRUE(options.json);
  EXPECT_EQ(options.files, (std::vector<std::string>{"a.gpx", "b.gpx", "c d.gpx"}));
  StartupOptions plain;
  ASSERT_TRUE(parse({"a.gpx"}, plain));
  EXPECT_FALSE(plain.info);
  EXPECT_FALSE(plain.json);
}

TEST(StartupOptions, ValuesLand) {
  StartupOptions options;
  // The speed is given twice, 2 then 0.5, and -map.osm starts with a single dash, so it counts as
  // a file. Files keep their command-line order.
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
  // Fullscreen only sets the flag; width and height stay at their defaults.
  ASSERT_TRUE(parse({"--window-size", "fullscreen"}, full));
  EXPECT_TRUE(full.fullscreen);
  EXPECT_EQ(full.windowWidth, 1100) << "the size keeps its default";
}
