// The analyses of a track or of a section of it: times, moving time, distance,
// climbing, speeds and the sensor averages. One pass of this code serves the
// statistics panel and the command-line summary alike.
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
  // auto-pause gap between two points close together).
  std::optional<double> movingSeconds;
  double distanceMetres = 0;
  // Climbing and descending in metres, from the smoothed heights with a
  // hysteresis of kClimbThreshold; empty when no point has a height.
  std::optional<double> ascentMetres, descentMetres;
  std::optional<double> minElevation, maxElevation;
  // km/h: distance over duration, moving distance over moving time, and the
  // fastest kTopSpeedWindow seconds with glitches left out.
  std::optional<double> averageSpeed, movingSpeed, maxSpeed;
  // Averages and maxima over the points that carry the value.
  std::optional<double> averageHeartRate, maxHeartRate;
  std::optional<double> averageCadence;
  std::optional<double> averagePower, maxPower;
  std::optional<double> averageTemperature;
};

namespace tracksummary {
// Heights are first averaged with this many neighbours on either side, as
// far as they lie within kSmoothingMetres along the track (the sparse points
// of a planned route keep their own heights).
constexpr long kSmoothingPoints = 2;
constexpr double kSmoothingMetres = 30.0;
// A climb or descent counts once the height has turned by this much.
constexpr double kClimbThreshold = 5.0;
// A step counts as standing still when the straight-line progress over the
// seconds around it (this many before and after) is slower than kStopSpeed.
constexpr double kStopWindowSeconds = 15.0;
constexpr double kStopSpeed = 1.0;  // km/h
// The top speed is the fastest stretch of at least this many seconds ...
constexpr double kTopSpeedWindow = 5.0;
// ... after leaving out steps faster than kGlitchFactor times the median of
// their two neighbours on either side plus kGlitchMargin km/h.
constexpr double kGlitchFactor = 2.0;
constexpr double kGlitchMargin = 20.0;
}  // namespace tracksummary

// The analyses of the points `begin` to `end` (both included; end < 0 means
// the last point) of the track. A range outside the track is clipped; an
// empty one gives a summary of no points.
TrackSummary summarizeTrack(const Track& track, long begin = 0, long end = -1);
