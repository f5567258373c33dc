// Distances between track points on a sphere of 12 742 km diameter
// (haversine): the one formula behind every distance the program shows.
#pragma once

#include <algorithm>
#include <cmath>

// A position prepared for many distances: latitude and longitude in radians
// and the cosine of the latitude.
struct SpherePoint {
  double lat = 0, lon = 0, cosLat = 1;
};

inline SpherePoint spherePoint(double latitudeDegrees, double longitudeDegrees) {
  constexpr double kDegree = 3.141592653589793 / 180;
  const double lat = latitudeDegrees * kDegree;
  return {lat, longitudeDegrees * kDegree, std::cos(lat)};
}

namespace spheredistance {
constexpr double kEarthDiameter = 12742000.0;  // metres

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
}  // namespace spheredistance

// The haversine of half the central angle between two positions squared:
// the distance is kEarthDiameter * asin(sqrt(h)).
inline double sphereHaversine(const SpherePoint& a, const SpherePoint& b) {
  using namespace spheredistance;
  const double halfLat = (b.lat - a.lat) / 2, halfLon = (b.lon - a.lon) / 2;
  const bool small = std::fabs(halfLat) < 1e-3 && std::fabs(halfLon) < 1e-3;
  const double s1 = small ? smallSin(halfLat) : std::sin(halfLat);
  const double s2 = small ? smallSin(halfLon) : std::sin(halfLon);
  return std::clamp(s1 * s1 + a.cosLat * b.cosLat * s2 * s2, 0.0, 1.0);
}

// Whether two positions lie at least `metres` apart: the distance compared
// without its root and arc sine.
inline bool sphereAtLeast(const SpherePoint& a, const SpherePoint& b, double metres) {
  using namespace spheredistance;
  const double angle = metres / kEarthDiameter;
  if (angle <= 0) return true;
  if (angle >= 1.5707963267948966) return false;  // farther than half way round
  const double s = angle < 1e-3 ? smallSin(angle) : std::sin(angle);
  return sphereHaversine(a, b) >= s * s;
}

// Metres between two positions; heights are not used. Steps between
// neighbouring points are short: they take the series instead of the
// library's sine and arc sine, which halves the time of a track's analysis.
inline double sphereMetres(const SpherePoint& a, const SpherePoint& b) {
  using namespace spheredistance;
  const double root = std::sqrt(sphereHaversine(a, b));
  return kEarthDiameter * (root < 1e-3 ? smallAsin(root) : std::asin(root));
}
