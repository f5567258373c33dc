// Distances and value texts of a track: what the statistics panel, the
// command-line summary and the cursor's status line write.
#pragma once

#include <string>

class Track;
class WayPoint;

// Metres between two points on a sphere of 12 742 km diameter (haversine);
// heights are not used.
double pointDistance(const WayPoint* a, const WayPoint* b);
// Metres along the track from point `begin` to point `end`; 0 when end <= begin.
double trackDistance(const Track* track, int begin, int end);


// "1:02:05" for 3725 seconds.
std::string formatDuration(long seconds);
// The clock time of an ISO 8601 time ("08:15:30" of 2012-05-01T08:15:30Z);
// any other text unchanged.
std::string formatClockTime(const std::string& timestamp);
// Fixed notation with `precision` decimals and a point, then the unit
// (" m", " km", " km/h"); a value that rounds to zero has no minus sign.
std::string formatDecimal(double value, int precision, const char* unit);
