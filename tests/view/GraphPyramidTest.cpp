#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "GraphPyramid.h"

namespace {

const double kNone = std::numeric_limits<double>::quiet_NaN();

// The answer by looking at every point.
GraphPyramid::Extremes byHand(const std::vector<double>& v, long first, long last) {
  GraphPyramid::Extremes e;
  for (long i = first; i <= last; ++i) {
    if (!std::isfinite(v[i])) continue;
    if (e.first < 0) e.first = i;
    e.last = i;
    if (e.lowest < 0 || v[i] < v[e.lowest]) e.lowest = i;
    if (e.highest < 0 || v[i] > v[e.highest]) e.highest = i;
  }
  return e;
}

struct SeriesCase {
  std::string name;
  std::vector<double> values;
};

std::vector<double> wobbly(long n, long holeEvery) {
  std::vector<double> v(n);
  unsigned seed = 99;
  for (long i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    v[i] = std::sin(i / 7.0) * 100 + ((seed >> 16) % 1000) / 10.0;
    if (holeEvery > 0 && i % holeEvery == 3) v[i] = kNone;
  }
  return v;
}

class GraphPyramidRanges : public ::testing::TestWithParam<SeriesCase> {};

}  // namespace

// Every range of points, of every length and alignment, gives the first
// and last point with a value and the lowest and highest point exactly as
// a look at every point does; the ends of a range need not line up with
// the pyramid's blocks, and the last blocks of an odd count have no
// partner.
TEST_P(GraphPyramidRanges, EveryRangeMatchesALookAtEveryPoint) {
  const std::vector<double>& v = GetParam().values;
  const GraphPyramid pyramid(v);
  const long n = static_cast<long>(v.size());
  ASSERT_EQ(pyramid.size(), n);
  const long step = n > 200 ? 7 : 1;
  for (long first = 0; first < n; first += step) {
    for (long last = first; last < n; last += (last - first < 40 ? 1 : step)) {
      const auto want = byHand(v, first, last);
      const auto got = pyramid.extremes(first, last);
      ASSERT_EQ(got.first, want.first) << first << ".." << last;
      ASSERT_EQ(got.last, want.last) << first << ".." << last;
      // Equal values may come from another point; the value must match.
      if (want.lowest < 0) {
        ASSERT_EQ(got.lowest, -1) << first << ".." << last;
        ASSERT_EQ(got.highest, -1) << first << ".." << last;
        continue;
      }
      ASSERT_GE(got.lowest, first);
      ASSERT_LE(got.highest, last);
      ASSERT_EQ(v[got.lowest], v[want.lowest]) << "lowest of " << first << ".." << last;
      ASSERT_EQ(v[got.highest], v[want.highest]) << "highest of " << first << ".." << last;
    }
  }
  const auto all = byHand(v, 0, n - 1);
  if (all.lowest >= 0) {
    EXPECT_EQ(pyramid.minimum(), v[all.lowest]);
    EXPECT_EQ(pyramid.maximum(), v[all.highest]);
    EXPECT_TRUE(pyramid.anyValue());
  } else {
    EXPECT_FALSE(pyramid.anyValue());
    EXPECT_EQ(pyramid.minimum(), 0);
    EXPECT_EQ(pyramid.maximum(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Series, GraphPyramidRanges,
    ::testing::Values(SeriesCase{"one", {5}}, SeriesCase{"two", {5, 3}},
                      SeriesCase{"three_odd", {1, 9, 4}},
                      SeriesCase{"plateau", std::vector<double>(37, 2.5)},
                      SeriesCase{"no_value_at_all", std::vector<double>(20, kNone)},
                      SeriesCase{"holes_at_the_ends", {kNone, kNone, 4, 8, 1, kNone, 3, kNone}},
                      SeriesCase{"wobbly_1000", wobbly(1000, 0)},
                      SeriesCase{"wobbly_1029_with_holes", wobbly(1029, 5)},
                      SeriesCase{"mostly_missing", wobbly(513, 1)}),
    [](const auto& info) { return info.param.name; });

TEST(GraphPyramid, RangesOutsideThePointsAreCut) {
  const GraphPyramid pyramid({4, 2, 9});
  const auto e = pyramid.extremes(-5, 10);
  EXPECT_EQ(e.first, 0);
  EXPECT_EQ(e.last, 2);
  EXPECT_EQ(e.lowest, 1);
  EXPECT_EQ(e.highest, 2);
  EXPECT_EQ(pyramid.extremes(2, 1).first, -1) << "an empty range has nothing";
}
