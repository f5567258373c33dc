// trelvano.bin as a user starts it: exit codes, the usage text, the log
// file, the self-test tour (under the dummy video driver) and its failures
// with broken test data, in English and in German.
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "../download/DownloadTestSupport.h"
#include "ProgramRun.h"

namespace fs = std::filesystem;
using download_test::ScratchDir;
using programtest::readWhole;
using programtest::runProgram;
using programtest::RunOptions;
using programtest::RunResult;

namespace {

// Every rejected command line must print exactly this text on standard error.
const char kUsage[] =
    "Usage: trelvano.bin [--window-size WIDTHxHEIGHT|fullscreen] [--testmode] [--log FILE] "
    "[--demo-speed N] [TRACK.gpx] [MAP.osm]\n"
    "       trelvano.bin --info [--json] FILE...\n";

// Milliseconds of the log lines "[ms] Test tour step N passed", in order.
std::vector<long> stepTimes(const std::string& log) {
  std::vector<long> times;
  // Group 1 holds the milliseconds. The step number is matched but not kept, so the times come
  // back in log order.
  const std::regex line(R"(\[(\d+)\] Test tour step (\d+) passed)");
  for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator();
       ++it) {
    times.push_back(std::stol((*it)[1]));
  }
  return times;
}

// The dummy video driver lets the tour run without a display. Unsetting the locale variables gives
// the default-language messages. --demo-speed is passed only when a speed is given.
RunOptions testTour(const fs::path& log, const std::string& speed = "") {
  RunOptions options;
  options.arguments = {"--testmode", "--log", log.string()};
  if (!speed.empty()) {
    options.arguments.push_back("--demo-speed");
    options.arguments.push_back(speed);
  }
  options.environment = {{"SDL_VIDEODRIVER", "dummy"}};
  options.unset = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  return options;
}

// A program directory of its own: the program linked (or copied) beside a
// data directory whose test files the test chooses; everything else points
// at the source tree's data.
class ProgramCopy {
 public:
  // mBin is built from mDir, which works only because mDir is declared first. A hard link is tried
  // first, and the binary is copied when the link cannot be made.
  ProgramCopy() : mBin(mDir / "trelvano.bin") {
    std::error_code error;
    fs::create_hard_link(TRELVANO_BINARY, mBin, error);
    if (error) fs::copy_file(TRELVANO_BINARY, mBin);
    const fs::path source = fs::path(TRELVANO_SOURCE_DIR) / "data";
    fs::create_directory(mDir / "data");
    // Only these four entries are linked to the source data. test-track.gpx and test-map.osm stay
    // absent until a test copies or writes them.
    for (const char* entry : {"images", "fonts", "locale", "sample"}) {
      fs::create_directory_symlink(source / entry, mDir / "data" / entry);
    }
  }
  fs::path data() const { return mDir / "data"; }
  std::string bin() const { return mBin.string(); }
  const fs::path& dir() const { return mDir.path(); }

 private:
  ScratchDir mDir;
  fs::path mBin;
};

// copy_file with default options throws if the target already exists, so each name can be copied
// once per directory.
void copyData(const char* name, const fs::path& to) {
  fs::copy_file(fs::path(TRELVANO_SOURCE_DIR) / "data" / name, to);
}

}  // namespace

// The cases are: --help, a window size the program rejects, a non-finite demo speed, a third
// positional file, and --log without its value. Each must exit with 2 and print the usage.
TEST(Program, InvalidCommandLinesPrintTheUsage) {
  const std::vector<std::vector<std::string>> cases = {
      {"--help"},
      {"--window-size", "849x700"},
      {"--demo-speed", "inf"},
      {"a.gpx", "b.osm", "c.osm"},
      {"--log"},
  };
  for (const auto& arguments : cases) {
    RunOptions options;
    options.arguments = arguments;
    options.environment = {{"SDL_VIDEODRIVER", "dummy"}};
    const RunResult result = runProgram(options);
    EXPECT_EQ(result.exitCode, 2) << arguments.front();
    EXPECT_EQ(result.err, kUsage) << arguments.front();
  }
}

// A log file that cannot be opened ends the program with code 2 and nothing on standard error.
TEST(Program, LogFileThatCannotBeOpened) {
  RunOptions options;
  options.arguments = {"--log", "/nonexistent-directory/trelvano.log"};
  options.environment = {{"SDL_VIDEODRIVER", "dummy"}};
  const RunResult result = runProgram(options);
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.err, "");
}

// SDL2_ttf failing to start is a start-up failure like any other: reported
// on standard error with exit code 1, not an abort.
TEST(Program, AFontLibraryThatDoesNotStartIsReported) {
  RunOptions options;
  const char* asan = std::getenv("ASAN_OPTIONS");
  // The preload makes TTF_Init return -1. Any ASAN_OPTIONS the test already has are kept, and the
  // link-order check is appended after them.
  options.environment = {
      {"SDL_VIDEODRIVER", "dummy"},
      {"LD_PRELOAD", TRELVANO_FAILING_FONT_LIBRARY},
      // The sanitizers' runtime wants to come first; the preloaded library
      // has nothing of theirs.
      {"ASAN_OPTIONS", std::string(asan ? asan : "") + ":verify_asan_link_order=0"}};
  options.unset = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  const RunResult result = runProgram(options);
  EXPECT_EQ(result.exitCode, 1) << result.err;
  EXPECT_NE(result.err.find("Trelvano initialization failed: the font library could not be started\n"),
            std::string::npos)
      << result.err;
}

TEST(Program, TestTourPassesAndPacesItself) {
  ScratchDir dir;
  const fs::path log = dir / "tour.log";
  programtest::RunResult result;
  {
    // The log is filled first so the test can show that a run truncates it. The stream is a
    // temporary and is closed before the program starts.
    std::ofstream(log) << "earlier content that the run discards\n";
    result = runProgram(testTour(log));
  }
  const std::string text = readWhole(log.string());
  ASSERT_EQ(result.exitCode, 0) << text << result.err;
  EXPECT_EQ(text.find("earlier content"), std::string::npos);
  // The first log line starts with a time stamp and the program's name and version.
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(^\[\d+\] Trelvano Trelvano \d)")))
      << text.substr(0, 80);
  for (int step = 1; step <= 7; ++step) {
    EXPECT_NE(text.find("Test tour step " + std::to_string(step) + " passed"), std::string::npos)
        << step;
  }
  // The overall verdict must be the line directly after step 7.
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(Test tour step 7 passed\n\[\d+\] Test mode: passed\n)")))
      << text;
  const std::vector<long> normal = stepTimes(text);
  ASSERT_EQ(normal.size(), 7u);

  // Twice the pace: the steps follow at least 200 ms apart, faster than
  // the 400 ms of the normal pace.
  const fs::path fastLog = dir / "fast.log";
  const RunResult fast = runProgram(testTour(fastLog, "2"));
  const std::string fastText = readWhole(fastLog.string());
  ASSERT_EQ(fast.exitCode, 0) << fastText;
  const std::vector<long> quick = stepTimes(fastText);
  ASSERT_EQ(quick.size(), 7u);
  for (size_t i = 1; i < quick.size(); ++i) {
    // 195 and 395 ms leave 5 ms of slack below the 200 and 400 ms paces, because the log's time
    // stamps are whole milliseconds.
    EXPECT_GE(quick[i] - quick[i - 1], 195) << "step " << i + 1;
  }
  for (size_t i = 1; i < normal.size(); ++i) {
    EXPECT_GE(normal[i] - normal[i - 1], 395) << "step " << i + 1;
  }
  // At double pace the whole tour takes less time from the first step to the last.
  EXPECT_LT(quick.back() - quick.front(), normal.back() - normal.front());
}

TEST(Program, TestTourFailsOnBrokenTestData) {
  struct Case {
    const char* what;
    bool singleTrack;
    bool withMap;
    const char* message;
  };
  // A track file with a single track fails even when the map is there. The real track file without
  // a map fails on the map. Each message shows up twice in the log: once as the start-up failure
  // and once as the test-mode verdict.
  const Case cases[] = {
      {"a test track file with one track", true, true, "Test GPX tracks missing"},
      {"no test map", false, false, "Test OSM map missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramCopy program;
    if (c.singleTrack) {
      std::ofstream(program.data() / "test-track.gpx")
          << "<?xml version=\"1.0\"?><gpx version=\"1.1\" creator=\"t\"><trk><name>Only</name>"
             "<trkseg><trkpt lat=\"47\" lon=\"11\"/><trkpt lat=\"47.1\" lon=\"11\"/>"
             "<trkpt lat=\"47.2\" lon=\"11\"/></trkseg></trk></gpx>";
    } else {
      copyData("test-track.gpx", program.data() / "test-track.gpx");
    }
    if (c.withMap) copyData("test-map.osm", program.data() / "test-map.osm");
    const fs::path log = program.dir() / "run.log";
    RunOptions options = testTour(log);
    options.executable = program.bin();
    const RunResult result = runProgram(options);
    EXPECT_EQ(result.exitCode, 1);
    // Standard error goes to the log file as well.
    const std::string text = readWhole(log.string());
    EXPECT_NE(text.find(std::string("Trelvano initialization failed: ") + c.message + "\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(std::string("Test mode: failed - ") + c.message), std::string::npos);
  }
}

TEST(Program, SpeaksGerman) {
  // Setting the locale is the only way to test that de_DE.UTF-8 exists. The previous locale is
  // restored right away so later tests in this process are unaffected.
  const char* previous = std::setlocale(LC_ALL, nullptr);
  const std::string saved = previous ? previous : "C";
  const bool available = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  std::setlocale(LC_ALL, saved.c_str());
  if (!available) GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed (scripts/setup-deps)";
  ProgramCopy program;
  // Without the map, start-up fails, so the localized failure prefix must appear in the log.
  copyData("test-track.gpx", program.data() / "test-track.gpx");  // no test map
  RunOptions options = testTour(program.dir() / "run.log");
  options.executable = program.bin();
  options.environment["LANG"] = "de_DE.UTF-8";
  const RunResult result = runProgram(options);
  EXPECT_EQ(result.exitCode, 1);
  const std::string text = readWhole((program.dir() / "run.log").string());
  // The prefix is translated, while the detail after it stays in English.
  EXPECT_NE(text.find("Trelvano konnte nicht gestartet werden: Test OSM map missing"),
            std::string::npos)
      << text;
}

// A relative name with blanks and umlauts, as a shell passes it on.
TEST(Program, RelativeTrackPathsSurviveTheMoveToTheDataDirectory) {
  // The names contain spaces and umlauts. The working directory is the scratch directory, and the
  // log must show the track as a full path under it.
  ScratchDir dir;
  copyData("test-track.gpx", dir / "Weg über die Höhe.gpx");
  copyData("test-map.osm", dir / "Weg über die Höhe.osm");
  RunOptions options;
  options.arguments = {"--log", (dir / "run.log").string(), "Weg über die Höhe.gpx"};
  options.directory = dir.path().string();
  options.environment = {{"SDL_VIDEODRIVER", "dummy"}};
  // SIGTERM after 3 s stands for the user closing the window. The program then has to exit with 0.
  options.terminateAfterMs = 3000;  // a user closing the program
  const RunResult result = runProgram(options);
  const std::string log = readWhole((dir / "run.log").string());
  EXPECT_EQ(result.exitCode, 0) << "a quit request ends the program normally";
  EXPECT_NE(log.find("Loading track file \"" + (dir / "Weg über die Höhe.gpx").string() + "\""),
            std::string::npos)
      << log;
  // The track's name comes from the copied test-track.gpx.
  EXPECT_NE(log.find("Found track: \"Station to chapel\""), std::string::npos);
}
