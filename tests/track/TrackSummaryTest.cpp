// The analyses of a track against synthetic tracks whose answers are known.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "SyntheticTrack.h"
#include "Track.h"
#include "TrackSummary.h"
#include "WayPoint.h"

using synthetic::TrackBuilder;

namespace {

// --- Climbing ----------------------------------------------------------------

struct ClimbCase {
  const char* name;
  double climb, descend;  // true metres up, then down
  double heightNoise;     // ± metres on every point
  double step;            // seconds between points
  unsigned seed;
};

class ClimbingTest : public ::testing::TestWithParam<ClimbCase> {};

TEST_P(ClimbingTest, NoiseNeitherClimbsNorAddsToAClimb) {
  const ClimbCase& c = GetParam();
  TrackBuilder builder(c.seed);
  builder.heightJitter(c.heightNoise).start();
  builder.travel(1200, 10, c.step, c.climb).travel(1200, 10, c.step, -c.descend);
  const TrackSummary s = summarizeTrack(builder.track());
  ASSERT_TRUE(s.ascentMetres && s.descentMetres);
  if (c.climb == 0) {
    EXPECT_LT(*s.ascentMetres, 10) << "a flat track with noise must not climb";
    EXPECT_LT(*s.descentMetres, 10) << "a flat track with noise must not descend";
  } else {
    EXPECT_NEAR(*s.ascentMetres, c.climb, 0.05 * c.climb);
    EXPECT_NEAR(*s.descentMetres, c.descend, 0.05 * c.descend);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, ClimbingTest,
    ::testing::Values(ClimbCase{"UpAndDownNoisy", 100, 100, 2, 1, 1},
                      ClimbCase{"UpAndDownNoisyOtherSeed", 100, 100, 2, 1, 7},
                      ClimbCase{"UpAndDownSparse", 100, 100, 2, 10, 3},
                      ClimbCase{"UpAndDownClean", 100, 100, 0, 1, 1},
                      ClimbCase{"UpMoreThanDown", 300, 120, 2, 1, 5},
                      ClimbCase{"FlatNoisy", 0, 0, 2, 1, 1},
                      ClimbCase{"FlatNoisyOtherSeed", 0, 0, 2, 1, 11},
                      ClimbCase{"FlatNoisySparse", 0, 0, 2, 5, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TrackSummaryClimbing, RollingHillsAboveTheThresholdAllCount) {
  // Five hills of 20 m each: a threshold that swallowed real hills would
  // report far less than 100 m.
  TrackBuilder builder(4);
  builder.heightJitter(1).start();
  for (int hill = 0; hill < 5; ++hill) builder.travel(120, 10, 1, 20).travel(120, 10, 1, -20);
  const TrackSummary s = summarizeTrack(builder.track());
  EXPECT_NEAR(*s.ascentMetres, 100, 5);
  EXPECT_NEAR(*s.descentMetres, 100, 5);
}

TEST(TrackSummaryClimbing, PointsWithoutHeightAreLeftOut) {
  TrackBuilder builder;
  builder.start().travel(600, 10, 1, 50);
  // Every third point lost its height (it reads as 0 m, which is no height).
  for (long i = 0; i < builder.track().getWayPointCount(); i += 3) {
    builder.track().getWayPoint(i)->clearElevation();
  }
  const TrackSummary s = summarizeTrack(builder.track());
  EXPECT_NEAR(*s.ascentMetres, 50, 2.5);
  EXPECT_NEAR(*s.descentMetres, 0, 0.01);
  EXPECT_GT(*s.minElevation, 99) << "a point without height is not a point at 0 m";
}

TEST(TrackSummaryClimbing, NoHeightsGiveNoClimbing) {
  TrackBuilder builder;
  builder.start().travel(60, 10);
  for (long i = 0; i < builder.track().getWayPointCount(); ++i) {
    builder.track().getWayPoint(i)->clearElevation();
  }
  const TrackSummary s = summarizeTrack(builder.track());
  EXPECT_FALSE(s.ascentMetres);
  EXPECT_FALSE(s.descentMetres);
  EXPECT_FALSE(s.minElevation);
  EXPECT_FALSE(s.maxElevation);
}

// --- Moving time -------------------------------------------------------------

struct PauseCase {
  const char* name;
  double kmh;            // travel speed before and after
  double positionNoise;  // ± metres on every point
  bool autoPause;        // a gap without points instead of standing points
};

class MovingTimeTest : public ::testing::TestWithParam<PauseCase> {};

TEST_P(MovingTimeTest, AThirtyMinuteStopIsNotMoving) {
  const PauseCase& c = GetParam();
  TrackBuilder builder(3);
  builder.positionJitter(c.positionNoise).start().travel(1800, c.kmh);
  if (c.autoPause) {
    builder.gap(1800, 3);
  } else {
    builder.stand(1800);
  }
  builder.travel(1800, c.kmh);
  const TrackSummary s = summarizeTrack(builder.track());
  ASSERT_TRUE(s.durationSeconds && s.movingSeconds);
  EXPECT_DOUBLE_EQ(*s.durationSeconds, 5400);
  EXPECT_NEAR(*s.movingSeconds, 5400 - 1800, 60);
  ASSERT_TRUE(s.movingSpeed);
  // Jitter lengthens the path and so the speeds; without it the moving speed
  // is the travel speed.
  if (c.positionNoise == 0) {
    EXPECT_NEAR(*s.movingSpeed, c.kmh, 0.01 * c.kmh);
    EXPECT_NEAR(*s.averageSpeed, c.kmh * 2 / 3, 0.01 * c.kmh);
  }
  EXPECT_GT(*s.movingSpeed, *s.averageSpeed) << "the stop lowers only the average";
  EXPECT_NEAR(*s.averageSpeed, s.distanceMetres / 5400 * 3.6, 1e-9);
}

TEST_P(MovingTimeTest, WithoutStopsAllTheTimeIsMoving) {
  const PauseCase& c = GetParam();
  TrackBuilder builder(9);
  builder.positionJitter(c.positionNoise).start().travel(3600, c.kmh);
  const TrackSummary s = summarizeTrack(builder.track());
  ASSERT_TRUE(s.movingSeconds);
  EXPECT_NEAR(*s.movingSeconds, 3600, 36);
}

INSTANTIATE_TEST_SUITE_P(Recordings, MovingTimeTest,
                         ::testing::Values(PauseCase{"RideStanding", 20, 0, false},
                                           PauseCase{"RideStandingJitter", 20, 2, false},
                                           PauseCase{"WalkStandingJitter", 4, 2, false},
                                           PauseCase{"RideAutoPause", 20, 0, true},
                                           PauseCase{"WalkAutoPauseJitter", 4, 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Top speed ---------------------------------------------------------------

// A recording and the range its top speed must lie in.
struct TopSpeedCase {
  const char* name;
  void (*record)(TrackBuilder& builder);
  double low, high;  // km/h
};

class TopSpeedTest : public ::testing::TestWithParam<TopSpeedCase> {};

TEST_P(TopSpeedTest, LiesInItsRange) {
  TrackBuilder builder;
  GetParam().record(builder);
  const TrackSummary s = summarizeTrack(builder.track());
  ASSERT_TRUE(s.maxSpeed);
  EXPECT_GE(*s.maxSpeed, GetParam().low);
  EXPECT_LE(*s.maxSpeed, GetParam().high);
}

INSTANTIATE_TEST_SUITE_P(
    Recordings, TopSpeedTest,
    ::testing::Values(
        // A 20 km/h ride with one point 500 m to the side.
        TopSpeedCase{"OnePointFarOff",
                     [](TrackBuilder& b) {
                       b.start().travel(600, 20);
                       WayPoint* off = b.track().getWayPoint(300);
                       off->setLongitude(off->getLongitude() +
                                         500 / (synthetic::kMetresPerDegree *
                                                std::cos(50 * 3.14159265 / 180)));
                     },
                     19, 25},
        // Points every 5 s at 30 km/h; one point carries a time 4 s too
        // early, so the step to it seems five times as fast.
        TopSpeedCase{"ATimeGlitch",
                     [](TrackBuilder& b) {
                       b.start().travel(600, 30, 5);
                       WayPoint* glitch = b.track().getWayPoint(60);
                       glitch->setSecond(glitch->getSecond() - 4);
                     },
                     29, 35},
        // A run at 10 km/h. The receiver loses its fix and carries on at
        // 50 km/h for four seconds, pauses, adds one more such step, then
        // jumps back to where the runner is: consistent with each other,
        // these steps are still no running speed.
        TopSpeedCase{"StepsMadeUpWithoutAFix",
                     [](TrackBuilder& b) {
                       b.start().travel(300, 10).travel(4, 50).gap(140, 14).travel(1, 50);
                       b.gap(1, -70).travel(300, 10);
                     },
                     9, 15},
        // A hike recorded every 12 s at 5 km/h; two short steps of 4 s at 28
        // and 10 km/h (a jump of the fix that passes the neighbour test).
        // Alone they make 19 km/h over 8 s; a top speed needs three steps.
        TopSpeedCase{"OneOrTwoQuickStepsAmongSlowOnes",
                     [](TrackBuilder& b) {
                       b.start().travel(600, 5, 12).travel(4, 28, 4).travel(4, 10, 4);
                       b.travel(600, 5, 12);
                     },
                     4.9, 13},
        // From standing to 100 km/h in ten steps, then a minute at 100 km/h
        // and a short burst at 140 km/h: nothing of it is a glitch.
        TopSpeedCase{"RealSpeedsAndAcceleration",
                     [](TrackBuilder& b) {
                       b.start().stand(10);
                       for (int i = 1; i <= 10; ++i) b.travel(1, 10.0 * i);
                       b.travel(60, 100).travel(8, 140).travel(60, 100);
                     },
                     139, 141},
        // A point a minute: the long steps count alone.
        TopSpeedCase{"SparseRecording",
                     [](TrackBuilder& b) { b.start().travel(600, 12, 60).travel(600, 24, 60); },
                     23.9, 24.1}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Times, sensors, sections ----------------------------------------------------

TEST(TrackSummaryTimes, WithoutTimesSpeedsAndDurationsAreUnknown) {
  TrackBuilder builder;
  builder.start().travel(60, 10);
  for (long i = 0; i < builder.track().getWayPointCount(); ++i) {
    builder.track().getWayPoint(i)->setSecond(0);
  }
  const TrackSummary s = summarizeTrack(builder.track());
  EXPECT_EQ(s.points, 61);
  EXPECT_NEAR(s.distanceMetres, 10 / 3.6 * 60, 0.01);
  EXPECT_FALSE(s.start);
  EXPECT_FALSE(s.end);
  EXPECT_FALSE(s.durationSeconds);
  EXPECT_FALSE(s.movingSeconds);
  EXPECT_FALSE(s.averageSpeed);
  EXPECT_FALSE(s.movingSpeed);
  EXPECT_FALSE(s.maxSpeed);
}

TEST(TrackSummaryTimes, StartEndAndDistance) {
  TrackBuilder builder;
  builder.start().travel(3600, 18);
  const TrackSummary s = summarizeTrack(builder.track());
  EXPECT_EQ(*s.start, TrackBuilder::kStart);
  EXPECT_EQ(*s.end, TrackBuilder::kStart + 3600);
  EXPECT_NEAR(s.distanceMetres, 18000, 0.5);
  EXPECT_NEAR(*s.averageSpeed, 18, 1e-3);
  EXPECT_NEAR(*s.maxSpeed, 18, 1e-3);
}

TEST(TrackSummarySensors, PointsWithoutAValueAreSkipped) {
  TrackBuilder builder;
  builder.start().travel(5, 10);  // six points
  Track& track = builder.track();
  const double hr[] = {100, NAN, 140, NAN, 120, 0};
  const double cadence[] = {80, 90, NAN, NAN, NAN, NAN};
  for (long i = 0; i < 6; ++i) {
    if (!std::isnan(hr[i]) && hr[i] > 0) track.getWayPoint(i)->setHeartRate(hr[i]);
    if (!std::isnan(cadence[i])) track.getWayPoint(i)->setCadence(cadence[i]);
  }
  track.getWayPoint(2)->setPower(0);
  track.getWayPoint(3)->setPower(300);
  track.getWayPoint(5)->setTemperature(-4.5);
  const TrackSummary s = summarizeTrack(track);
  EXPECT_DOUBLE_EQ(*s.averageHeartRate, 120);
  EXPECT_DOUBLE_EQ(*s.maxHeartRate, 140);
  EXPECT_DOUBLE_EQ(*s.averageCadence, 85);
  EXPECT_DOUBLE_EQ(*s.averagePower, 150) << "a power of 0 W is a value";
  EXPECT_DOUBLE_EQ(*s.maxPower, 300);
  EXPECT_DOUBLE_EQ(*s.averageTemperature, -4.5);

  const TrackSummary none = summarizeTrack(track, 4, 4);
  EXPECT_DOUBLE_EQ(*none.averageHeartRate, 120);
  EXPECT_FALSE(none.averageCadence);
  EXPECT_FALSE(none.averagePower);
  EXPECT_FALSE(none.maxPower);
  EXPECT_FALSE(none.averageTemperature);
}

TEST(TrackSummarySections, ASectionIsAnalysedOnItsOwn) {
  TrackBuilder builder(2);
  builder.positionJitter(2).start().travel(600, 20, 1, 40);  // points 0..600
  builder.stand(900);                                        // 601..1500
  builder.travel(600, 20, 1, -40);                           // 1501..2100
  const Track& track = builder.track();
  const TrackSummary climb = summarizeTrack(track, 0, 600);
  EXPECT_EQ(climb.points, 601);
  EXPECT_NEAR(*climb.ascentMetres, 40, 2);
  EXPECT_NEAR(*climb.descentMetres, 0, 1);
  EXPECT_NEAR(*climb.movingSeconds, 600, 6);

  const TrackSummary pause = summarizeTrack(track, 700, 1400);
  EXPECT_DOUBLE_EQ(*pause.durationSeconds, 700);
  EXPECT_LT(*pause.movingSeconds, 30) << "standing with GPS jitter is not moving";

  const TrackSummary whole = summarizeTrack(track);
  EXPECT_EQ(whole.points, 2101);
  EXPECT_NEAR(*whole.movingSeconds, 1200, 60);
}

TEST(TrackSummarySections, RangesAreClipped) {
  TrackBuilder builder;
  builder.start().travel(10, 10);
  EXPECT_EQ(summarizeTrack(builder.track(), -5, 100).points, 11);
  EXPECT_EQ(summarizeTrack(builder.track(), 8).points, 3);
  EXPECT_EQ(summarizeTrack(builder.track(), 7, 3).points, 0);
  const Track empty;
  const TrackSummary s = summarizeTrack(empty);
  EXPECT_EQ(s.points, 0);
  EXPECT_EQ(s.distanceMetres, 0);
  EXPECT_FALSE(s.durationSeconds);
  EXPECT_FALSE(s.ascentMetres);
}

// --- Awkward tracks ---------------------------------------------------------------

// A point `north` metres up the meridian from 50° N, 10° E; a second of 0
// is no time, -1 a time that could not be read; a NaN height is none.
struct EdgePoint {
  double north;
  long second;
  double height;
};

constexpr long S = TrackBuilder::kStart;
constexpr double kNone = NAN;

struct EdgeCase {
  const char* name;
  std::vector<EdgePoint> points;
  // Expected figures; empty where the track cannot give one.
  std::optional<long> start, end;
  std::optional<double> duration, average, minSpeed, maxSpeed;  // s, km/h
  std::optional<double> minHeight, maxHeight;
  double distance, direct;  // metres
  bool clockRunsForward = true;
};

std::vector<EdgePoint> steps(double metres, long seconds, int count, double north = 0,
                             long second = S, double height = 100) {
  std::vector<EdgePoint> points;
  for (int i = 0; i < count; ++i) points.push_back({north + i * metres, second + i * seconds, height});
  return points;
}

std::vector<EdgePoint> concat(std::vector<EdgePoint> a, const std::vector<EdgePoint>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// 6.7 km/h: 111.67 m a minute.
constexpr double kWalkMinute = 6.7 / 3.6 * 60;

const EdgeCase kEdgeCases[] = {
    {"NoTimes", steps(100, 0, 4, 0, 0), {}, {}, {}, {}, {}, {}, 100, 100, 300, 300},
    // The first point lies as far before the first timed one as the timed
    // walk is long: it adds to the distance, not to the average.
    {"FirstPointWithoutTime",
     concat({{-5 * kWalkMinute, 0, 100}}, steps(kWalkMinute, 60, 6)),
     S, S + 300, 300, 6.7, 6.7, 6.7, 100, 100, 10 * kWalkMinute, 10 * kWalkMinute},
    {"FirstPointWithoutHeight",
     {{0, S, kNone}, {100, S + 30, -3.5}, {200, S + 60, 20.5}},
     S, S + 60, 60, 12, 12, 12, -3.5, 20.5, 200, 200},
    {"OnePoint", {{0, S, 250}}, S, S, {}, {}, {}, {}, 250, 250, 0, 0},
    // 18 km/h for three minutes, three hours standing, three minutes more.
    {"GapOfHours",
     concat(steps(50, 10, 19), steps(50, 10, 19, 900, S + 180 + 3 * 3600)),
     S, S + 360 + 3 * 3600, 360 + 3 * 3600, 1800.0 / (360 + 3 * 3600) * 3.6, 0, 18, 100, 100,
     1800, 1800},
    // After the first timed point the clock stands still, then jumps back
    // by 100 s, then runs on; the last time could not be read. Only the
    // step from 900 to 1100 has a speed; the average runs over the 300 m
    // from the first timed point to the last over their 100 s.
    {"TimeRunningBackwards",
     {{0, 0, 100}, {100, S + 1000, 100}, {200, S + 1000, 100}, {300, S + 900, 100},
      {400, S + 1100, 100}, {500, -1, 100}},
     S + 1000, S + 1100, 100, 300.0 / 100 * 3.6, 100.0 / 200 * 3.6, 100.0 / 200 * 3.6, 100, 100,
     500, 500, false},
    // Two points a second with the times cut to whole seconds: a step in
    // the same second counts with the next one.
    {"SeveralPointsASecond",
     [] {
       std::vector<EdgePoint> points;
       for (int i = 0; i < 61; ++i) points.push_back({2.5 * i, S + i / 2, 100});
       return points;
     }(),
     S, S + 30, 30, 18, 18, 18, 100, 100, 150, 150},
};

void PrintTo(const EdgeCase& c, std::ostream* out) { *out << c.name; }

class AwkwardTrackTest : public ::testing::TestWithParam<EdgeCase> {};

void expectNear(const char* what, const std::optional<double>& ours,
                const std::optional<double>& expected, double tolerance) {
  ASSERT_EQ(ours.has_value(), expected.has_value())
      << what << (expected ? " should be known" : " should be unknown");
  if (expected) {
    EXPECT_NEAR(*ours, *expected, tolerance) << what;
  }
}

TEST_P(AwkwardTrackTest, FiguresAreThoseOfTheTimedPoints) {
  const EdgeCase& c = GetParam();
  Track track;
  for (const EdgePoint& p : c.points) {
    auto* point = new WayPoint();
    point->setLatitude(50 + p.north / synthetic::kMetresPerDegree);
    point->setLongitude(10);
    if (!std::isnan(p.height)) point->setElevation(p.height);
    point->setSecond(p.second);
    track.addWayPoint(point);
  }
  const TrackSummary s = summarizeTrack(track);
  EXPECT_EQ(s.points, static_cast<long>(c.points.size()));
  EXPECT_EQ(s.start, c.start) << "the first point with a time";
  EXPECT_EQ(s.end, c.end) << "the last point with a time";
  expectNear("duration", s.durationSeconds, c.duration, 1e-9);
  expectNear("average", s.averageSpeed, c.average, 0.01);
  expectNear("min. speed", s.minSpeed, c.minSpeed, 0.01);
  expectNear("max. speed", s.maxSpeed, c.maxSpeed, 0.01);
  expectNear("min. height", s.minElevation, c.minHeight, 1e-9);
  expectNear("max. height", s.maxElevation, c.maxHeight, 1e-9);
  EXPECT_NEAR(s.distanceMetres, c.distance, 1e-6 * c.distance + 1e-9);
  EXPECT_NEAR(s.directMetres, c.direct, 1e-6 * c.direct + 1e-9);
  // What a reader of the figures takes for granted, while the clock runs
  // forward (after it jumps back the times say little).
  if (c.clockRunsForward && s.maxSpeed) {
    for (const auto& [what, speed] : {std::pair{"average", s.averageSpeed},
                                      {"moving average", s.movingSpeed},
                                      {"min. speed", s.minSpeed}}) {
      if (speed) {
        EXPECT_LE(*speed, *s.maxSpeed) << what << " above the top speed";
      }
    }
  }
  if (c.clockRunsForward && s.movingSeconds) {
    EXPECT_LE(*s.movingSeconds, *s.durationSeconds);
  }
}

INSTANTIATE_TEST_SUITE_P(Tracks, AwkwardTrackTest, ::testing::ValuesIn(kEdgeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TrackSummaryTimes, GapOfHoursIsNoMovingTime) {
  TrackBuilder builder;
  builder.start().travel(180, 18, 10).gap(3 * 3600, 0).travel(180, 18, 10);
  const TrackSummary s = summarizeTrack(builder.track());
  ASSERT_TRUE(s.movingSeconds);
  EXPECT_NEAR(*s.movingSeconds, 360, 20) << "the three hours standing";
  EXPECT_NEAR(*s.movingSpeed, 18, 0.5);
}

TEST(TrackSummarySections, DirectDistanceOfASection) {
  TrackBuilder builder;
  builder.start().travel(100, 36).travel(100, 36);  // 1 km, 1 km more, straight north
  const TrackSummary s = summarizeTrack(builder.track(), 50, 150);
  EXPECT_NEAR(s.directMetres, 1000, 0.01);
  EXPECT_NEAR(s.distanceMetres, 1000, 0.01);
}

}  // namespace
