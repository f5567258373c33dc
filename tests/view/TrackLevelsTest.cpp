#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "Geodesy.h"
#include "Track.h"
#include "TrackLevels.h"
#include "WayPoint.h"

namespace {

// A noisy wandering track; every seventh point without a height when
// `holes`, and one point without a position.
std::unique_ptr<Track> wanderingTrack(long n, bool holes) {
  auto track = std::make_unique<Track>();
  double lat = 47.1, lon = 11.1;
  unsigned seed = 7;
  auto noise = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return ((seed >> 8) & 0xffff) / 65535.0 - 0.5;
  };
  for (long i = 0; i < n; ++i) {
    lat += 0.0001 * std::sin(i / 300.0) + 0.00003 * noise();
    lon += 0.0001 * std::cos(i / 410.0) + 0.00003 * noise();
    auto* point = new WayPoint();
    point->setLatitude(i == n / 2 ? std::numeric_limits<double>::quiet_NaN() : lat);
    point->setLongitude(lon);
    if (!holes || i % 7 != 3) point->setElevation(600 + 300 * std::sin(i / 900.0) + 5 * noise());
    point->setSecond(i);
    track->addWayPoint(point);
  }
  return track;
}

double distanceToSegment(const TrackLevels& t, long p, long a, long b) {
  const double d[3] = {t.lon(b) - t.lon(a), t.lat(b) - t.lat(a), t.up(b) - t.up(a)};
  const double q[3] = {t.lon(p) - t.lon(a), t.lat(p) - t.lat(a), t.up(p) - t.up(a)};
  const double length2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  double s = length2 > 0 ? (q[0] * d[0] + q[1] * d[1] + q[2] * d[2]) / length2 : 0;
  s = std::fmax(0, std::fmin(1, s));
  const double e[3] = {q[0] - s * d[0], q[1] - s * d[1], q[2] - s * d[2]};
  return std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
}

class TrackLevelsModes : public ::testing::TestWithParam<bool> {};

}  // namespace

// Every level keeps the ends, fewer points the larger its tolerance, and
// every point it leaves out lies within its tolerance of the segment drawn
// in its place, in space (so at every angle of view); every run's box
// holds its points and the first point of the next run.
TEST_P(TrackLevelsModes, LeftOutPointsLieWithinTheTolerance) {
  const bool heights = GetParam();
  const auto track = wanderingTrack(20000, true);
  TrackLevels levels;
  levels.build(*track, heights);
  ASSERT_FALSE(levels.empty());
  const auto& full = levels.full();
  EXPECT_EQ(full.points.size(), 19999u) << "all points but the one without a position";
  EXPECT_FALSE(levels.placed(10000));
  ASSERT_GE(levels.levels().size(), 4u) << "a noisy track has levels to choose from";
  for (long i = 3; i < 20000; i += 7 * 11) {
    if (i == 10000) continue;
    EXPECT_DOUBLE_EQ(levels.up(i), 0) << "a point without a height stands at the base height";
  }

  size_t previousCount = full.points.size() + 1;
  double previousTolerance = -1;
  for (const auto& level : levels.levels()) {
    ASSERT_GE(level.points.size(), 2u);
    EXPECT_LT(level.points.size(), previousCount);
    EXPECT_GT(level.tolerance, previousTolerance);
    previousCount = level.points.size();
    previousTolerance = level.tolerance;
    EXPECT_EQ(level.points.front(), 0);
    EXPECT_EQ(level.points.back(), 19999);
    double worst = 0;
    for (size_t k = 0; k + 1 < level.points.size(); ++k) {
      for (long p = level.points[k] + 1; p < level.points[k + 1]; ++p) {
        if (!levels.placed(p)) continue;
        worst = std::fmax(worst, distanceToSegment(levels, p, level.points[k], level.points[k + 1]));
      }
    }
    EXPECT_LE(worst, level.tolerance) << "level with " << level.points.size() << " points";
    for (const auto& run : level.runs) {
      const long last = std::min<long>(run.end, static_cast<long>(level.points.size()) - 1);
      for (long k = run.begin; k <= last; ++k) {
        const long i = level.points[k];
        const double c[3] = {levels.lon(i), levels.lat(i), levels.up(i)};
        for (int axis = 0; axis < 3; ++axis) {
          ASSERT_GE(c[axis], run.low[axis]);
          ASSERT_LE(c[axis], run.high[axis]);
        }
      }
    }
  }
  // The choice: the coarsest level within the asked tolerance.
  const auto& levelsList = levels.levels();
  const auto& middle = levelsList[levelsList.size() / 2];
  EXPECT_EQ(&levels.levelFor(middle.tolerance), &middle);
  EXPECT_EQ(&levels.levelFor(middle.tolerance * 1.0001), &middle);
  EXPECT_EQ(&levels.levelFor(0), &full);
}

INSTANTIATE_TEST_SUITE_P(FlatAndWithHeights, TrackLevelsModes, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "heights" : "flat"); });

// A height change alone (a climb straight up and down) is kept with
// heights and left out flat.
TEST(TrackLevels, HeightsCountOnlyWhenShown) {
  auto track = std::make_unique<Track>();
  const double elevations[] = {500, 500, 5000, 500, 500};
  for (int i = 0; i < 5; ++i) {
    auto* point = new WayPoint();
    point->setLatitude(47.0);
    point->setLongitude(11.0 + 0.001 * i);
    point->setElevation(elevations[i]);
    track->addWayPoint(point);
  }
  TrackLevels flat, raised;
  flat.build(*track, false);
  raised.build(*track, true);
  EXPECT_EQ(flat.levels().back().points.size(), 2u) << "a straight line flat";
  const auto& coarse = raised.levelFor(0.01);  // 4500 m are 0.04 units
  EXPECT_EQ(coarse.points.size(), 3u) << "the summit stays";
}

TEST(TrackLevels, NoPointWithAPositionGivesNoLevels) {
  auto track = std::make_unique<Track>();
  auto* point = new WayPoint();
  point->setLatitude(std::numeric_limits<double>::quiet_NaN());
  track->addWayPoint(point);
  TrackLevels levels;
  levels.build(*track, false);
  EXPECT_TRUE(levels.empty());
}

// The levels stand on the base height of every other drawing of the track
// (the exact one, the projection, the map): the first height the track has,
// also when its first point has none. A point without a height stands on
// it; flat, every point does.
TEST(TrackLevels, StandOnTheFirstHeightTheTrackHas) {
  auto track = std::make_unique<Track>();
  const double elevations[] = {NAN, 800, 820, NAN, 790};
  for (int i = 0; i < 5; ++i) {
    auto* point = new WayPoint();
    point->setLatitude(47.0 + 0.001 * i);
    point->setLongitude(11.0 + 0.002 * (i % 2));
    if (!std::isnan(elevations[i])) point->setElevation(elevations[i]);
    track->addWayPoint(point);
  }
  for (bool heights : {false, true}) {
    TrackLevels levels;
    levels.build(*track, heights);
    EXPECT_EQ(levels.baseElevation(), 800) << (heights ? "with heights" : "flat");
    EXPECT_EQ(levels.up(0), 0) << "the first point has no height: on the base";
    EXPECT_EQ(levels.up(3), 0) << "nor has the fourth";
    if (heights) {
      EXPECT_NEAR(levels.up(2) * geodesy::kMetresPerDegree, 20, 1e-9);
      EXPECT_NEAR(levels.up(4) * geodesy::kMetresPerDegree, -10, 1e-9);
    } else {
      EXPECT_EQ(levels.up(2), 0);
    }
  }
}
