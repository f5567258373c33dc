#include "MovingTime.h"

#include <algorithm>

void MovingTime::add(const geodesy::SpherePoint& position, long second, double along) {
  mPoints.push_back({position, second, along});
  countSteps(false);
}

void MovingTime::finish() { countSteps(true); }

void MovingTime::countSteps(bool complete) {
  const long end = mBase + static_cast<long>(mPoints.size());
  for (; mNextStep < end; ++mNextStep) {
    const long k = mNextStep;
    const long dt = at(k).second - at(k - 1).second;
    if (dt <= 0) continue;
    // The window reaches to the last point within kStopWindowSeconds after
    // the step; until a later point is in, it may reach further.
    long b = std::max(mB, k);
    while (b + 1 < end && at(b + 1).second <= at(k).second + kStopWindowSeconds) ++b;
    mB = b;
    if (b + 1 == end && !complete) break;
    long a = mA;
    while (a < k - 1 && at(a).second < at(k - 1).second - kStopWindowSeconds) ++a;
    mA = a;

    // Moving when the progress over the window's seconds reaches kStopSpeed
    // (compared as distances: no division, root or arc sine in the hot loop).
    const double metres = at(k).along - at(k - 1).along;
    const long span = at(b).second - at(a).second;
    const bool movingStep =
        span > 0 ? geodesy::sphereAtLeast(at(a).position, at(b).position,
                                          kStopSpeed / 3.6 * static_cast<double>(span))
                 : metres * 3.6 >= kStopSpeed * static_cast<double>(dt);
    if (movingStep) {
      mSeconds += static_cast<double>(dt);
      mMetres += metres;
    }
  }
  // Points before the window are not needed again; drop them in batches.
  const long unused = mA - mBase;
  if (unused >= 4096 && unused * 2 >= static_cast<long>(mPoints.size())) {
    mPoints.erase(mPoints.begin(), mPoints.begin() + unused);
    mBase = mA;
  }
}
