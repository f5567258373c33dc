/*
 * Counts the ascent and descent of a height profile with hysteresis. add stores each point in a
 * small ring. Once a point's two later neighbours are in, add smooths it and passes it to count,
 * which moves between open, climbing and descending states. finish must run after the last add: it
 * smooths the trailing points and closes the run that is still open.
 */
#include "ClimbCounter.h"

#include <algorithm>

void ClimbCounter::add(double height, double along) {
  // Indices wrap with a mask, so kRing must stay a power of two; for example, point 9 goes to slot
  // 9 & 7 = 1.
  mHeight[mAdded & (kRing - 1)] = height;
  mAlong[mAdded & (kRing - 1)] = along;
  ++mAdded;
  // A point's smoothed height is known once its neighbours after it are in.
  const long ready = mAdded - 1 - kSmoothingPoints;
  if (ready >= 0) {
    count(smoothed(ready, mAdded - 1));
    mCounted = ready + 1;
  }
}

void ClimbCounter::finish() {
  for (; mCounted < mAdded; ++mCounted) count(smoothed(mCounted, mAdded - 1));
  // Example: a climb with base 100 and extreme 112 adds the 12 m that no turn has counted yet.
  if (mDirection > 0) mAscent += mExtreme - mBase;
  if (mDirection < 0) mDescent += mBase - mExtreme;
  mDirection = 0;
}

double ClimbCounter::smoothed(long i, long last) const {
  auto along = [this](long k) { return mAlong[k & (kRing - 1)]; };
  long from = std::max(0L, i - kSmoothingPoints);
  long to = std::min(last, i + kSmoothingPoints);
  while (along(i) - along(from) > kSmoothingMetres) ++from;
  while (along(to) - along(i) > kSmoothingMetres) --to;
  double sum = 0;
  for (long k = from; k <= to; ++k) sum += mHeight[k & (kRing - 1)];
  return sum / static_cast<double>(to - from + 1);
}

void ClimbCounter::count(double h) {
  if (mCounted == 0) {
    mLow = mHigh = h;
    return;
  }
  if (mDirection == 0) {
    mLow = std::min(mLow, h);
    mHigh = std::max(mHigh, h);
    if (h - mLow >= kClimbThreshold) {
      mDirection = 1;
      mBase = mLow;
      mExtreme = h;
    } else if (mHigh - h >= kClimbThreshold) {
      mDirection = -1;
      mBase = mHigh;
      mExtreme = h;
    }
  } else if (mDirection > 0) {
    if (h > mExtreme) {
      mExtreme = h;
    } else if (mExtreme - h >= kClimbThreshold) {
      mAscent += mExtreme - mBase;
      mBase = mExtreme;
      mExtreme = h;
      mDirection = -1;
    }
  } else {
    if (h < mExtreme) {
      mExtreme = h;
    } else if (h - mExtreme >= kClimbThreshold) {
      mDescent += mBase - mExtreme;
      mBase = mExtreme;
      mExtreme = h;
      mDirection = 1;
    }
  }
}
