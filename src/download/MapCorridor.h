// The strip of land along a long track, for a map download that would be
// far too large as one box: the track is thinned to a few hundred points
// that keep its shape, and the map server is asked for the ways within a
// fixed distance of that line (Overpass's "around" filter).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class Track;

// Half the corridor's width: the map reaches this far on each side.
inline constexpr double kCorridorHalfWidthMetres = 500;
// How far the thinned line may stray from the track at first.
inline constexpr double kCorridorToleranceMetres = 50;
// The thinned line has at most this many points; a track too winding for
// that is thinned with a larger tolerance (and a wider corridor).
inline constexpr size_t kMaxCorridorPoints = 400;
// Largest corridor, in square degrees, that is downloaded.
inline constexpr double kMaxCorridorArea = 0.1;

struct GeoPoint {
  double lat = 0;
  double lon = 0;
};

struct MapCorridor {
  std::vector<GeoPoint> line;  // the thinned track
  // Distance from the line that the map covers: the half width plus the
  // farthest any track point lies from the thinned line, so that the whole
  // track keeps at least the half width of map on each side.
  double radiusMetres = 0;
  // The corridor's area in square degrees (segments times width plus the
  // round ends; overlaps counted twice, so never too small).
  double areaSquareDegrees = 0;
};

// The track's positions in order; positions that are not numbers are left
// out.
std::vector<GeoPoint> trackPositions(const Track* track);

// The indices of the points kept when `line` is thinned so that no point
// lies farther than `toleranceMetres` from the thinned line (Douglas and
// Peucker, without recursion). The first and last point are always kept.
std::vector<size_t> thinLine(const std::vector<GeoPoint>& line, double toleranceMetres);

// Distance in metres from `point` to the segment a-b, on a plane that is
// true to scale around `point` (good for the few hundred metres it is
// used for).
double distanceToSegmentMetres(const GeoPoint& point, const GeoPoint& a, const GeoPoint& b);

// The corridor along the track; an empty line without positions.
MapCorridor trackCorridor(const Track* track);

// The Overpass filter of the corridor: "around:RADIUS,lat,lon,lat,lon,..."
// (radius in whole metres, rounded up; positions with six decimals,
// independent of the locale).
std::string corridorFilterText(const MapCorridor& corridor);
