// The analyses of a track or of a section of it: times, moving time, distance,
// climbing, speeds and the sensor averages, all in one pass over the points
// that keeps no copy of them. Every figure the program shows about a track
// comes from here: the statistics panel (the whole track and the section
// between the markers), the graph's read-outs, the status line and the
// command-line summary.
//
// Values that the track cannot give (no times, no heights, no heart rate...)
// are empty optionals; the panel shows them as "-", the summary as null.
//
// Times: only points with a time count for them (a point without one, or
// with a time that could not be read, is passed over). The start and end are
// the first and the last such point; the duration runs between them, and the
// average speed is the distance along the track between those two points
// over that duration, so that a stretch recorded before the first time or
// after the last one makes the average neither faster nor slower: while the
// clock runs forward the average is a mean of the steps' speeds and so no
// faster than the fastest stretch. Points in the same second add their
// ground to the next step in which time passes; a step back in time has no
// speed.
#pragma once

#include <optional>

class Track;

struct TrackSummary {
  long points = 0;
  // Seconds since the Unix epoch (UTC) of the first and last point with a time.
  std::optional<long> start, end;
  // Between the first and the last point with a time (how far apart they
  // lie, should the clock have run backwards); empty without two such points.
  std::optional<double> durationSeconds;
  // The duration without the pauses (standing still, or a device's
  // auto-pause gap between two points close together; MovingTime).
  std::optional<double> movingSeconds;
  // Metres along all the points, and in a straight line from the first
  // point to the last.
  double distanceMetres = 0;
  double directMetres = 0;
  // Climbing and descending in metres, from the smoothed heights with a
  // hysteresis (ClimbCounter); empty when no point has a height.
  std::optional<double> ascentMetres, descentMetres;
  std::optional<double> minElevation, maxElevation;
  // km/h: distance over duration (see above), moving distance over moving
  // time, and the fastest few seconds with glitches left out (TopSpeed).
  std::optional<double> averageSpeed, movingSpeed, maxSpeed;
  // km/h: the slowest step between two points with a time that are
  // consecutive among those with one, with time passing.
  std::optional<double> minSpeed;
  // Averages and maxima over the points that carry the value.
  std::optional<double> averageHeartRate, maxHeartRate;
  std::optional<double> averageCadence, maxCadence;
  std::optional<double> averagePower, maxPower;
  std::optional<double> averageTemperature;
};

// The analyses of the points `begin` to `end` (both included; end < 0 means
// the last point) of the track. A range outside the track is clipped; an
// empty one gives a summary of no points.
TrackSummary summarizeTrack(const Track& track, long begin = 0, long end = -1);
