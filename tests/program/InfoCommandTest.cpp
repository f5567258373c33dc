// trelvano.bin --info [--json] FILE...: the summary without a window, its
// exit codes, and its JSON read back by Python's json module.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "SharedTestData.h"

using programtest::RunOptions;
using programtest::RunResult;
using programtest::runProgram;

namespace fs = std::filesystem;

namespace {

// A ride with heart rate and a 30-minute stop, a route, and a way point;
// and a walk without times or heights.
const char kRide[] = R"(<?xml version="1.0"?>
<gpx version="1.1" creator="test" xmlns:gpxtpx="http://www.garmin.com/xmlschemas/TrackPointExtension/v1">
<trk><name>Ride "one"</name><trkseg>
<trkpt lat="50.0000" lon="10"><ele>100</ele><time>2024-05-20T06:35:49Z</time><extensions><gpxtpx:TrackPointExtension><gpxtpx:hr>100</gpxtpx:hr></gpxtpx:TrackPointExtension></extensions></trkpt>
<trkpt lat="50.0050" lon="10"><ele>120</ele><time>2024-05-20T06:37:49Z</time><extensions><gpxtpx:TrackPointExtension><gpxtpx:hr>140</gpxtpx:hr></gpxtpx:TrackPointExtension></extensions></trkpt>
<trkpt lat="50.0050" lon="10"><ele>120</ele><time>2024-05-20T07:07:49Z</time></trkpt>
<trkpt lat="50.0100" lon="10"><ele>140</ele><time>2024-05-20T07:09:49Z</time><extensions><gpxtpx:TrackPointExtension><gpxtpx:hr>120</gpxtpx:hr></gpxtpx:TrackPointExtension></extensions></trkpt>
</trkseg></trk>
<rte><name>Plan</name><rtept lat="50" lon="10"/><rtept lat="50.01" lon="10"/></rte>
<wpt lat="50" lon="10"><name>Hut</name></wpt>
</gpx>
)";
// No times, heights or name, so its row carries None in every time, height and speed column and an
// empty name. Its only figure is the distance: 0.001 degree of latitude, about 111 m.
const char kWalk[] = R"(<gpx version="1.1"><trk><trkseg>
<trkpt lat="48" lon="11"/><trkpt lat="48.001" lon="11"/></trkseg></trk></gpx>
)";

// Each test gets a scratch directory holding three inputs: the ride, the walk and a file that is
// not GPX at all. Relative names on the command line resolve against this directory.
class InfoCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps two test processes that run at once from sharing one
    // directory.
    dir = fs::path(::testing::TempDir()) / ("trelvano-info-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // Each temporary stream is flushed and closed at the end of its statement, so the files are
    // complete before any test starts the program.
    std::ofstream(dir / "ride.gpx") << kRide;
    std::ofstream(dir / "walk.gpx") << kWalk;
    std::ofstream(dir / "broken.gpx") << "no GPX here";
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the program where no window could open: no display, a video
  // driver that does not exist.
  RunResult run(std::vector<std::string> arguments) {
    RunOptions options;
    options.arguments = std::move(arguments);
    // A fixed locale keeps the messages in the exact wording the tests compare.
    options.environment = {{"SDL_VIDEODRIVER", "no-such-driver"}, {"LC_ALL", "C.UTF-8"}};
    options.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
    options.directory = dir.string();
    return runProgram(options);
  }

  // The JSON document read with Python, one line per track:
  // file|error|name|kind|points|start|end|duration|moving|distance|ascent|descent|min|max|
  // avg|moving speed|max speed|avg hr|max hr|cadence|avg power|max power|temp
  std::string readBack(const std::string& json) {
    // The JSON goes through a file named on Python's command line, so the document never has to
    // survive shell quoting.
    const fs::path file = dir / "out.json";
    std::ofstream(file) << json;
    // Floats are rounded to whole numbers, so 1111.9 m prints as 1112. JSON null prints as None. A
    // file with no tracks prints only its name and error. The assert fails when a track's keys
    // differ from the list, and 2>&1 puts that message into the returned text so the comparison
    // shows it.
    const std::string command =
        "/usr/bin/python3 -c \"import json, sys\n"
        "d = json.load(open(sys.argv[1]))\n"
        "keys = ['name', 'kind', 'points', 'start', 'end', 'duration_s', 'moving_s', 'distance_m',"
        " 'ascent_m', 'descent_m', 'min_ele_m', 'max_ele_m', 'avg_speed_kmh', 'moving_speed_kmh',"
        " 'max_speed_kmh', 'avg_hr', 'max_hr', 'avg_cadence', 'avg_power', 'max_power', 'avg_temp_c']\n"
        "for f in d['files']:\n"
        "  if not f['tracks']: print(f['file'], f['error'], sep='|')\n"
        "  for t in f['tracks']:\n"
        "    assert set(t) == set(keys), sorted(set(t) ^ set(keys))\n"
        "    print(f['file'], f['error'], *[round(t[k]) if isinstance(t[k], float) else t[k] for k in keys], sep='|')\n"
        "\" " + file.string() + " 2>&1";
    std::string lines;
    // If Python cannot be started, the result is empty and every comparison against it fails.
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[4096];
      while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) lines.append(buffer, n);
      pclose(pipe);
    }
    return lines;
  }

  fs::path dir;
};

}  // namespace

TEST_F(InfoCommand, JsonOfEveryTrackRouteAndWayPoint) {
  const RunResult result = run({"--info", "--json", "ride.gpx", "walk.gpx"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(readBack(result.out),
            // 1111.9 m; the 30 minutes between the 2nd and 3rd point stand still.
            "ride.gpx|None|Ride \"one\"|track|4|2024-05-20T06:35:49Z|2024-05-20T07:09:49Z|2040|240|1112"
            "|40|0|100|140|2|17|17|120|140|None|None|None|None\n"
            "ride.gpx|None|Plan|route|2|None|None|None|None|1112|None|None|None|None|None|None|None"
            "|None|None|None|None|None|None\n"
            "ride.gpx|None|WP: Hut|waypoint|1|None|None|None|None|0|None|None|None|None|None|None|None"
            "|None|None|None|None|None|None\n"
            "walk.gpx|None||track|2|None|None|None|None|111|None|None|None|None|None|None|None|None"
            "|None|None|None|None|None\n")
      << result.out;
}

TEST_F(InfoCommand, AFileThatCannotBeReadStillPrintsTheOthers) {
  const RunResult result = run({"--info", "--json", "missing.gpx", "ride.gpx", "broken.gpx"});
  EXPECT_EQ(result.exitCode, 1);
  const std::string lines = readBack(result.out);
  // rfind with position 0 returns 0 only when the text starts with this line, so the missing file
  // must be the first one reported.
  EXPECT_EQ(lines.rfind("missing.gpx|Cannot open the file: No such file or directory\n", 0), 0u)
      << lines;
  EXPECT_NE(lines.find("ride.gpx|None|Ride \"one\"|track|4|"), std::string::npos) << lines;
  EXPECT_NE(lines.find("broken.gpx|Unknown file format; supported formats: GPX, "), std::string::npos)
      << lines;
  EXPECT_NE(result.err.find("missing.gpx: Cannot open the file"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("broken.gpx: Unknown file format"), std::string::npos) << result.err;
}

// In text mode a failed file appears only on standard error, yet it still makes the exit code 1.
TEST_F(InfoCommand, TextTablePerFile) {
  const RunResult result = run({"--info", "ride.gpx", "missing.gpx"});
  EXPECT_EQ(result.exitCode, 1);
  const std::string& out = result.out;
  for (const char* expected :
       {"ride.gpx\n", "1. Track \"Ride \"one\"\"\n", "2. Route \"Plan\"\n", "3. Way point \"WP: Hut\"\n",
        "     Moving time      0:04:00\n", "     Duration         0:34:00\n",
        "     Ascent           40 m\n", "     Avg. heart rate  120 bpm\n",
        "     Start time       2024-05-20T06:35:49Z\n", "     Waypoints       2\n"}) {
    EXPECT_NE(out.find(expected), std::string::npos) << "missing [" << expected << "] in\n" << out;
  }
  EXPECT_EQ(out.find("missing.gpx"), std::string::npos) << "a failed file is told on stderr only";
  EXPECT_NE(result.err.find("missing.gpx"), std::string::npos);
}

// The rejected command lines are: --info without a file, --json without --info, --info --json
// without a file, and --testmode mixed with --info. Each must exit with 2 and print nothing on
// standard output.
TEST_F(InfoCommand, BadCommandLinesExitWithTwo) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--info"}, {"--json", "ride.gpx"}, {"--info", "--json"},
        {"--info", "ride.gpx", "--testmode"}}) {
    const RunResult result = run(arguments);
    EXPECT_EQ(result.exitCode, 2) << arguments.front() << " " << arguments.back();
    EXPECT_EQ(result.out, "");
  }
}

TEST_F(InfoCommand, RealMotorbikeRideHasAPlausibleTopSpeed) {
  const std::string path = sharedTestDataDir("gpx") + "Connected_20240520_103549_Uddevalla.gpx";
  if (!fs::exists(path)) GTEST_SKIP() << "no shared test data (" << path << ")";
  const RunResult result = run({"--info", "--json", path});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::string line = readBack(result.out);
  std::vector<std::string> fields;
  // The fields of every line are collected in one list, so index 16 is the max speed of the first
  // track.
  for (size_t start = 0, bar; start < line.size(); start = bar + 1) {
    bar = line.find_first_of("|\n", start);
    fields.push_back(line.substr(start, bar - start));
  }
  // Field 7 is the duration, field 8 the moving time and field 16 the max speed. Index 16 exists
  // only with at least 17 fields.
  ASSERT_GE(fields.size(), 17u) << line;
  const double maxSpeed = std::stod(fields[16]);
  EXPECT_GT(maxSpeed, 60) << "a motorbike ride";
  EXPECT_LT(maxSpeed, 200) << "one 3 km jump in 18 s must not set the top speed (591 km/h)";
  EXPECT_LT(std::stod(fields[8]), std::stod(fields[7])) << "moving time below the duration";
}
