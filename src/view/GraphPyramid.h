// One value per way point (height, speed, heart rate, ...) prepared for
// the statistics graph: the lowest and highest value of any run of points
// is found in a few steps, so that drawing a pixel column of the graph
// costs the same for ten points as for a million.
//
// Values that are not numbers (a point without a height, a minute without
// heart rate) have no place on the curve: they are left out of every
// minimum and maximum, and the curve passes over them.
#pragma once

#include <cstdint>
#include <vector>

class GraphPyramid {
 public:
  GraphPyramid() = default;
  explicit GraphPyramid(std::vector<double> values);

  long size() const { return static_cast<long>(mValues.size()); }
  double value(long index) const { return mValues[index]; }
  const std::vector<double>& values() const { return mValues; }
  // Whether any value is a number at all.
  bool anyValue() const { return mFirstFinite >= 0; }
  // Lowest and highest value; 0 and 0 without any.
  double minimum() const { return mMinimum; }
  double maximum() const { return mMaximum; }

  // What the curve shows of the points first..last (a run of one pixel
  // column): the first and the last point with a value, and the points of
  // the lowest and the highest value. All -1 when none of them has a value.
  struct Extremes {
    long first = -1, last = -1, lowest = -1, highest = -1;
  };
  Extremes extremes(long first, long last) const;

 private:
  // The point of the lower (or higher) value of two; -1 counts as none.
  long lower(long a, long b) const;
  long higher(long a, long b) const;

  std::vector<double> mValues;
  // Level k (from 1) holds for every aligned block of 2^k points the
  // index of its lowest and highest value (-1 when none has a value).
  std::vector<std::vector<int32_t>> mLowest, mHighest;
  // Only when some values are missing: the next point with a value at or
  // after each point, and the last one at or before it (-1 for none).
  std::vector<int32_t> mNextFinite, mPreviousFinite;
  long mFirstFinite = -1;
  double mMinimum = 0, mMaximum = 0;
};
