// Distances, analyses and value texts of a track: what the statistics panel
// and the cursor's status line show.
#pragma once

#include <string>
#include <vector>

class Gpx;
class Track;
class WayPoint;

// Metres between two points on a sphere of 12 742 km diameter (haversine);
// heights are not used.
double pointDistance(const WayPoint* a, const WayPoint* b);
// Metres along the track from point `begin` to point `end`; 0 when end <= begin.
double trackDistance(const Track* track, int begin, int end);

// The speed in km/h from `previous` to `point`; NaN when either has no time
// or no time passes between them.
double stepSpeed(const WayPoint* previous, const WayPoint* point);

// "1:02:05" for 3725 seconds.
std::string formatDuration(long seconds);
// The clock time of an ISO 8601 time ("08:15:30" of 2012-05-01T08:15:30Z);
// any other text unchanged.
std::string formatClockTime(const std::string& timestamp);
// Fixed notation with `precision` decimals and a point, then the unit
// (" m", " km", " km/h"); a value that rounds to zero has no minus sign.
std::string formatDecimal(double value, int precision, const char* unit);

// What is not known stays unset: heights only from points that have one,
// speeds only from steps between two timed points with time passing, the
// duration only from two timed points.
struct TrackAnalysis {
  bool hasHeights = false;
  double minHeight = 0, maxHeight = 0;
  bool hasSpeeds = false;
  double minSpeed = 0, maxSpeed = 0;  // km/h over steps with time passing
  double distance = 0;                // metres, the whole track
  bool hasDuration = false;
  long seconds = 0;                   // from the first to the last timed point
  double timedDistance = 0;           // metres between those two points
};
// The analysis of a track with at least one way point.
TrackAnalysis analyzeTrack(const Track& track);

// One row of the statistics panel: its section, its id, the untranslated
// label and the value text. Sections have id 1, 2, 3 and an empty value.
struct InfoRow {
  int section;  // 0 for the section items themselves
  int id;
  const char* label;
  std::string value;
};
// The panel's rows for a track (null: no rows) of a document, with the
// markers (-1 when unset), in display order.
std::vector<InfoRow> buildInfoRows(const Gpx& gpx, const Track* track, int markA, int markB);
