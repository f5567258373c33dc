// The statistics panel of the main window for a real recording: the rows
// as the user reads them, checked against gpxpy's duration and haversine
// distance.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "../download/DownloadTestSupport.h"
#include "Gpxpy.h"
#include "LogCapture.h"
#include "MainWindowFixture.h"
#include "SharedTestData.h"
#include "SummaryInfoRows.h"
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

// What the window's panel shows is the table of rows that --info prints
// too, in its order, with the markers' section; a track whose first point
// has no time starts at its first timed point and averages no faster than
// its top speed.
TEST_F(StatisticsPanel, ShowsTheRowsOfTheTable) {
  const std::string path = (std::filesystem::path(::testing::TempDir()) /
                            ("trelvano-panel-" + std::to_string(getpid()) + ".gpx"))
                               .string();
  std::ofstream(path) << R"(<gpx version="1.1" creator="test"><trk><trkseg>
<trkpt lat="47.9950" lon="11"><ele>500</ele></trkpt>
<trkpt lat="48.0000" lon="11"><ele>500</ele><time>2024-05-20T06:00:00Z</time></trkpt>
<trkpt lat="48.0010" lon="11"><ele>510</ele><time>2024-05-20T06:01:00Z</time></trkpt>
<trkpt lat="48.0020" lon="11"><ele>520</ele><time>2024-05-20T06:02:00Z</time></trkpt>
<trkpt lat="48.0030" lon="11"><ele>530</ele><time>2024-05-20T06:03:00Z</time></trkpt>
<trkpt lat="48.0040" lon="11"><ele>540</ele><time>2024-05-20T06:04:00Z</time></trkpt>
<trkpt lat="48.0050" lon="11"><ele>550</ele><time>2024-05-20T06:05:00Z</time></trkpt>
</trkseg></trk></gpx>
)";
  download_test::ScopedEnv url(
      "TRELVANO_OVERPASS_URL",
      "http://127.0.0.1:" + std::to_string(download_test::unusedLoopbackPort()) + "/");
  {
    LogCapture quiet;
    download_test::StderrCapture alsoQuiet;
    engine.loadFile(path);
  }
  std::filesystem::remove(path);
  ASSERT_NE(engine.mGpx, nullptr);
  engine.setCursor(0);
  engine.setMark(true);
  engine.setCursor(3);
  engine.setMark(false);

  const std::vector<InfoRow> expected =
      buildInfoRows(*engine.mGpx, engine.currentTrack(), engine.mMarkA, engine.mMarkB);
  const auto& items = engine.mInfoTree->items;
  ASSERT_EQ(items.size(), expected.size());
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].id, expected[i].id) << "row " << i;
    EXPECT_EQ(items[i].cells.at(1), expected[i].value) << "row " << expected[i].label;
  }

  auto values = rows();
  EXPECT_EQ(values[20], "06:00:00") << "Start time: the first point with a time";
  EXPECT_EQ(values[21], "06:05:00");
  EXPECT_EQ(values[26], "0:05:00");
  // 556 m in five minutes; the untimed first point adds to the distance only.
  EXPECT_EQ(values[28], "6.7 km/h") << "Average";
  EXPECT_EQ(values[25], "6.7 km/h") << "Max. speed";
  EXPECT_EQ(values[27], "1.11 km") << "Distance";
  // The section from the untimed point to the third timed one.
  EXPECT_EQ(values[32], "0:02:00") << "A-B duration between its timed points";
  EXPECT_EQ(values[34], "6.7 km/h") << "A-B average";
  EXPECT_EQ(values[36], "0.78 km") << "Direct";
}
