/*
 * Builds the corridor that replaces a too-large map box: the track's usable positions are thinned
 * to a short line, and a radius around that line is chosen so that every original position keeps
 * the half width of map on each side. trackPositions gathers the positions, thinLine runs an
 * iterative Douglas-Peucker pass on one flat plane, and trackCorridor widens the tolerance until
 * few enough points remain. It then measures the real deviation, sets the radius, estimates the
 * area, and corridorFilterText writes line and radius as an Overpass "around" filter.
 */
#include "MapCorridor.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>
#include <utility>

#include "Geodesy.h"
#include "Track.h"
#include "WayPoint.h"

namespace {

using geodesy::kMetresPerDegree;
using geodesy::kPi;

// A plane true to scale around the latitude it is made for.
struct LocalPlane {
  double lonScale;  // metres per degree of longitude
  // Longitude degrees shrink with cos(latitude): at 60° one degree of longitude spans half the
  // metres of a degree of latitude.
  explicit LocalPlane(double lat) : lonScale(kMetresPerDegree * std::cos(geodesy::radians(lat))) {}
  double x(const GeoPoint& p) const { return p.lon * lonScale; }
  double y(const GeoPoint& p) const { return p.lat * kMetresPerDegree; }
};

double segmentDistance(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax;
  const double dy = by - ay;
  const double lengthSquared = dx * dx + dy * dy;
  double t = 0;
  // t is where P projects onto AB, as a share of its length, clamped to 0..1 so the nearest point
  // stays on the segment; a zero-length segment keeps t at 0, giving the distance to A. Example:
  // A=(0,0), B=(10,0), P=(15,3) gives t=1.5, clamped to 1, so the distance is hypot(5,3)≈5.83.
  if (lengthSquared > 0) t = std::clamp(((px - ax) * dx + (py - ay) * dy) / lengthSquared, 0.0, 1.0);
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

double segmentLengthMetres(const GeoPoint& a, const GeoPoint& b) {
  const LocalPlane plane((a.lat + b.lat) / 2);
  return std::hypot(plane.x(b) - plane.x(a), plane.y(b) - plane.y(a));
}

}  // namespace

std::vector<GeoPoint> trackPositions(const Track* track) {
  std::vector<GeoPoint> positions;
  if (track == nullptr) return positions;
  // A negative count is clamped to 0 before the cast, so it cannot become a huge size_t.
  positions.reserve(static_cast<size_t>(std::max(0L, track->getWayPointCount())));
  for (long i = 0; i < track->getWayPointCount(); ++i) {
    const WayPoint* point = track->getWayPoint(i);
    if (point == nullptr) continue;
    const GeoPoint position{point->getLatitude(), point->getLongitude()};
    // Null waypoints and NaN or infinite coordinates are skipped, so indices into the result need
    // not match waypoint indices.
    if (std::isfinite(position.lat) && std::isfinite(position.lon)) positions.push_back(position);
  }
  return positions;
}

double distanceToSegmentMetres(const GeoPoint& point, const GeoPoint& a, const GeoPoint& b) {
  const LocalPlane plane(point.lat);
  return segmentDistance(plane.x(point), plane.y(point), plane.x(a), plane.y(a), plane.x(b),
                         plane.y(b));
}

std::vector<size_t> thinLine(const std::vector<GeoPoint>& line, double toleranceMetres) {
  // With two points or fewer there is nothing to thin; this also keeps keep.front() below from
  // touching an empty vector.
  if (line.size() <= 2) {
    std::vector<size_t> all(line.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = i;
    return all;
  }
  // One plane for the whole line, at its middle latitude: the thinning only
  // needs distances of the order of the tolerance to be about right; the
  // corridor's radius is measured exactly afterwards.
  double south = line[0].lat, north = line[0].lat;
  for (const GeoPoint& p : line) {
    south = std::min(south, p.lat);
    north = std::max(north, p.lat);
  }
  const LocalPlane plane((south + north) / 2);
  std::vector<double> xs(line.size()), ys(line.size());
  for (size_t i = 0; i < line.size(); ++i) {
    xs[i] = plane.x(line[i]);
    ys[i] = plane.y(line[i]);
  }
  std::vector<char> keep(line.size(), 0);
  keep.front() = keep.back() = 1;
  // A stack of index ranges whose ends are already kept; each range is split at its interior point
  // farthest from the chord.
  std::vector<std::pair<size_t, size_t>> pending{{0, line.size() - 1}};
  while (!pending.empty()) {
    const auto [first, last] = pending.back();
    pending.pop_back();
    // Starting below zero means a range with no interior points never passes the tolerance test
    // and is not split again.
    double farthest = -1;
    size_t farthestIndex = first;
    for (size_t i = first + 1; i < last; ++i) {
      const double d = segmentDistance(xs[i], ys[i], xs[first], ys[first], xs[last], ys[last]);
      if (d > farthest) {
        farthest = d;
        farthestIndex = i;
      }
    }
    // A point exactly at the tolerance is dropped; the split point lies strictly inside the range,
    // so ranges shrink and the loop ends.
    if (farthest > toleranceMetres) {
      keep[farthestIndex] = 1;
      pending.emplace_back(first, farthestIndex);
      pending.emplace_back(farthestIndex, last);
    }
  }
  std::vector<size_t> kept;
  for (size_t i = 0; i < line.size(); ++i) {
    if (keep[i]) kept.push_back(i);
  }
  return kept;
}

MapCorridor trackCorridor(const Track* track) {
  MapCorridor corridor;
  const std::vector<GeoPoint> positions = trackPositions(track);
  if (positions.empty()) return corridor;

  double tolerance = kCorridorToleranceMetres;
  std::vector<size_t> kept = thinLine(positions, tolerance);
  // The tolerance grows 50, 75, 112.5, … and each round thins the full positions again; a large
  // enough tolerance leaves only the two end points.
  while (kept.size() > kMaxCorridorPoints) {
    tolerance *= 1.5;
    kept = thinLine(positions, tolerance);
  }

  // How far the track really strays from the thinned line: each point
  // against the segment that replaced it.
  double deviation = 0;
  // This uses a plane at each point's own latitude, not the shared one used for thinning, so the
  // deviation may exceed the tolerance slightly.
  for (size_t k = 0; k + 1 < kept.size(); ++k) {
    const GeoPoint& a = positions[kept[k]];
    const GeoPoint& b = positions[kept[k + 1]];
    for (size_t i = kept[k] + 1; i < kept[k + 1]; ++i) {
      deviation = std::max(deviation, distanceToSegmentMetres(positions[i], a, b));
    }
  }
  // Example: a deviation of 42.3 m gives a radius of 500 + 43 = 543 m.
  corridor.radiusMetres = kCorridorHalfWidthMetres + std::ceil(deviation);

  corridor.line.reserve(kept.size());
  for (size_t index : kept) corridor.line.push_back(positions[index]);

  // Square metres to square degrees at each segment's latitude.
  const double r = corridor.radiusMetres;
  double area = 0;
  for (size_t k = 0; k + 1 < corridor.line.size(); ++k) {
    const GeoPoint& a = corridor.line[k];
    const GeoPoint& b = corridor.line[k + 1];
    const double lat = (a.lat + b.lat) / 2;
    const double squareMetresPerSquareDegree =
        kMetresPerDegree * kMetresPerDegree * std::max(1e-6, std::cos(geodesy::radians(lat)));
    // Each segment adds a rectangle of its length times the full width 2r; the cosine is floored
    // at 1e-6 so a segment at a pole does not divide by zero.
    area += segmentLengthMetres(a, b) * 2 * r / squareMetresPerSquareDegree;
  }
  const double endLat = corridor.line.front().lat;
  // The round caps at both ends together make one circle of area πr², scaled at the first point's
  // latitude.
  area += kPi * r * r /
          (kMetresPerDegree * kMetresPerDegree *
           std::max(1e-6, std::cos(geodesy::radians(endLat))));
  corridor.areaSquareDegrees = area;
  return corridor;
}

std::string corridorFilterText(const MapCorridor& corridor) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  // The radius is rounded up to whole metres, e.g. 542.1 becomes 543; the classic locale keeps '.'
  // as the decimal separator.
  text << "around:" << static_cast<long>(std::ceil(corridor.radiusMetres)) << std::fixed
       << std::setprecision(6);
  for (const GeoPoint& p : corridor.line) text << ',' << p.lat << ',' << p.lon;
  return text.str();
}
