// The program's one geometry of the Earth: the sphere every distance is
// measured on, the degree that heights are drawn in, angle conversions,
// and the two rules every picture of a track shares: the height it stands
// on and the box its view is fitted to.
//
// The track rules are templates over any track that offers
// getWayPointCount() and getWayPoint(i), whose points offer getLatitude(),
// getLongitude(), hasElevation() and getElevation(): the support library
// sits below the track library and cannot name its classes.
#pragma once

#include <algorithm>
#include <cmath>

namespace geodesy {

constexpr double kPi = 3.141592653589793;

// The sphere (radius in metres) behind every distance the program shows:
// the panel, the summary, the cursor's A-B distance, the graph's speed.
constexpr double kEarthRadius = 6371000.0;
constexpr double kEarthDiameter = 2 * kEarthRadius;
// A degree of latitude on that sphere, 111 194.93 m: the unit in which the
// tilted view raises heights beside degrees, and the scale of local planes.
constexpr double kMetresPerDegree = kEarthRadius * kPi / 180;

constexpr double radians(double degrees) { return degrees * (kPi / 180); }
constexpr double degrees(double radians) { return radians * (180 / kPi); }

// A position prepared for many distances: latitude and longitude in radians
// and the cosine of the latitude.
struct SpherePoint {
  double lat = 0, lon = 0, cosLat = 1;
};

inline SpherePoint spherePoint(double latitudeDegrees, double longitudeDegrees) {
  const double lat = radians(latitudeDegrees);
  return {lat, radians(longitudeDegrees), std::cos(lat)};
}

namespace detail {
// sin x for |x| < 1e-3: the Taylor series to x^5 is exact to the last bit
// (multiplications only: a division would stall every distance).
inline double smallSin(double x) {
  const double x2 = x * x;
  return x * (1 - x2 * (1.0 / 6) * (1 - x2 * (1.0 / 20)));
}
// asin y for 0 <= y < 1e-3, likewise.
inline double smallAsin(double y) {
  const double y2 = y * y;
  return y * (1 + y2 * (1.0 / 6 + y2 * (3.0 / 40)));
}
}  // namespace detail

// The haversine of half the central angle between two positions squared:
// the distance is kEarthDiameter * asin(sqrt(h)).
inline double sphereHaversine(const SpherePoint& a, const SpherePoint& b) {
  using detail::smallSin;
  const double halfLat = (b.lat - a.lat) / 2, halfLon = (b.lon - a.lon) / 2;
  const bool small = std::fabs(halfLat) < 1e-3 && std::fabs(halfLon) < 1e-3;
  const double s1 = small ? smallSin(halfLat) : std::sin(halfLat);
  const double s2 = small ? smallSin(halfLon) : std::sin(halfLon);
  return std::clamp(s1 * s1 + a.cosLat * b.cosLat * s2 * s2, 0.0, 1.0);
}

// Whether two positions lie at least `metres` apart: the distance compared
// without its root and arc sine.
inline bool sphereAtLeast(const SpherePoint& a, const SpherePoint& b, double metres) {
  const double angle = metres / kEarthDiameter;
  if (angle <= 0) return true;
  if (angle >= kPi / 2) return false;  // farther than half way round
  const double s = angle < 1e-3 ? detail::smallSin(angle) : std::sin(angle);
  return sphereHaversine(a, b) >= s * s;
}

// Metres between two positions (haversine); heights are not used. Steps
// between neighbouring points are short: they take the series instead of
// the library's sine and arc sine, which halves the time of a track's
// analysis.
inline double sphereMetres(const SpherePoint& a, const SpherePoint& b) {
  const double root = std::sqrt(sphereHaversine(a, b));
  return kEarthDiameter * (root < 1e-3 ? detail::smallAsin(root) : std::asin(root));
}

// The same for positions in degrees.
inline double distanceMetres(double latitude1, double longitude1, double latitude2,
                             double longitude2) {
  return sphereMetres(spherePoint(latitude1, longitude1), spherePoint(latitude2, longitude2));
}

// The height a track stands on: that of its first point with a height, 0
// when no point has one. Points drawn without their own height stand on
// it, the height curtain reaches down to it and the map lies at it, in
// every drawing of the track alike.
template <typename Track>
double baseElevation(const Track& track) {
  const long n = track.getWayPointCount();
  for (long i = 0; i < n; ++i) {
    const auto* point = track.getWayPoint(i);
    if (point->hasElevation()) return point->getElevation();
  }
  return 0;
}

// The box (degrees) a track's view is fitted to.
struct ViewBox {
  double minLatitude = 0, maxLatitude = 0;
  double minLongitude = 0, maxLongitude = 0;
};

// The box of a track's positions: from point 0, the others folded in with
// min and max (so a later position that is not a number is passed over);
// all 0 for a track without points.
template <typename Track>
ViewBox viewBox(const Track& track) {
  ViewBox box;
  const long n = track.getWayPointCount();
  if (n < 1) return box;
  const auto* first = track.getWayPoint(0);
  box.minLatitude = box.maxLatitude = first->getLatitude();
  box.minLongitude = box.maxLongitude = first->getLongitude();
  for (long i = 1; i < n; ++i) {
    const auto* point = track.getWayPoint(i);
    box.minLatitude = std::min(box.minLatitude, point->getLatitude());
    box.maxLatitude = std::max(box.maxLatitude, point->getLatitude());
    box.minLongitude = std::min(box.minLongitude, point->getLongitude());
    box.maxLongitude = std::max(box.maxLongitude, point->getLongitude());
  }
  return box;
}

}  // namespace geodesy
