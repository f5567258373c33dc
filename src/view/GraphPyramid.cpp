/*
 * Prepares a vector of values so that extremes can find the lowest and highest value of any index
 * range in a number of steps that grows with the range's logarithm. The constructor records the
 * overall minimum and maximum and, only when some value is not finite, the next and previous
 * finite index of each point. It then builds levels of aligned blocks: level k holds, for each
 * block of 2^k points, the index of its lowest and its highest value, each level made by pairing
 * the blocks of the one below. extremes covers a range with the largest aligned blocks that fit
 * and merges their indices through lower and higher.
 */
#include "GraphPyramid.h"

#include <cmath>
#include <utility>

GraphPyramid::GraphPyramid(std::vector<double> values) : mValues(std::move(values)) {
  const long n = size();
  bool missing = false;
  for (long i = 0; i < n; ++i) {
    if (!std::isfinite(mValues[i])) {
      missing = true;
      continue;
    }
    if (mFirstFinite < 0) {
      mFirstFinite = i;
      mMinimum = mMaximum = mValues[i];
    }
    if (mValues[i] < mMinimum) mMinimum = mValues[i];
    if (mValues[i] > mMaximum) mMaximum = mValues[i];
  }
  if (missing) {
    // When every value is finite these tables stay empty, and extremes reads that emptiness as
    // every point having a value.
    mNextFinite.assign(n, -1);
    mPreviousFinite.assign(n, -1);
    int32_t next = -1;
    for (long i = n - 1; i >= 0; --i) {
      if (std::isfinite(mValues[i])) next = static_cast<int32_t>(i);
      mNextFinite[i] = next;
    }
    int32_t previous = -1;
    for (long i = 0; i < n; ++i) {
      if (std::isfinite(mValues[i])) previous = static_cast<int32_t>(i);
      mPreviousFinite[i] = previous;
    }
  }
  // Level 1 pairs the points themselves; every further level pairs the
  // blocks of the one below.
  auto pointOrNone = [&](long i) -> long { return i < n && std::isfinite(mValues[i]) ? i : -1; };
  // A trailing odd point gets no block; extremes then reaches it as a single point. Example: n = 5
  // gives two blocks at level 1 and one at level 2, and point 4 is only ever read by itself.
  long blocks = n / 2;
  if (blocks > 0) {
    std::vector<int32_t> low(blocks), high(blocks);
    for (long b = 0; b < blocks; ++b) {
      const long a = pointOrNone(2 * b), c = pointOrNone(2 * b + 1);
      low[b] = static_cast<int32_t>(lower(a, c));
      high[b] = static_cast<int32_t>(higher(a, c));
    }
    mLowest.push_back(std::move(low));
    mHighest.push_back(std::move(high));
  }
  // Stops once a level holds fewer than two blocks, so the top level may cover only part of the
  // points.
  while (!mLowest.empty() && (blocks = static_cast<long>(mLowest.back().size()) / 2) > 0) {
    const std::vector<int32_t>& belowLow = mLowest.back();
    const std::vector<int32_t>& belowHigh = mHighest.back();
    std::vector<int32_t> low(blocks), high(blocks);
    for (long b = 0; b < blocks; ++b) {
      low[b] = static_cast<int32_t>(lower(belowLow[2 * b], belowLow[2 * b + 1]));
      high[b] = static_cast<int32_t>(higher(belowHigh[2 * b], belowHigh[2 * b + 1]));
    }
    mLowest.push_back(std::move(low));
    mHighest.push_back(std::move(high));
  }
}

long GraphPyramid::lower(long a, long b) const {
  if (a < 0) return b;
  if (b < 0) return a;
  // Of equal values the earlier point.
  return mValues[b] < mValues[a] ? b : (mValues[a] < mValues[b] ? a : std::min(a, b));
}

long GraphPyramid::higher(long a, long b) const {
  if (a < 0) return b;
  if (b < 0) return a;
  return mValues[b] > mValues[a] ? b : (mValues[a] > mValues[b] ? a : std::min(a, b));
}

GraphPyramid::Extremes GraphPyramid::extremes(long first, long last) const {
  Extremes result;
  if (first < 0) first = 0;
  if (last >= size()) last = size() - 1;
  if (first > last) return result;
  if (mNextFinite.empty()) {
    result.first = first;
    result.last = last;
  } else {
    // Moves first forward and last back to points with a value; when the first value lies past
    // last, the run has none and all four results stay -1.
    result.first = mNextFinite[first];
    result.last = mPreviousFinite[last];
    if (result.first < 0 || result.first > last) return Extremes{};
  }
  // Cover first..last from the left with the largest aligned blocks that
  // fit: at most two per level.
  long low = -1, high = -1;
  long position = result.first;
  while (position <= result.last) {
    size_t level = 0;  // blocks of 2^level points; level 0 is the point itself
    // A block of 2^(level+1) points starts at position only when position is a multiple of that
    // size and the block ends inside the range. Example: the range 4..11 takes the block 4..7 at
    // level 2, then the block 8..11.
    while (level < mLowest.size() && position % (2L << level) == 0 &&
           position + (2L << level) - 1 <= result.last) {
      ++level;
    }
    if (level == 0) {
      // A single point without a value is skipped; block entries of -1 for blocks with no value
      // are taken as none by lower and higher.
      if (std::isfinite(mValues[position])) {
        low = lower(low, position);
        high = higher(high, position);
      }
    } else {
      const long block = position >> level;
      low = lower(low, mLowest[level - 1][block]);
      high = higher(high, mHighest[level - 1][block]);
    }
    position += 1L << level;
  }
  result.lowest = low;
  result.highest = high;
  return result;
}
