/*
 * Writes graph values with the unit of their mode, and tells whether a track has the sensor values
 * a heart-rate or cadence graph needs; every other mode is offered for any track.
 */
#include "GraphValues.h"

#include <cstdio>

#include "Track.h"
#include "WayPoint.h"

namespace {

bool hasSensor(const WayPoint& point, StatisticMode mode) {
  // Any mode other than HeartRate tests cadence; trackOffersGraph calls this only for the two
  // sensor modes.
  return mode == StatisticMode::HeartRate ? point.hasHeartRate() : point.hasCadence();
}

}  // namespace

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
  // Stops at the first point with the value, so only a track without any is scanned to its end.
  if (mode != StatisticMode::HeartRate && mode != StatisticMode::Cadence) return true;
  for (long i = 0; i < track.getWayPointCount(); ++i) {
    if (hasSensor(*track.getWayPoint(i), mode)) return true;
  }
  return false;
}
