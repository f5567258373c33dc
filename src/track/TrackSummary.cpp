#include "TrackSummary.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Track.h"
#include "WayPoint.h"

using namespace tracksummary;

namespace {

constexpr double kDegree = 3.141592653589793 / 180;
constexpr double kEarthDiameter = 12742000.0;  // metres, as the panel's distances

// A point's position prepared for many distances: latitude and longitude in
// radians and the cosine of the latitude.
struct Position {
  double lat, lon, cosLat;
};

Position positionOf(const WayPoint& point) {
  const double lat = point.getLatitude() * kDegree;
  return {lat, point.getLongitude() * kDegree, std::cos(lat)};
}

// sin x for |x| < 1e-3: the Taylor series to x^5 is exact to the last bit.
inline double smallSin(double x) {
  const double x2 = x * x;
  return x * (1 - x2 / 6 * (1 - x2 / 20));
}
// asin y for 0 <= y < 1e-3, likewise.
inline double smallAsin(double y) {
  const double y2 = y * y;
  return y * (1 + y2 * (1.0 / 6 + y2 * (3.0 / 40)));
}

// Haversine metres, the same formula as the panel's distances. Steps between
// neighbouring points are short: they take the series instead of the
// library's sine and arc sine, which halves the time of an analysis.
double metresBetween(const Position& a, const Position& b) {
  const double halfLat = (b.lat - a.lat) / 2, halfLon = (b.lon - a.lon) / 2;
  if (std::fabs(halfLat) < 1e-3 && std::fabs(halfLon) < 1e-3) {
    const double s1 = smallSin(halfLat), s2 = smallSin(halfLon);
    const double root = std::sqrt(s1 * s1 + a.cosLat * b.cosLat * s2 * s2);
    if (root < 1e-3) return kEarthDiameter * smallAsin(root);
  }
  const double s1 = std::sin(halfLat), s2 = std::sin(halfLon);
  const double h = std::clamp(s1 * s1 + a.cosLat * b.cosLat * s2 * s2, 0.0, 1.0);
  return kEarthDiameter * std::asin(std::sqrt(h));
}

bool hasTime(const WayPoint& point) { return point.getSecond() > 0; }

// Running mean and maximum of the points that carry a value.
struct ValueStats {
  double sum = 0, max = 0;
  long count = 0;
  void add(double value) {
    max = count == 0 ? value : std::max(max, value);
    sum += value;
    ++count;
  }
  std::optional<double> average() const {
    return count ? std::optional<double>(sum / count) : std::nullopt;
  }
  std::optional<double> maximum() const { return count ? std::optional<double>(max) : std::nullopt; }
};

// Climbing and descending of a height profile: each height is averaged with
// those of its kSmoothingPoints neighbours on either side that lie within
// kSmoothingMetres along the track, then a turn counts only once the height has moved
// kClimbThreshold metres away from the last extreme. GPS noise of a few
// metres thus neither climbs on the flat nor adds to a real climb, and the
// sparse points of a planned route keep their heights.
void climbing(const std::vector<double>& heights, const std::vector<double>& along,
              double& ascent, double& descent) {
  ascent = descent = 0;
  const long n = static_cast<long>(heights.size());
  if (n < 2) return;
  std::vector<double> prefix(n + 1, 0.0);
  for (long i = 0; i < n; ++i) prefix[i + 1] = prefix[i] + heights[i];
  auto smoothed = [&](long i) {
    long from = std::max(0L, i - kSmoothingPoints);
    long to = std::min(n - 1, i + kSmoothingPoints);
    while (along[i] - along[from] > kSmoothingMetres) ++from;
    while (along[to] - along[i] > kSmoothingMetres) --to;
    return (prefix[to + 1] - prefix[from]) / static_cast<double>(to - from + 1);
  };

  int direction = 0;  // 0 before the first turn is clear, +1 climbing, -1 descending
  double low = smoothed(0), high = low;  // extremes seen while the direction is open
  double base = 0, extreme = 0;          // last turning point and the extreme since
  for (long i = 1; i < n; ++i) {
    const double h = smoothed(i);
    if (direction == 0) {
      low = std::min(low, h);
      high = std::max(high, h);
      if (h - low >= kClimbThreshold) {
        direction = 1;
        base = low;
        extreme = h;
      } else if (high - h >= kClimbThreshold) {
        direction = -1;
        base = high;
        extreme = h;
      }
    } else if (direction > 0) {
      if (h > extreme) {
        extreme = h;
      } else if (extreme - h >= kClimbThreshold) {
        ascent += extreme - base;
        base = extreme;
        extreme = h;
        direction = -1;
      }
    } else {
      if (h < extreme) {
        extreme = h;
      } else if (h - extreme >= kClimbThreshold) {
        descent += base - extreme;
        base = extreme;
        extreme = h;
        direction = 1;
      }
    }
  }
  if (direction > 0) ascent += extreme - base;
  if (direction < 0) descent += base - extreme;
}

// The median of at most four values (sorted in place).
double median(double* values, int count) {
  for (int i = 1; i < count; ++i) {
    for (int j = i; j > 0 && values[j] < values[j - 1]; --j) std::swap(values[j], values[j - 1]);
  }
  return count % 2 ? values[count / 2] : (values[count / 2 - 1] + values[count / 2]) / 2;
}

// The timed points of a range, in order, with the path length up to each.
struct TimedPoints {
  std::vector<long> index;     // into the range's positions
  std::vector<long> second;
  std::vector<double> along;   // metres from the range's first point
};

void movingAndTopSpeed(const TimedPoints& timed, const std::vector<Position>& positions,
                       TrackSummary& summary) {
  const long m = static_cast<long>(timed.index.size());
  // Step k leads from timed point k-1 to k.
  std::vector<double> stepSpeed(m, -1);  // km/h; -1 where no time passes
  double movingSeconds = 0, movingMetres = 0;
  long a = 0, b = 0;
  for (long k = 1; k < m; ++k) {
    const long dt = timed.second[k] - timed.second[k - 1];
    if (dt <= 0) continue;
    const double metres = timed.along[k] - timed.along[k - 1];
    stepSpeed[k] = metres / dt * 3.6;
    // Straight-line progress over the seconds around the step: jitter while
    // standing still goes nowhere, and an auto-pause gap spans little ground.
    while (a < k - 1 && timed.second[a] < timed.second[k - 1] - kStopWindowSeconds) ++a;
    b = std::max(b, k);
    while (b + 1 < m && timed.second[b + 1] <= timed.second[k] + kStopWindowSeconds) ++b;
    const double span = static_cast<double>(timed.second[b] - timed.second[a]);
    const double progress = metresBetween(positions[timed.index[a]], positions[timed.index[b]]);
    const double windowSpeed = span > 0 ? progress / span * 3.6 : stepSpeed[k];
    if (windowSpeed >= kStopSpeed) {
      movingSeconds += dt;
      movingMetres += metres;
    }
  }
  summary.movingSeconds = movingSeconds;
  if (movingSeconds >= 1) summary.movingSpeed = movingMetres / movingSeconds * 3.6;

  // Leave out steps whose speed disagrees wildly with their neighbours: a
  // point far off the track or a time stamp out of step.
  std::vector<long> steps;
  steps.reserve(m);
  for (long k = 1; k < m; ++k) {
    if (stepSpeed[k] >= 0) steps.push_back(k);
  }
  const long s = static_cast<long>(steps.size());
  std::vector<char> accepted(s, 1);
  for (long j = 0; j < s; ++j) {
    double around[4];
    int count = 0;
    for (long o = std::max(0L, j - 2); o <= std::min(s - 1, j + 2); ++o) {
      if (o != j) around[count++] = stepSpeed[steps[o]];
    }
    if (count == 0) continue;
    const double reference = median(around, count);
    if (stepSpeed[steps[j]] > kGlitchFactor * reference + kGlitchMargin) accepted[j] = 0;
  }
  // The fastest stretch of at least kTopSpeedWindow seconds of the steps left.
  double sumSeconds = 0, sumMetres = 0, best = -1;
  long first = 0;
  auto stepSeconds = [&](long j) {
    return accepted[j] ? static_cast<double>(timed.second[steps[j]] - timed.second[steps[j] - 1]) : 0.0;
  };
  auto stepMetres = [&](long j) {
    return accepted[j] ? timed.along[steps[j]] - timed.along[steps[j] - 1] : 0.0;
  };
  for (long j = 0; j < s; ++j) {
    sumSeconds += stepSeconds(j);
    sumMetres += stepMetres(j);
    while (first < j && sumSeconds - stepSeconds(first) >= kTopSpeedWindow) {
      sumSeconds -= stepSeconds(first);
      sumMetres -= stepMetres(first);
      ++first;
    }
    if (sumSeconds >= kTopSpeedWindow) best = std::max(best, sumMetres / sumSeconds * 3.6);
  }
  if (best < 0 && sumSeconds > 0) best = sumMetres / sumSeconds * 3.6;  // shorter than a window
  if (best >= 0) summary.maxSpeed = best;
}

}  // namespace

TrackSummary summarizeTrack(const Track& track, long begin, long end) {
  TrackSummary summary;
  const long count = track.getWayPointCount();
  if (end < 0 || end >= count) end = count - 1;
  begin = std::max(0L, begin);
  if (begin > end) return summary;
  const long n = end - begin + 1;
  summary.points = n;

  std::vector<Position> positions(n);
  std::vector<double> heights, heightAlong;
  heights.reserve(n);
  heightAlong.reserve(n);
  TimedPoints timed;
  timed.index.reserve(n);
  timed.second.reserve(n);
  timed.along.reserve(n);
  ValueStats heartRate, cadence, power, temperature;
  double elevationLow = 0, elevationHigh = 0;
  double along = 0;
  for (long i = 0; i < n; ++i) {
    const WayPoint& point = *track.getWayPoint(begin + i);
    positions[i] = positionOf(point);
    if (i > 0) along += metresBetween(positions[i - 1], positions[i]);
    if (point.hasElevation()) {
      const double h = point.getElevation();
      elevationLow = heights.empty() ? h : std::min(elevationLow, h);
      elevationHigh = heights.empty() ? h : std::max(elevationHigh, h);
      heights.push_back(h);
      heightAlong.push_back(along);
    }
    if (hasTime(point)) {
      timed.index.push_back(i);
      timed.second.push_back(point.getSecond());
      timed.along.push_back(along);
    }
    if (point.hasHeartRate()) heartRate.add(point.getHeartRate());
    if (point.hasCadence()) cadence.add(point.getCadence());
    if (point.hasPower()) power.add(point.getPower());
    if (point.hasTemperature()) temperature.add(point.getTemperature());
  }
  summary.distanceMetres = along;

  if (!heights.empty()) {
    summary.minElevation = elevationLow;
    summary.maxElevation = elevationHigh;
    double ascent = 0, descent = 0;
    climbing(heights, heightAlong, ascent, descent);
    summary.ascentMetres = ascent;
    summary.descentMetres = descent;
  }

  if (!timed.second.empty()) {
    summary.start = timed.second.front();
    summary.end = timed.second.back();
  }
  if (timed.second.size() >= 2) {
    const double duration = std::max(0L, timed.second.back() - timed.second.front());
    summary.durationSeconds = duration;
    if (duration >= 1) summary.averageSpeed = along / duration * 3.6;
    movingAndTopSpeed(timed, positions, summary);
  }

  summary.averageHeartRate = heartRate.average();
  summary.maxHeartRate = heartRate.maximum();
  summary.averageCadence = cadence.average();
  summary.averagePower = power.average();
  summary.maxPower = power.maximum();
  summary.averageTemperature = temperature.average();
  return summary;
}
