// The analyses of a track or of a section of it: times, moving time, distance,
// climbing, speeds and the sensor averages, all in one pass over the points
// that keeps no copy of them. This code serves the statistics panel and the
// command-line summary alike.
//
// Values that the track cannot give (no times, no heights, no heart rate...)
// are empty optionals; the panel shows them as "-", the summary as null.
#pragma once

#include <optional>

class Track;

struct TrackSummary {
  long points = 0;
  // Seconds since the Unix epoch (UTC) of the first and last point with a time.
  std::optional<long> start, end;
  // Between the first and the last point with a time; empty without two
  // such points.
  std::optional<double> durationSeconds;
  // The duration without the pauses (standing still, or a device's
  // auto-pause gap between two points close together; MovingTime).
  std::optional<double> movingSeconds;
  double distanceMetres = 0;
  // Climbing and descending in metres, from the smoothed heights with a
  // hysteresis (ClimbCounter); empty when no point has a height.
  std::optional<double> ascentMetres, descentMetres;
  std::optional<double> minElevation, maxElevation;
  // km/h: distance over duration, moving distance over moving time, and the
  // fastest few seconds with glitches left out (TopSpeed).
  std::optional<double> averageSpeed, movingSpeed, maxSpeed;
  // Averages and maxima over the points that carry the value.
  std::optional<double> averageHeartRate, maxHeartRate;
  std::optional<double> averageCadence;
  std::optional<double> averagePower, maxPower;
  std::optional<double> averageTemperature;
};

// The analyses of the points `begin` to `end` (both included; end < 0 means
// the last point) of the track. A range outside the track is clipped; an
// empty one gives a summary of no points.
TrackSummary summarizeTrack(const Track& track, long begin = 0, long end = -1);
