#include "TrackLevels.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "Geodesy.h"
#include "Track.h"
#include "WayPoint.h"

namespace {

// Tolerances are tried in steps of a square root of two, and a copy is
// kept only when it has at most this share of the points of the next finer
// one kept: the copy a view draws is not much finer than the view needs,
// and the copies together hold at most five times the points of the track.
constexpr double kLevelShrink = 0.8;
constexpr double kLevelStep = 1.41421356;
constexpr int kMostSteps = 64;

}  // namespace

void TrackLevels::build(const Track& track, bool heights) {
  mLevels.clear();
  const long n = track.getWayPointCount();
  mLon.assign(n, 0);
  mLat.assign(n, 0);
  mUp.clear();
  if (heights) mUp.assign(n, 0);
  mPlaced.assign(n, 0);
  if (n < 1) return;
  // The base height of every drawing of the track: the projection, the
  // exact drawing and the map stand on it too.
  mBase = geodesy::baseElevation(track);
  long reference = -1;
  std::vector<int32_t> finite;
  finite.reserve(n);
  for (long i = 0; i < n; ++i) {
    const WayPoint* p = track.getWayPoint(i);
    const double elevation = p->hasElevation() ? p->getElevation() : mBase;
    if (!std::isfinite(p->getLatitude()) || !std::isfinite(p->getLongitude()) ||
        (heights && !std::isfinite(elevation))) {
      continue;
    }
    if (reference < 0) {
      reference = i;
      mLatitude0 = p->getLatitude();
      mLongitude0 = p->getLongitude();
    }
    mLon[i] = p->getLongitude() - mLongitude0;
    mLat[i] = p->getLatitude() - mLatitude0;
    if (heights) mUp[i] = (elevation - mBase) / geodesy::kMetresPerDegree;
    mPlaced[i] = 1;
    finite.push_back(static_cast<int32_t>(i));
  }
  if (finite.empty()) return;

  std::vector<double> significance;
  rank(finite, significance);

  // Tolerances halve from the largest significance down to below the
  // smallest; the levels between are kept where they save enough points.
  double largest = 0, smallest = std::numeric_limits<double>::infinity();
  for (double s : significance) {
    if (std::isinf(s)) continue;
    largest = std::max(largest, s);
    if (s > 0) smallest = std::min(smallest, s);
  }
  mLevels.push_back(makeLevel(finite, significance, -1));  // every point
  if (largest <= 0) {
    // All points lie on the line between the ends.
    if (finite.size() > 2) mLevels.push_back(makeLevel(finite, significance, 0));
    return;
  }
  std::vector<double> tolerances;
  for (double t = largest; t >= smallest / 2 && tolerances.size() < kMostSteps; t /= kLevelStep) {
    tolerances.push_back(t);
  }
  std::reverse(tolerances.begin(), tolerances.end());  // finest first
  size_t lastKept = finite.size();
  for (double t : tolerances) {
    size_t count = 0;
    for (double s : significance) count += s > t ? 1 : 0;
    if (count > kLevelShrink * lastKept) continue;
    mLevels.push_back(makeLevel(finite, significance, t));
    lastKept = count;
  }
}

double TrackLevels::distanceToSegment(long p, long a, long b) const {
  const double ax = mLon[a], ay = mLat[a], az = up(a);
  const double dx = mLon[b] - ax, dy = mLat[b] - ay, dz = up(b) - az;
  const double px = mLon[p] - ax, py = mLat[p] - ay, pz = up(p) - az;
  const double length2 = dx * dx + dy * dy + dz * dz;
  double t = length2 > 0 ? (px * dx + py * dy + pz * dz) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = px - t * dx, ey = py - t * dy, ez = pz - t * dz;
  return std::sqrt(ex * ex + ey * ey + ez * ez);
}

// Douglas-Peucker over the whole tolerance range at once: a point's
// significance is its distance from the segment of the split that chose
// it, but never more than the significance of the point that split before
// it. The points above a tolerance are then exactly what Douglas-Peucker
// keeps at that tolerance, and every point left out lies within the
// tolerance of the segment drawn in its place.
void TrackLevels::rank(const std::vector<int32_t>& finite,
                       std::vector<double>& significance) const {
  const long m = static_cast<long>(finite.size());
  significance.assign(m, 0);
  significance.front() = significance.back() = std::numeric_limits<double>::infinity();
  struct Span {
    long first, last;
    double limit;
  };
  std::vector<Span> stack;
  if (m > 2) stack.push_back({0, m - 1, std::numeric_limits<double>::infinity()});
  while (!stack.empty()) {
    const Span span = stack.back();
    stack.pop_back();
    long farthest = -1;
    double distance = -1;
    for (long k = span.first + 1; k < span.last; ++k) {
      const double d = distanceToSegment(finite[k], finite[span.first], finite[span.last]);
      if (d > distance) {
        distance = d;
        farthest = k;
      }
    }
    const double s = std::min(distance, span.limit);
    significance[farthest] = s;
    if (farthest - span.first > 1) stack.push_back({span.first, farthest, s});
    if (span.last - farthest > 1) stack.push_back({farthest, span.last, s});
  }
}

TrackLevels::Level TrackLevels::makeLevel(const std::vector<int32_t>& finite,
                                          const std::vector<double>& significance,
                                          double tolerance) const {
  Level level;
  level.tolerance = std::max(0.0, tolerance);
  for (size_t k = 0; k < finite.size(); ++k) {
    if (significance[k] > tolerance) level.points.push_back(finite[k]);
  }
  const long count = static_cast<long>(level.points.size());
  for (long begin = 0; begin < count; begin += kRunLength) {
    Run run;
    run.begin = begin;
    run.end = std::min(begin + kRunLength, count);
    const long last = std::min(run.end, count - 1);
    for (int axis = 0; axis < 3; ++axis) {
      run.low[axis] = std::numeric_limits<double>::infinity();
      run.high[axis] = -std::numeric_limits<double>::infinity();
    }
    for (long k = begin; k <= last; ++k) {
      const long i = level.points[k];
      const double c[3] = {mLon[i], mLat[i], up(i)};
      for (int axis = 0; axis < 3; ++axis) {
        run.low[axis] = std::min(run.low[axis], c[axis]);
        run.high[axis] = std::max(run.high[axis], c[axis]);
      }
    }
    level.runs.push_back(run);
  }
  return level;
}

const TrackLevels::Level& TrackLevels::levelFor(double tolerance) const {
  const Level* chosen = &mLevels.front();
  for (const Level& level : mLevels) {
    if (level.tolerance <= tolerance) chosen = &level;
  }
  return *chosen;
}
