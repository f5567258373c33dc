#include "sorvexc_gpsmath.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Geodesy.h"

namespace {
constexpr double kSemiMinorAxis = 6356752.3142;        // WGS84 b, metres
constexpr double kOneMinusFlattening = 0.9966471893352525;
constexpr double kSecondEccentricityNumerator = 272331606681.9453;  // a² - b²
constexpr double kSemiMinorSquared = 40408299984087.055;            // b²

struct DegreeParts {
  int letter;
  double magnitude;
};

DegreeParts splitSign(int positiveLetter, int negativeLetter, double value) {
  int letter = ' ';
  if (value > 0) letter = positiveLetter;
  if (value < 0) letter = negativeLetter;
  return {letter, std::fabs(value)};
}
}  // namespace

gps_node_t* sxNewGpsNode(long id, position_node_info_t* info, long second, double lat,
                         double lon, double height) {
  auto* node = static_cast<gps_node_t*>(malloc(sizeof(gps_node_t)));
  if (!node) return nullptr;
  node->id = id;
  node->lat = lat;
  node->lon = lon;
  node->height = height;
  node->second = second;
  node->info = info;
  return node;
}

double sxDeg2Rad(double degrees) { return geodesy::radians(degrees); }
double sxRad2Deg(double radians) { return geodesy::degrees(radians); }

double sxPower(int n, double x) {
  double result = 1;
  for (int i = 0; i < n; ++i) result *= x;
  return result;
}

namespace {

using geodesy::kPi;
constexpr double kFlattening = 1 - kOneMinusFlattening;

// The reduced latitude (on the auxiliary sphere) of a geographic latitude.
double reducedLatitude(double latitudeDegrees) {
  return std::atan(kOneMinusFlattening * std::tan(sxDeg2Rad(latitudeDegrees)));
}

// cos 2σm, the cosine of twice the arc from the equator crossing to the
// line's middle. Along the equator cos²α is 0 and the term is 0; elsewhere
// rounding may push the quotient outside the range of a cosine.
double cosTwoSigmaM(double cosSigma, double sinU1, double sinU2, double cosSqAlpha) {
  if (cosSqAlpha == 0) return 0;
  return std::clamp(cosSigma - 2 * sinU1 * sinU2 / cosSqAlpha, -1.0, 1.0);
}

// Difference between the longitude on the ellipsoid and that on the
// auxiliary sphere over an arc sigma (Vincenty's series).
double longitudeCorrection(double sinAlpha, double cosSqAlpha, double sigma, double sinSigma,
                           double cosSigma, double cos2SigmaM) {
  const double C = kFlattening / 16 * cosSqAlpha * (4 + kFlattening * (4 - 3 * cosSqAlpha));
  return (1 - C) * kFlattening * sinAlpha *
         (sigma + C * sinSigma * (cos2SigmaM + C * cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM)));
}

// Length on the ellipsoid of an arc sigma of the auxiliary sphere.
double arcLength(double cosSqAlpha, double sigma, double sinSigma, double cosSigma,
                 double cos2SigmaM) {
  const double uSq = cosSqAlpha * kSecondEccentricityNumerator / kSemiMinorSquared;
  const double A = 1 + uSq / 16384 * (4096 + uSq * (-768 + uSq * (320 - 175 * uSq)));
  const double B = uSq / 1024 * (256 + uSq * (-128 + uSq * (74 - 47 * uSq)));
  const double c2 = cos2SigmaM * cos2SigmaM;
  const double deltaSigma =
      B * sinSigma *
      (cos2SigmaM + B / 4 *
                        (cosSigma * (-1 + 2 * c2) -
                         B / 6 * cos2SigmaM * (-3 + 4 * sinSigma * sinSigma) * (-3 + 4 * c2)));
  return kSemiMinorAxis * A * (sigma - deltaSigma);
}

// Vincenty's iteration on lambda. False when it does not settle, which
// happens only for nearly antipodal points.
bool vincentyInverse(double U1, double U2, double L, double& metres) {
  const double sinU1 = std::sin(U1), cosU1 = std::cos(U1);
  const double sinU2 = std::sin(U2), cosU2 = std::cos(U2);
  double lambda = L;
  for (int iteration = 0; iteration < 200; ++iteration) {
    const double sinLambda = std::sin(lambda), cosLambda = std::cos(lambda);
    const double a = cosU2 * sinLambda;
    const double b = cosU1 * sinU2 - sinU1 * cosU2 * cosLambda;
    const double sinSigma = std::sqrt(a * a + b * b);
    const double cosSigma = sinU1 * sinU2 + cosU1 * cosU2 * cosLambda;
    if (sinSigma == 0) {
      if (cosSigma > 0) {
        metres = 0;  // the same point
        return true;
      }
      return false;  // antipodes: no direction to go by
    }
    const double sigma = std::atan2(sinSigma, cosSigma);
    const double sinAlpha = cosU1 * cosU2 * sinLambda / sinSigma;
    const double cosSqAlpha = 1 - sinAlpha * sinAlpha;
    const double cos2SigmaM = cosTwoSigmaM(cosSigma, sinU1, sinU2, cosSqAlpha);
    const double next =
        L + longitudeCorrection(sinAlpha, cosSqAlpha, sigma, sinSigma, cosSigma, cos2SigmaM);
    if (!std::isfinite(next) || std::fabs(next) > kPi) return false;
    if (std::fabs(next - lambda) < 1e-13) {
      metres = arcLength(cosSqAlpha, sigma, sinSigma, cosSigma, cos2SigmaM);
      return std::isfinite(metres);
    }
    lambda = next;
  }
  return false;
}

// The geodesic between nearly antipodal points, where Vincenty's iteration
// does not settle: the azimuth at the first point is found by bisection so
// that the line reaches the second point's latitude at its longitude. The
// points are first brought into the order in which that longitude grows
// with the azimuth from 0 to pi: the first point on the southern side and
// not nearer the equator than the second, the longitude difference in 0..pi.
double bisectedInverse(double lat1, double lat2, double L) {
  if (std::fabs(lat1) < std::fabs(lat2)) std::swap(lat1, lat2);
  if (lat1 > 0) {
    lat1 = -lat1;
    lat2 = -lat2;
  }
  const double target = std::fabs(L);
  const double U1 = reducedLatitude(lat1), U2 = reducedLatitude(lat2);
  // On the equator the sign of zero decides on which side of the first
  // point the arc starts: the southern one.
  const double sinU1 = std::copysign(std::sin(U1), -1.0), cosU1 = std::cos(U1);
  const double sinU2 = std::sin(U2), cosU2 = std::cos(U2);

  struct Line {
    double sinAlpha, cosSqAlpha, sigma, sinSigma, cosSigma, cos2SigmaM, longitude;
  };
  auto trace = [&](double azimuth) {
    Line line;
    line.sinAlpha = std::sin(azimuth) * cosU1;
    line.cosSqAlpha = 1 - line.sinAlpha * line.sinAlpha;
    const double sigma1 = std::atan2(sinU1, std::cos(azimuth) * cosU1);
    // Northward at the second point (cos α2 >= 0).
    const double sigma2 = std::atan2(
        sinU2, std::sqrt(std::max(0.0, cosU2 * cosU2 - line.sinAlpha * line.sinAlpha)));
    const double omega1 = std::atan2(line.sinAlpha * std::sin(sigma1), std::cos(sigma1));
    const double omega2 = std::atan2(line.sinAlpha * std::sin(sigma2), std::cos(sigma2));
    line.sigma = sigma2 - sigma1;
    line.sinSigma = std::sin(line.sigma);
    line.cosSigma = std::cos(line.sigma);
    line.cos2SigmaM = std::cos(sigma1 + sigma2);
    line.longitude = omega2 - omega1 - longitudeCorrection(line.sinAlpha, line.cosSqAlpha,
                                                           line.sigma, line.sinSigma,
                                                           line.cosSigma, line.cos2SigmaM);
    return line;
  };

  double low = 0, high = kPi;
  Line line = trace(kPi / 2);
  for (int step = 0; step < 200 && high - low > 1e-15; ++step) {
    const double middle = (low + high) / 2;
    line = trace(middle);
    if (line.longitude < target) {
      low = middle;
    } else {
      high = middle;
    }
  }
  return arcLength(line.cosSqAlpha, line.sigma, line.sinSigma, line.cosSigma, line.cos2SigmaM);
}

}  // namespace

double sxCalcDistance4(double lat1, double lon1, double lat2, double lon2) {
  if (!std::isfinite(lat1) || !std::isfinite(lon1) || !std::isfinite(lat2) ||
      !std::isfinite(lon2)) {
    return NAN;
  }
  // The longitude difference the short way round, in -pi..pi.
  double L = sxDeg2Rad(std::remainder(lon2 - lon1, 360.0));
  double metres = 0;
  if (vincentyInverse(reducedLatitude(lat1), reducedLatitude(lat2), L, metres)) return metres;
  return bisectedInverse(lat1, lat2, L);
}

double sxCalcDistance3(double lat1, double lon1, double lat2, double lon2) {
  return geodesy::distanceMetres(lat1, lon1, lat2, lon2) / 1000;
}

gps_node_t* sxCalcDistance(double dLat, double dLon) {
  return sxNewGpsNode(0, nullptr, 0, dLat * 111.3, dLon * 71.5, 0);
}

char* sxDecimal2DegreeString(int positiveLetter, int negativeLetter, char* buffer, int size,
                             double value) {
  const DegreeParts p = splitSign(positiveLetter, negativeLetter, value);
  snprintf(buffer, size, "%c%f\xC2\xB0", p.letter, p.magnitude);
  return buffer;
}

char* sxDecimal2DegreeMinuteString(int positiveLetter, int negativeLetter, char* buffer,
                                   int size, double value) {
  const DegreeParts p = splitSign(positiveLetter, negativeLetter, value);
  const double degrees = std::trunc(p.magnitude);
  snprintf(buffer, size, "%c%d\xC2\xB0%f'", p.letter, static_cast<int>(degrees),
           (p.magnitude - degrees) * 60);
  return buffer;
}

char* sxDecimal2DegreeMinuteSecondString(int positiveLetter, int negativeLetter, char* buffer,
                                         int size, double value) {
  const DegreeParts p = splitSign(positiveLetter, negativeLetter, value);
  const double degrees = std::trunc(p.magnitude);
  const double minutesFull = (p.magnitude - degrees) * 60;
  const double minutes = std::trunc(minutesFull);
  snprintf(buffer, size, "%c%d\xC2\xB0%d'%f\"", p.letter, static_cast<int>(degrees),
           static_cast<int>(minutes), (minutesFull - minutes) * 60);
  return buffer;
}

char* sxLatitude2DegreeString(char* buffer, int size, double value) {
  return sxDecimal2DegreeString('N', 'S', buffer, size, value);
}
char* sxLatitude2DegreeMinuteString(char* buffer, int size, double value) {
  return sxDecimal2DegreeMinuteString('N', 'S', buffer, size, value);
}
char* sxLatitude2DegreeMinuteSecondString(char* buffer, int size, double value) {
  return sxDecimal2DegreeMinuteSecondString('N', 'S', buffer, size, value);
}
char* sxLongitude2DegreeString(char* buffer, int size, double value) {
  return sxDecimal2DegreeString('E', 'W', buffer, size, value);
}
char* sxLongitude2DegreeMinuteString(char* buffer, int size, double value) {
  return sxDecimal2DegreeMinuteString('E', 'W', buffer, size, value);
}
char* sxLongitude2DegreeMinuteSecondString(char* buffer, int size, double value) {
  return sxDecimal2DegreeMinuteSecondString('E', 'W', buffer, size, value);
}

double sxDegreeMinuteSecond2Decimal(const char* text) {
  if (!text) return 0;
  const bool negative = std::strpbrk(text, "-wWsS") != nullptr;
  double parts[3] = {0, 0, 0};
  int count = 0;
  const char* cursor = text;
  while (count < 3) {
    const char* start = std::strpbrk(cursor, "0123456789,.");
    if (!start) break;
    char* end = nullptr;
    const double value = std::strtod(start, &end);
    // A separator strtod cannot read ("," in a locale with a decimal point,
    // or a lone ".") makes no progress: the scan ends there.
    if (end == start) break;
    parts[count++] = value;
    cursor = end;
  }
  const double result = parts[0] + parts[1] / 60 + parts[2] / 3600;
  return negative ? -result : result;
}
