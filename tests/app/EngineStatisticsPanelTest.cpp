// The statistics panel of the main window for a real recording: the rows
// as the user reads them, checked against gpxpy's duration and haversine
// distance.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "../download/DownloadTestSupport.h"
#include "Gpxpy.h"
#include "LogCapture.h"
#include "MainWindowFixture.h"
#include "SharedTestData.h"
#include "TrackRenderer.h"

using apptest::MainWindowTest;

namespace {

const char* kRecording = "run_gpxtpx.gpx";

std::string hms(long seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60,
                seconds % 60);
  return text;
}

std::string km(double metres) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out.setf(std::ios::fixed);
  out.precision(2);
  out << metres / 1000 << " km";
  return out.str();
}

class StatisticsPanel : public MainWindowTest {
 protected:
  // Row id -> value text.
  std::map<int, std::string> rows() const {
    std::map<int, std::string> values;
    for (const auto& item : engine.mInfoTree->items) {
      values[item.id] = item.cells.size() > 1 ? item.cells[1] : "";
    }
    return values;
  }
};

}  // namespace

TEST_F(StatisticsPanel, EmptyWithoutADocument) {
  engine.rebuildInfoTree();
  EXPECT_TRUE(engine.mInfoTree->items.empty());
}

TEST_F(StatisticsPanel, RealRecordingAgainstGpxpy) {
  const std::string path = sharedTestDataDir("gpx") + kRecording;
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no shared test data (" << path << ")";
  const gpxpytest::TrackSummary theirs = gpxpytest::summarizeFirstTrack(path);
  if (!theirs.ok) GTEST_SKIP() << "gpxpy is not installed";
  // The recording has no map beside it: the download fails at once.
  download_test::ScopedEnv url(
      "TRELVANO_OVERPASS_URL",
      "http://127.0.0.1:" + std::to_string(download_test::unusedLoopbackPort()) + "/");
  {
    LogCapture quiet;
    download_test::StderrCapture alsoQuiet;
    engine.loadFile(path);
  }
  ASSERT_NE(engine.mGpx, nullptr);
  auto values = rows();
  EXPECT_EQ(values[26], hms(std::lround(theirs.seconds))) << "Duration";
  // Our sphere has a radius of 6371 km.
  EXPECT_EQ(values[27], km(theirs.metres * 6371000.0 / 6378137.0)) << "Distance";
  EXPECT_EQ(values[29], std::to_string(theirs.points)) << "Waypoints";
  EXPECT_EQ(values[30], "-");
  EXPECT_EQ(values.count(32), 0u) << "no A-B rows without markers";

  // The same section marked in either order gives the same rows.
  const int last = engine.lastWaypoint();
  engine.setCursor(last / 4);
  engine.setMark(true);
  engine.setCursor(last / 2);
  engine.setMark(false);
  const auto forward = rows();
  engine.setMark(true);
  engine.setCursor(last / 4);
  engine.setMark(false);
  const auto backward = rows();
  for (int id : {32, 33, 34, 35, 36}) {
    EXPECT_EQ(forward.at(id), backward.at(id)) << "row " << id;
  }
  EXPECT_EQ(forward.at(30), std::to_string(last / 4 + 1)) << "markers count from 1";
  EXPECT_EQ(forward.at(35), std::to_string(last / 2 - last / 4 + 1));
}

TEST_F(StatisticsPanel, SensorRowsAndGraphModesFollowTheTrack) {
  const std::string withSensors = sharedTestDataDir("gpx") + "Friday-Evening-Run.gpx";
  const std::string without = sharedTestDataDir("gpx") + "garmin_with_extensions.gpx";
  if (!std::filesystem::exists(withSensors) || !std::filesystem::exists(without)) {
    GTEST_SKIP() << "no shared test data (" << withSensors << ")";
  }
  download_test::ScopedEnv url(
      "TRELVANO_OVERPASS_URL",
      "http://127.0.0.1:" + std::to_string(download_test::unusedLoopbackPort()) + "/");
  auto load = [&](const std::string& path) {
    LogCapture quiet;
    download_test::StderrCapture alsoQuiet;
    engine.loadFile(path);
  };
  auto labels = [&] {
    std::string all;
    for (const auto& item : engine.mStatChoice->items) all += item.label + ";";
    return all;
  };

  load(withSensors);
  ASSERT_NE(engine.mGpx, nullptr);
  auto values = rows();
  EXPECT_EQ(values[44], "150 bpm") << "Avg. heart rate (13 of 17 points carry one)";
  EXPECT_EQ(values[45], "171 bpm") << "Max. heart rate";
  EXPECT_EQ(values[46], "70 rpm") << "Avg. cadence";
  EXPECT_EQ(values[48], "212 W") << "Max. power";
  EXPECT_EQ(values.count(49), 0u) << "no temperature in the file";
  EXPECT_EQ(labels(), "Height;Speed;Height + km/h;Heart rate;Cadence;");
  // The user picks the heart rate graph.
  engine.mStatChoice->setSelectedId(static_cast<int>(StatisticMode::HeartRate), true);
  EXPECT_EQ(engine.mStatisticMode, static_cast<int>(StatisticMode::HeartRate));

  // A track without sensors: the choice shrinks and the graph falls back to
  // the height.
  load(without);
  values = rows();
  EXPECT_EQ(values.count(44), 0u) << "no heart rate row without heart rates";
  EXPECT_NE(values[40], "-") << "Ascent of a track with heights";
  EXPECT_EQ(labels(), "Height;Speed;Height + km/h;");
  EXPECT_EQ(engine.mStatisticMode, static_cast<int>(StatisticMode::Height));
  EXPECT_EQ(engine.mStatChoice->getSelectedLabel(), "Height");
}
