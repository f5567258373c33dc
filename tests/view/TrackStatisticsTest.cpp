/*
 * Tests the horizontal distance between points and along a track, the texts for durations, clock
 * times and decimals, the info rows of a track with and without times, heights or a way point, and
 * NavigationLogic's heading and angle helpers. Way points come from point() and are handed to a
 * Track or a unique_ptr; buildInfoRows takes the Gpx, a track and two marker indices, and its rows
 * are read by id through valuesById. Expected texts are built with formatDecimal from kStepMetres,
 * so they share its rounding.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <map>
#include <memory>
#include <stdexcept>

#include "Gpx.h"
#include "NavigationLogic.h"
#include "SummaryInfoRows.h"
#include "Track.h"
#include "TrackStatistics.h"
#include "WayPoint.h"

namespace {

// Every point gets latitude, longitude, elevation, second and time text; tests that need a point
// without a height clear it afterwards.
WayPoint* point(double lat, double lon, double ele, long second, const char* time = "") {
  auto* p = new WayPoint();
  p->setLatitude(lat);
  p->setLongitude(lon);
  p->setElevation(ele);
  p->setSecond(second);
  p->setTime(time);
  return p;
}

// 0.01 degrees of latitude on the 12 742 km sphere: 1111.95 m.
constexpr double kStep = 0.01;
// Half of 12 742 000 m times 0.01 degree in radians: 6 371 000 × 0.01 × π / 180 ≈ 1111.95 m.
constexpr double kStepMetres = 12742000.0 / 2 * 0.01 * 3.141592653589793 / 180;

// A later row with the same id overwrites an earlier one; reading an absent id with operator[]
// inserts an empty text, so tests use count() where absence is the point.
std::map<int, std::string> valuesById(const std::vector<InfoRow>& rows) {
  std::map<int, std::string> values;
  for (const InfoRow& row : rows) values[row.id] = row.value;
  return values;
}

}  // namespace

TEST(TrackStatistics, Distances) {
  // b lies 5000 m higher than a, yet the expected distance is the plain latitude step.
  std::unique_ptr<WayPoint> a(point(0, 0, 0, 0)), b(point(kStep, 0, 5000, 0));
  EXPECT_NEAR(pointDistance(a.get(), b.get()), kStepMetres, 1e-6) << "heights are not used";
  EXPECT_EQ(pointDistance(a.get(), a.get()), 0);
  std::unique_ptr<WayPoint> antipode(point(0, 180, 0, 0));
  // The antipode lies half the circumference away: π × 6 371 000 m ≈ 20 015 km.
  EXPECT_NEAR(pointDistance(a.get(), antipode.get()), 12742000.0 * 3.141592653589793 / 2, 1e-3);

  Track track;
  for (int i = 0; i < 5; ++i) track.addWayPoint(point(i * kStep, 0, 0, i * 100));
  EXPECT_NEAR(trackDistance(&track, 0, 4), 4 * kStepMetres, 1e-6);
  EXPECT_NEAR(trackDistance(&track, 1, 3), 2 * kStepMetres, 1e-6);
  // An empty range and a reversed one both give 0, not a negative distance.
  EXPECT_EQ(trackDistance(&track, 3, 3), 0);
  EXPECT_EQ(trackDistance(&track, 3, 1), 0);
}

TEST(TrackStatistics, Formatting) {
  // 3725 s = 1 h 2 min 5 s; hours are not padded, minutes and seconds are.
  EXPECT_EQ(formatDuration(3725), "1:02:05");
  EXPECT_EQ(formatDuration(59), "0:00:59");
  EXPECT_EQ(formatDuration(36000), "10:00:00");
  EXPECT_EQ(formatClockTime("2012-05-01T08:15:30Z"), "08:15:30");
  // Only a full hh:mm:ss after the T is cut out; any other text comes back unchanged.
  EXPECT_EQ(formatClockTime("2012-05-01T08:15:3"), "2012-05-01T08:15:3") << "too short after T";
  EXPECT_EQ(formatClockTime("no time"), "no time");
  EXPECT_EQ(formatClockTime(""), "");
  EXPECT_EQ(formatDecimal(12.345, 2, " km"), "12.35 km");
  // Rounded zero has no sign; other negative values keep theirs.
  EXPECT_EQ(formatDecimal(-0.04, 1, " km/h"), "0.0 km/h");
  EXPECT_EQ(formatDecimal(-0.4, 0, " m"), "0 m");
  EXPECT_EQ(formatDecimal(-0.0, 2, " km"), "0.00 km");
  // -0.6 rounds to -1, so a nonzero rounded value keeps its sign.
  EXPECT_EQ(formatDecimal(-0.6, 0, " m"), "-1 m");
  EXPECT_EQ(formatDecimal(-0.05, 1, " km/h"), "-0.1 km/h");
  EXPECT_EQ(formatDecimal(-10.2, 0, " m"), "-10 m");
  EXPECT_EQ(formatDecimal(1499.5, 0, " m"), "1500 m");
  // A locale with a decimal comma does not change the texts.
  if (std::setlocale(LC_ALL, "de_DE.UTF-8")) {
    // Both the C++ global locale and the C locale are switched, and both are reset afterwards so
    // later tests format in the classic locale; the block is skipped where the locale is not
    // installed.
    std::locale::global(std::locale("de_DE.UTF-8"));
    EXPECT_EQ(formatDecimal(2.5, 1, " km"), "2.5 km");
    std::locale::global(std::locale::classic());
    std::setlocale(LC_ALL, "C");
  }
}

TEST(TrackStatistics, InfoRowsOfATrack) {
  Gpx gpx;
  auto* track = new Track();
  track->setTrackName("Loop");
  track->setTrackNumber(4L);
  constexpr long kStart = 1335860130;  // 2012-05-01T08:15:30Z
  track->addWayPoint(point(0, 0, 510, kStart, "2012-05-01T08:15:30Z"));
  track->addWayPoint(point(kStep, 0, 480.4, kStart + 100, "2012-05-01T08:17:10Z"));
  // In the same second: its step belongs to the next one with time passing.
  track->addWayPoint(point(2 * kStep, 0, 530.6, kStart + 100, "2012-05-01T08:17:10Z"));
  track->addWayPoint(point(3 * kStep, 0, 500, kStart + 300, "2012-05-01T08:20:30Z"));
  gpx.addTrack(track);

  // Markers are given as 3 then 1, the reverse of track order.
  const std::vector<InfoRow> rows = buildInfoRows(gpx, track, 3, 1);
  auto values = valuesById(rows);
  EXPECT_EQ(values[10], "Loop");
  EXPECT_EQ(values[11], "4");
  EXPECT_EQ(values[20], "08:15:30");
  EXPECT_EQ(values[21], "08:20:30");
  EXPECT_EQ(values[22], "480 m");
  EXPECT_EQ(values[23], "531 m");
  // Two steps of 100 s and 200 s, one and two point distances long.
  EXPECT_EQ(values[24], formatDecimal(kStepMetres * 3.6 / 100, 1, " km/h"));
  EXPECT_EQ(values[25], formatDecimal(kStepMetres * 3.6 / 100, 1, " km/h"));
  EXPECT_EQ(values[26], "0:05:00");
  EXPECT_EQ(values[27], formatDecimal(3 * kStepMetres / 1000, 2, " km"));
  // Three steps over the 300 s from first to last point.
  EXPECT_EQ(values[28], formatDecimal(3.6 * 3 * kStepMetres / 300, 1, " km/h"));
  EXPECT_EQ(values[29], "4");
  // Markers in reverse order measure the same section 1..3.
  EXPECT_EQ(values[30], "4");
  // Rows 30 and 31 show the markers one-based in the order given: index 1 shows as "2", index 3 as
  // "4".
  EXPECT_EQ(values[31], "2");
  EXPECT_EQ(values[32], "0:03:20");
  EXPECT_EQ(values[33], formatDecimal(2 * kStepMetres / 1000, 2, " km"));
  EXPECT_EQ(values[35], "3");
  EXPECT_EQ(values[36], formatDecimal(2 * kStepMetres / 1000, 2, " km"));
  // With the markers in track order only rows 30 and 31 change, so they are dropped before the
  // maps are compared.
  auto inOrder = valuesById(buildInfoRows(gpx, track, 1, 3));
  EXPECT_EQ(inOrder[30], "2");
  for (int id : {30, 31}) {
    inOrder.erase(id);
    values.erase(id);
  }
  EXPECT_EQ(inOrder, values) << "the A-B rows do not depend on which marker lies first";

  // Section items and order.
  ASSERT_EQ(rows.front().id, 1);
  // Counts per section as the test groups them; a change in any section's rows breaks this sum.
  EXPECT_EQ(rows.size(), 1u + 4 + 1 + 14 + 1 + 12);
}

TEST(TrackStatistics, InfoRowsEdgeCases) {
  Gpx gpx;
  auto* empty = new Track();
  gpx.addTrack(empty);
  // A null track yields no rows at all, unlike an empty track.
  EXPECT_TRUE(buildInfoRows(gpx, nullptr, -1, -1).empty()) << "no track: an empty panel";

  const std::vector<InfoRow> rows = buildInfoRows(gpx, empty, -1, -1);
  auto values = valuesById(rows);
  EXPECT_EQ(rows.size(), 1u + 4 + 1 + 1 + 2) << "no analyses without way points";
  EXPECT_EQ(values[10], "Unnamed");
  EXPECT_EQ(values[30], "-");
  EXPECT_EQ(values[31], "-");

  auto* still = new Track();
  still->addWayPoint(point(0, 0, 100, 500));
  still->addWayPoint(point(kStep, 0, 100, 500));
  gpx.addTrack(still);
  // Marker 7 lies beyond the two-point track; row 31 still echoes it as "8".
  values = valuesById(buildInfoRows(gpx, still, 0, 7));
  EXPECT_EQ(values[24], "-") << "time never passes: no speeds";
  EXPECT_EQ(values[25], "-");
  EXPECT_EQ(values[26], "0:00:00");
  EXPECT_EQ(values[28], "-") << "no average over no time";
  EXPECT_EQ(values[31], "8");
  EXPECT_EQ(values.count(32), 0u) << "a marker beyond the track measures nothing";
}

// Without times speeds, durations and averages are unknown ("-"); the
// distances stay. Heights come only from points that have one.
TEST(TrackStatistics, InfoRowsOfATrackWithoutTimesOrHeights) {
  Gpx gpx;
  auto* walk = new Track();
  for (int i = 0; i < 4; ++i) {
    WayPoint* p = point(i * kStep, 0, 0, 0);
    p->clearElevation();
    walk->addWayPoint(p);
  }
  // -0.4 rounds to "0 m" without a sign, 12.6 to "13 m"; points 0 and 3 have no height and are
  // ignored.
  walk->getWayPoint(1)->setElevation(-0.4);
  walk->getWayPoint(2)->setElevation(12.6);
  gpx.addTrack(walk);
  auto values = valuesById(buildInfoRows(gpx, walk, 0, 3));
  EXPECT_EQ(values[22], "0 m") << "min of -0.4 m from the points with a height";
  EXPECT_EQ(values[23], "13 m");
  // All points share second 0, so every time-based row is "-" while the distance rows stay.
  for (int id : {24, 25, 26, 28, 32, 34}) EXPECT_EQ(values[id], "-") << "row " << id;
  EXPECT_EQ(values[27], formatDecimal(3 * kStepMetres / 1000, 2, " km"));
  EXPECT_EQ(values[33], formatDecimal(3 * kStepMetres / 1000, 2, " km")) << "A-B: distance only";
  EXPECT_EQ(values[36], formatDecimal(3 * kStepMetres / 1000, 2, " km"));

  auto* flat = new Track();
  for (int i = 0; i < 2; ++i) {
    // Seconds 1000 and 1060: one step of 60 s, shown as "0:01:00".
    WayPoint* p = point(i * kStep, 0, 0, 1000 + 60 * i);
    p->clearElevation();
    flat->addWayPoint(p);
  }
  gpx.addTrack(flat);
  values = valuesById(buildInfoRows(gpx, flat, -1, -1));
  EXPECT_EQ(values[22], "-") << "no point has a height";
  EXPECT_EQ(values[23], "-");
  EXPECT_EQ(values[26], "0:01:00");
  EXPECT_EQ(values[24], formatDecimal(kStepMetres * 3.6 / 60, 1, " km/h"));
}

// At a standstill the direction of travel is that of the last step that
// moves; at the start, of the first one.
TEST(NavigationLogic, HeadingAtAStandstill) {
  Track track;
  const double lats[] = {0, 0, 0, 1, 1, 1, 2};
  const double lons[] = {0, 0, 1, 1, 1, 1, 1};
  for (int i = 0; i < 7; ++i) track.addWayPoint(point(lats[i], lons[i], 0, 0));
  // Step k runs from point k to k + 1; steps 1, 2 and 5 move. At 3 and 4 the step stands still, so
  // the last moving one, 2, is used; at 0 the first moving one, 1; at 6 there is no next point, so
  // 5.
  const long expected[] = {1, 1, 2, 2, 2, 5, 5};
  for (long i = 0; i < 7; ++i) {
    EXPECT_EQ(NavigationLogic::headingStep(track, i), expected[i]) << "at point " << i;
  }
  Track still;
  for (int i = 0; i < 3; ++i) still.addWayPoint(point(5, 5, 0, 0));
  // No step of this track moves, so there is no heading at any point.
  EXPECT_EQ(NavigationLogic::headingStep(still, 1), -1) << "a track that never moves";
  Track single;
  single.addWayPoint(point(5, 5, 0, 0));
  EXPECT_EQ(NavigationLogic::headingStep(single, 0), -1);
}

TEST(NavigationLogic, Angles) {
  // Angles are brought into 0..359: -5 → 355, 365 → 5, -720 → 0.
  EXPECT_EQ(NavigationLogic::normalizeAngle(-5), 355);
  EXPECT_EQ(NavigationLogic::normalizeAngle(365), 5);
  EXPECT_EQ(NavigationLogic::normalizeAngle(-720), 0);
  EXPECT_EQ(NavigationLogic::parseAngle("-5"), 355);
  // A leading blank is allowed but a trailing one is not, and a leading plus sign is accepted; the
  // value is normalized like normalizeAngle, so "+400" gives 40.
  EXPECT_EQ(NavigationLogic::parseAngle(" 90"), 90) << "a leading blank is accepted";
  EXPECT_EQ(NavigationLogic::parseAngle("+400"), 40);
  for (const char* bad : {"90 ", "12a", "", "abc", "1.5"}) {
    EXPECT_THROW(NavigationLogic::parseAngle(bad), std::invalid_argument) << '"' << bad << '"';
  }
  // A number too large for the integer type gives out_of_range rather than invalid_argument.
  EXPECT_THROW(NavigationLogic::parseAngle("99999999999"), std::out_of_range);
  EXPECT_EQ(NavigationLogic::responsiveX(870, 1300, 1100), 1070);
}
