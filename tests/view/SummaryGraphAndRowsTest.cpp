// The heart rate and cadence graphs, and the statistics panel's rows from
// the track summary.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "CairoPixels.h"
#include "Gpx.h"
#include "GraphValues.h"
#include "SummaryInfoRows.h"
#include "SyntheticTrack.h"
#include "Track.h"
#include "TrackRenderer.h"
#include "TrackStatistics.h"
#include "WayPoint.h"

using synthetic::TrackBuilder;
using testing_cairo::Canvas;
using testing_cairo::describe;
using testing_cairo::near;

namespace {

// The graph's blue curve: the topmost row in column x where it is drawn.
int curveTop(Canvas& canvas, int x, int height) {
  // Scans from the top row down, so it returns the highest pixel of the curve in that column; a
  // tolerance of 40 per channel lets antialiased edge pixels count as the curve's blue.
  for (int y = 0; y < height; ++y) {
    if (near(canvas.at(x, y), 31, 107, 173, 40)) return y;
  }
  // No pixel in the column matched, so a curve that was not drawn makes the EXPECT_NEAR checks
  // below fail by a wide margin.
  return -1;
}

}  // namespace

TEST(GraphModes, HeartRateAndCadenceDrawLikeTheHeight) {
  // Level height; heart rate rising from 100 to 180, a gap without values in
  // the middle; cadence only on some points.
  TrackBuilder builder;
  // The loop below writes to points 0 to 40, so the travel has to yield at least 41 way points.
  builder.start().travel(40, 10);
  Track& track = builder.track();
  for (long i = 0; i <= 40; ++i) {
    // Points 15 to 25 get no heart rate. Point 14, the last one before the gap, has 100 + 2 * 14 =
    // 128, which is the cursor text expected at point 20. Point 40 has 180, the maximum.
    if (i < 15 || i > 25) track.getWayPoint(i)->setHeartRate(100 + 2 * i);
    // Cadence lands only on points 5, 15, 25 and 35, with values 80, 81, 82 and 83. That gives a
    // maximum of 83, a first value of 80 and a last value of 83.
    if (i % 10 == 5) track.getWayPoint(i)->setCadence(80 + i / 10);
  }
  EXPECT_TRUE(trackOffersGraph(track, StatisticMode::HeartRate));
  EXPECT_TRUE(trackOffersGraph(track, StatisticMode::Cadence));

  Canvas canvas(200, 100);
  TrackRenderer renderer;
  renderer.drawStatisticsCanvas(canvas.cr, 200, 100, track, StatisticMode::HeartRate, 20);
  canvas.save(::testing::TempDir() + "graph-heart-rate.png");
  EXPECT_EQ(renderer.lastGraphLabels().maximumText, "Max: 180 bpm");
  EXPECT_EQ(renderer.lastGraphLabels().cursorText, "128 bpm") << "a gap keeps the last value before it";
  // Column 14 sits near the start of the track, where the heart rate is 100, and column 186 near
  // the end, where it is 180.
  const int left = curveTop(canvas, 14, 100), right = curveTop(canvas, 186, 100);
  EXPECT_NEAR(left, 88, 3) << "the lowest heart rate lies at the bottom";
  EXPECT_NEAR(right, 12, 3) << "the highest at the top";
  // Point 20 of 40 lies halfway along, which puts the cursor line at column 100.
  EXPECT_TRUE(near(canvas.at(100, 50), 230, 140, 13, 40))
      << "the cursor line at point 20 of 40 " << describe(canvas.at(100, 50));

  renderer.drawStatisticsCanvas(canvas.cr, 200, 100, track, StatisticMode::Cadence, -1);
  EXPECT_EQ(renderer.lastGraphLabels().maximumText, "Max: 83 rpm");
  // Cursor 0 comes before point 5, the first point with a cadence.
  renderer.drawStatisticsCanvas(canvas.cr, 200, 100, track, StatisticMode::Cadence, 0);
  EXPECT_EQ(renderer.lastGraphLabels().cursorText, "80 rpm")
      << "before the first value: the first value";
  // Cursor 40 comes after point 35, the last point with a cadence.
  renderer.drawStatisticsCanvas(canvas.cr, 200, 100, track, StatisticMode::Cadence, 40);
  EXPECT_EQ(renderer.lastGraphLabels().cursorText, "83 rpm") << "after the last: the last";
}

TEST(GraphModes, OfferedOnlyWithValues) {
  TrackBuilder builder;
  builder.start().travel(10, 10);
  EXPECT_FALSE(trackOffersGraph(builder.track(), StatisticMode::HeartRate));
  EXPECT_FALSE(trackOffersGraph(builder.track(), StatisticMode::Cadence));
  EXPECT_TRUE(trackOffersGraph(builder.track(), StatisticMode::Height));
  // A single point with cadence 0 is enough to offer the graph.
  builder.track().getWayPoint(3)->setCadence(0);
  EXPECT_TRUE(trackOffersGraph(builder.track(), StatisticMode::Cadence)) << "0 rpm is a value";
}

namespace {

// Rows are keyed by section and id, so a later row with the same key overwrites an earlier one.
// The optional copy keeps the panel's order for the position checks.
std::map<std::pair<int, int>, std::string> rowsOf(const Track& track, int markA, int markB,
                                                  std::vector<InfoRow>* ordered = nullptr) {
  Gpx gpx;
  std::vector<InfoRow> rows = buildInfoRows(gpx, &track, markA, markB);
  std::map<std::pair<int, int>, std::string> values;
  for (const InfoRow& row : rows) values[{row.section, row.id}] = row.value;
  if (ordered) *ordered = rows;
  return values;
}

// Seconds of "H:MM:SS".
long seconds(const std::string& text) {
  long h = 0, m = 0, s = 0;
  // For example, "1:02:03" gives 3723. Text without three fields gives -1, which fails the
  // EXPECT_NEAR checks.
  return std::sscanf(text.c_str(), "%ld:%ld:%ld", &h, &m, &s) == 3 ? h * 3600 + m * 60 + s : -1;
}

}  // namespace

TEST(SummaryRows, WholeTrackAndSection) {
  // 20 minutes at 18 km/h climbing 60 m, 10 minutes standing, 20 minutes
  // back down; one point 500 m off; heart rate on every point.
  TrackBuilder builder;
  // 1200 + 600 + 1200 seconds add up to 3000 s, the expected 0:50:00.
  builder.start().travel(1200, 18, 1, 60).stand(600).travel(1200, 18, 1, -60);
  Track& track = builder.track();
  // Moving this one point 500 m north turns its two neighbouring steps into a jump that would show
  // as a very high speed.
  WayPoint* off = track.getWayPoint(500);
  off->setLatitude(off->getLatitude() + 500 / synthetic::kMetresPerDegree);
  // 120 + i % 21 runs from 120 to 140, so the maximum is 140 and the average comes out near 130.
  for (long i = 0; i < track.getWayPointCount(); ++i) track.getWayPoint(i)->setHeartRate(120 + i % 21);

  std::vector<InfoRow> ordered;
  // The markers are passed as 2400 and 100. The section from 100 to 2400 covers 2300 s, or
  // 0:38:20, of which 600 s are standing, leaving about 1700 s of movement. Starting at point 100
  // skips 100 / 1200 of the 60 m climb, leaving 55 m.
  auto rows = rowsOf(track, 2400, 100, &ordered);
  EXPECT_EQ((rows[{2, 25}]), "18.0 km/h") << "the point far off does not set the top speed";
  EXPECT_EQ((rows[{2, 40}]), "60 m") << "Ascent";
  EXPECT_EQ((rows[{2, 41}]), "60 m") << "Descent";
  EXPECT_EQ((rows[{2, 26}]), "0:50:00") << "Duration";
  // The ten minutes standing leave the moving time (give or take the
  // seconds around the stop).
  EXPECT_NEAR(seconds(rows[{2, 42}]), 2400, 60) << "Moving time " << rows[{2, 42}];
  EXPECT_EQ((rows[{2, 44}]), "130 bpm") << "Avg. heart rate";
  EXPECT_EQ((rows[{2, 45}]), "140 bpm") << "Max. heart rate";
  EXPECT_EQ(rows.count({2, 46}), 0u) << "no cadence, no cadence row";
  EXPECT_EQ(rows.count({2, 49}), 0u) << "no temperature, no temperature row";

  // The section from point 100 to 2400, markers in reverse order.
  EXPECT_EQ((rows[{3, 32}]), "0:38:20");
  EXPECT_NEAR(seconds(rows[{3, 50}]), 1700, 60) << "Moving time of the section " << rows[{3, 50}];
  EXPECT_EQ((rows[{3, 52}]), "18.0 km/h") << "Max. speed of the section";
  EXPECT_EQ((rows[{3, 53}]), "55 m") << "Ascent from point 100 on";
  EXPECT_EQ((rows[{3, 55}]), "130 bpm");

  // Each new row sits beside the one it belongs with.
  auto position = [&](int section, int id) {
    for (size_t i = 0; i < ordered.size(); ++i) {
      if (ordered[i].section == section && ordered[i].id == id) return static_cast<int>(i);
    }
    return -1;
  };
  EXPECT_EQ(position(2, 40), position(2, 23) + 1) << "Ascent after Max. height";
  EXPECT_EQ(position(2, 42), position(2, 26) + 1) << "Moving time after Duration";
  EXPECT_EQ(position(2, 43), position(2, 28) + 1) << "Moving average after Average";
  // Section 0's row 3 comes after every heart-rate row.
  EXPECT_LT(position(2, 45), position(0, 3)) << "sensor rows stay in the track section";
  EXPECT_EQ(position(3, 50), position(3, 32) + 1);
}

TEST(SummaryRows, UnknownValuesShowADash) {
  TrackBuilder builder;
  builder.start().travel(60, 10);
  Track& track = builder.track();
  for (long i = 0; i < track.getWayPointCount(); ++i) {
    // With every point at the same second and no elevations, speed, moving time and ascent have
    // nothing to be computed from, so those rows show "-".
    track.getWayPoint(i)->setSecond(0);
    track.getWayPoint(i)->clearElevation();
  }
  auto rows = rowsOf(track, 0, 30);
  for (auto key : {std::pair{2, 25}, {2, 40}, {2, 41}, {2, 42}, {2, 43}, {3, 50}, {3, 51}, {3, 52},
                   {3, 53}}) {
    EXPECT_EQ(rows[key], "-") << "row " << key.second;
  }
  // A marker of -1 leaves the section rows out entirely.
  const auto unmarked = rowsOf(track, 0, -1);
  EXPECT_EQ(unmarked.count({3, 50}), 0u) << "no section rows without both markers";
}

// The graph's maximum is the figure the panel shows: a point far off makes
// one step seem fast, which the curve draws but the top speed leaves out.
TEST(SummaryRows, GraphMaximumIsThePanelsFigure) {
  TrackBuilder builder;
  builder.start().travel(600, 18, 1, 40).stand(600);
  Track& track = builder.track();
  WayPoint* off = track.getWayPoint(300);
  off->setLatitude(off->getLatitude() + 500 / synthetic::kMetresPerDegree);
  track.getWayPoint(10)->setCadence(70);
  // 91.4 rpm is expected to show as 91 in the label.
  track.getWayPoint(20)->setCadence(91.4);
  for (long i = 0; i < track.getWayPointCount(); ++i) track.getWayPoint(i)->setHeartRate(100 + i % 50);
  const auto rows = rowsOf(track, -1, -1);

  Canvas canvas(300, 120);
  TrackRenderer renderer;
  // Each mode's expected label is built from the panel's own rows, so the graph's maximum and the
  // panel have to agree.
  const std::pair<StatisticMode, std::string> modes[] = {
      {StatisticMode::Speed, "Max: " + rows.at({2, 25})},
      {StatisticMode::Height, "Max: " + rows.at({2, 23})},
      {StatisticMode::HeightAndSpeed, "Max: " + rows.at({2, 23}) + " / " + rows.at({2, 25})},
      {StatisticMode::HeartRate, "Max: " + rows.at({2, 45})},
      {StatisticMode::Cadence, "Max: 91 rpm"},
  };
  for (const auto& [mode, expected] : modes) {
    // The same cursor is used for every mode. Only the maximum text is compared here.
    renderer.drawStatisticsCanvas(canvas.cr, 300, 120, track, mode, 100);
    EXPECT_EQ(renderer.lastGraphLabels().maximumText, expected) << "mode " << static_cast<int>(mode);
  }
  // These fixed figures anchor the comparison: the point moved off at index 300 leaves the top
  // speed at 18.0 km/h.
  EXPECT_EQ(rows.at({2, 25}), "18.0 km/h");
  EXPECT_EQ(rows.at({2, 23}), "140 m");
}
