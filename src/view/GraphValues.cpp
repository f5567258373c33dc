#include "GraphValues.h"

#include <cstdio>

#include "Track.h"
#include "WayPoint.h"

namespace {

bool hasSensor(const WayPoint& point, StatisticMode mode) {
  return mode == StatisticMode::HeartRate ? point.hasHeartRate() : point.hasCadence();
}

double sensor(const WayPoint& point, StatisticMode mode) {
  return mode == StatisticMode::HeartRate ? point.getHeartRate() : point.getCadence();
}

}  // namespace

void fillGraphValues(const Track& track, StatisticMode mode, std::vector<double>& values) {
  const long n = track.getWayPointCount();
  values.resize(n);
  switch (mode) {
    case StatisticMode::Speed:
      for (long i = 0; i < n; ++i) values[i] = TrackRenderer::speedAt(track, i);
      return;
    case StatisticMode::HeartRate:
    case StatisticMode::Cadence: {
      double last = 0;
      for (long i = 0; i < n; ++i) {
        const WayPoint& point = *track.getWayPoint(i);
        if (hasSensor(point, mode)) {
          last = sensor(point, mode);
          break;
        }
      }
      for (long i = 0; i < n; ++i) {
        const WayPoint& point = *track.getWayPoint(i);
        if (hasSensor(point, mode)) last = sensor(point, mode);
        values[i] = last;
      }
      return;
    }
    case StatisticMode::Height:
    case StatisticMode::HeightAndSpeed:
      for (long i = 0; i < n; ++i) values[i] = track.getWayPoint(i)->getElevation();
      return;
  }
}

std::string formatGraphValue(double value, StatisticMode mode) {
  char text[64];
  switch (mode) {
    case StatisticMode::Speed: snprintf(text, sizeof text, "%.1f km/h", value); break;
    case StatisticMode::HeartRate: snprintf(text, sizeof text, "%.0f bpm", value); break;
    case StatisticMode::Cadence: snprintf(text, sizeof text, "%.0f rpm", value); break;
    case StatisticMode::Height:
    case StatisticMode::HeightAndSpeed: snprintf(text, sizeof text, "%.0f m", value); break;
  }
  return text;
}

bool trackOffersGraph(const Track& track, StatisticMode mode) {
  if (mode != StatisticMode::HeartRate && mode != StatisticMode::Cadence) return true;
  for (long i = 0; i < track.getWayPointCount(); ++i) {
    if (hasSensor(*track.getWayPoint(i), mode)) return true;
  }
  return false;
}
