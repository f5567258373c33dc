/*
 * Rules of view navigation needing no window: the step giving the direction of travel at a point,
 * and angles and angle texts brought into 0..359.
 */
#include "NavigationLogic.h"

#include <algorithm>
#include <stdexcept>

#include "Track.h"
#include "WayPoint.h"

namespace NavigationLogic {

namespace {
// A step moves when its points differ in latitude or longitude; heights are not compared.
bool moves(const Track& track, long a) {
  const WayPoint* p = track.getWayPoint(a);
  const WayPoint* q = track.getWayPoint(a + 1);
  return p->getLatitude() != q->getLatitude() || p->getLongitude() != q->getLongitude();
}
}  // namespace

long headingStep(const Track& track, long index) {
  const long n = track.getWayPointCount();
  if (n < 2) return -1;
  // Clamping to n - 2 keeps step (start, start + 1) inside the track; an index past the end uses
  // the last step.
  const long start = std::clamp<long>(index, 0, n - 2);
  for (long a = start; a >= 0; --a) {
    if (moves(track, a)) return a;
  }
  for (long a = start + 1; a <= n - 2; ++a) {
    if (moves(track, a)) return a;
  }
  return -1;
}

// The second + 360 lifts negative remainders: -365 % 360 is -5, giving 355.
int normalizeAngle(int value) { return ((value % 360) + 360) % 360; }

int parseAngle(const std::string& text) {
  size_t used = 0;
  const int value = std::stoi(text, &used, 10);
  if (used != text.size()) throw std::invalid_argument("angle");
  return normalizeAngle(value);
}

}  // namespace NavigationLogic
