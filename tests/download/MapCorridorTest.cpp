// Planning a download: a box for a small track, a corridor along a long
// one, and a refusal only when even the corridor is too large. No server.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DownloadTestSupport.h"
#include "DownloadTestTrack.h"
#include "MapCorridor.h"
#include "MapDownload.h"
#include "Track.h"
#include "WayPoint.h"

using download_test::makeTrack;

namespace {

// Metres per degree of latitude on the 6371 km sphere.
constexpr double kDegree = 6371000.0 * 3.14159265358979323846 / 180.0;

// A straight line north with a sideways bump of `bump` metres at its middle.
std::vector<GeoPoint> bumpedLine(double bump) {
  std::vector<GeoPoint> line;
  for (int i = 0; i <= 100; ++i) {
    const double side = i == 50 ? bump : 0.0;
    line.push_back({47.0 + i * 100.0 / kDegree, 8.0 + side / (kDegree * std::cos(47.0 * 3.14159265358979323846 / 180))});
  }
  return line;
}

TEST(ThinLine, KeepsEndsAndOnlyTheBendsBeyondTheTolerance) {
  struct Case {
    double bump;
    std::vector<size_t> kept;
  };
  const Case cases[] = {
      {0.0, {0, 100}},
      {40.0, {0, 100}},       // within 50 m: straightened
      // Beyond: the bend stays, with its neighbours, which lie 59 m from
      // the lines to the bend's tip.
      {60.0, {0, 49, 50, 51, 100}},
      {-60.0, {0, 49, 50, 51, 100}},  // on either side
      {500.0, {0, 49, 50, 51, 100}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(thinLine(bumpedLine(c.bump), 50.0), c.kept) << c.bump;
  }
  EXPECT_EQ(thinLine({}, 50.0), std::vector<size_t>{});
  EXPECT_EQ(thinLine({{47, 8}}, 50.0), std::vector<size_t>{0});
}

TEST(DistanceToSegment, MeasuresAcrossAndBeyondTheEnds) {
  const GeoPoint a{47.0, 8.0};
  const GeoPoint b{47.0 + 1000.0 / kDegree, 8.0};
  const double eastMetres = kDegree * std::cos(47.0 * 3.14159265358979323846 / 180.0);
  EXPECT_NEAR(distanceToSegmentMetres({47.0 + 500.0 / kDegree, 8.0 + 300.0 / eastMetres}, a, b),
              300.0, 0.5);
  EXPECT_NEAR(distanceToSegmentMetres({47.0 - 400.0 / kDegree, 8.0}, a, b), 400.0, 0.5)
      << "beyond an end the end point is nearest";
  EXPECT_NEAR(distanceToSegmentMetres({47.0, 8.0 + 200.0 / eastMetres}, a, a), 200.0, 0.5)
      << "a segment of no length is a point";
}

TEST(TrackCorridor, CoversEveryPointWithTheHalfWidthToSpare) {
  // About 110 km north with wiggles of 300 m.
  std::vector<std::pair<double, double>> points;
  for (int i = 0; i < 20000; ++i) {
    const double t = i / 19999.0;
    points.emplace_back(47.0 + t, 8.0 + 0.004 * std::sin(t * 500.0));
  }
  const auto track = makeTrack(points);
  const MapCorridor corridor = trackCorridor(track.get());
  ASSERT_GE(corridor.line.size(), 2u);
  EXPECT_LE(corridor.line.size(), kMaxCorridorPoints);
  EXPECT_GE(corridor.radiusMetres, kCorridorHalfWidthMetres);
  double farthest = 0;
  for (const auto& [lat, lon] : points) {
    double nearest = 1e12;
    for (size_t k = 0; k + 1 < corridor.line.size(); ++k) {
      nearest = std::min(nearest,
                         distanceToSegmentMetres({lat, lon}, corridor.line[k], corridor.line[k + 1]));
    }
    farthest = std::max(farthest, nearest);
  }
  EXPECT_LE(farthest + kCorridorHalfWidthMetres, corridor.radiusMetres);
  // A strip twice the radius wide, at least as long as the way from start
  // to end and at most as long as the track itself.
  double trackLength = 0;
  for (size_t i = 1; i < points.size(); ++i) {
    const GeoPoint a{points[i - 1].first, points[i - 1].second};
    const GeoPoint b{points[i].first, points[i].second};
    trackLength += distanceToSegmentMetres(a, b, b);
  }
  const double perSquareDegree =
      kDegree * kDegree * std::cos(47.5 * 3.14159265358979323846 / 180.0);
  const double r = corridor.radiusMetres;
  EXPECT_GT(corridor.areaSquareDegrees, 0.98 * 111000.0 * 2 * r / perSquareDegree);
  EXPECT_LT(corridor.areaSquareDegrees,
            1.02 * (trackLength * 2 * r + 3.15 * r * r) / perSquareDegree);
}

TEST(TrackCorridor, AStraightTrackKeepsItsShapeWithinFiftyMetres) {
  const auto track = makeTrack({{47.0, 8.0}, {47.5, 8.0}, {48.0, 8.0}});
  const MapCorridor corridor = trackCorridor(track.get());
  ASSERT_EQ(corridor.line.size(), 2u);
  EXPECT_EQ(corridor.radiusMetres, kCorridorHalfWidthMetres);
  EXPECT_EQ(corridorFilterText(corridor), "around:500,47.000000,8.000000,48.000000,8.000000");
}

TEST(TrackCorridor, LeavesOutPositionsThatAreNotNumbers) {
  const auto track = makeTrack({{47.0, 8.0}, {NAN, 8.1}, {48.0, 8.0}});
  EXPECT_EQ(trackPositions(track.get()).size(), 2u);
  EXPECT_TRUE(trackCorridor(nullptr).line.empty());
}

TEST(OverpassMapQuery, FollowsTheTimeOutAndTakesAnyAreaFilter) {
  const std::string query = overpassMapQuery("around:500,47.000000,8.000000", 180);
  EXPECT_EQ(query.rfind("[out:xml][timeout:180];(way[highway](around:500,47.000000,8.000000);", 0),
            0u)
      << query;
  EXPECT_EQ(query.find("timeout:60"), std::string::npos);
  EXPECT_EQ(overpassMapQuery("1,2,3,4", 60), overpassQuery("1,2,3,4"));
}

TEST(PlanMapDownload, ABoxACorridorOrARefusal) {
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> points;
    bool corridor;
    std::string refusal;
  };
  const std::string tooLong =
      "The track is too long for the automatic download: the map along it would cover more than "
      "0.1 square degrees.";
  const Case cases[] = {
      {"SmallTrack", {{47.0, 8.0}, {47.1, 8.1}}, false, ""},
      {"JustBeyondTheBox", {{47.0, 8.0}, {47.14, 8.14}}, true, ""},
      // About 290 km as the crow flies: a corridor of about 0.035 square degrees.
      {"LongRide", {{47.0, 8.0}, {49.0, 10.5}}, true, ""},
      // About 910 km east-north-east: even the corridor is over 0.1 square
      // degrees.
      {"TooLongEvenAsACorridor", {{47.0, 8.0}, {48.0, 20.0}}, false, tooLong},
      // Straight east the box itself is thin enough.
      {"ThinBox", {{47.0, 8.0}, {47.0, 20.0}}, false, ""},
      {"NoPoints", {}, false, "The selected track contains no waypoints."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto track = makeTrack(c.points);
    const MapDownloadPlan plan = planMapDownload(track.get(), 60);
    EXPECT_EQ(plan.refusal, c.refusal);
    EXPECT_EQ(plan.corridor, c.corridor);
    if (c.refusal.empty()) {
      EXPECT_NE(plan.query.find(c.corridor ? "(around:" : "(46."), std::string::npos)
          << plan.query.substr(0, 120);
    } else {
      EXPECT_EQ(plan.query, "");
    }
  }
}

TEST(PlanMapDownload, TheCorridorLimitLiesAtATenthOfASquareDegree) {
  // Straight tracks north-east of growing length: the corridor's area
  // grows with it, and the refusal starts where it passes 0.1 square
  // degrees.
  double lastAccepted = 0, firstRefused = 0;
  for (double length = 1.0; length < 20.0; length += 0.05) {
    const auto track = makeTrack({{47.0, 8.0}, {47.0 + 0.1 * length, 8.0 + length}});
    const MapCorridor corridor = trackCorridor(track.get());
    const bool refused = !planMapDownload(track.get(), 60).refusal.empty();
    EXPECT_EQ(refused, corridor.areaSquareDegrees > kMaxCorridorArea) << length;
    if (!refused) lastAccepted = corridor.areaSquareDegrees;
    if (refused && firstRefused == 0) firstRefused = corridor.areaSquareDegrees;
  }
  EXPECT_GT(lastAccepted, 0.099);
  EXPECT_LT(firstRefused, 0.101);
}

}  // namespace
