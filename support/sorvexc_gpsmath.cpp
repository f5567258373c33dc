#include "sorvexc_gpsmath.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
constexpr double kSemiMinorAxis = 6356752.3142;        // WGS84 b, metres
constexpr double kOneMinusFlattening = 0.9966471893352525;
constexpr double kSecondEccentricityNumerator = 272331606681.9453;  // a² - b²
constexpr double kSemiMinorSquared = 40408299984087.055;            // b²
constexpr double kHaversineRadiusKm = 6371.64;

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

double sxDeg2Rad(double degrees) { return degrees * 0.017453292519943295; }
double sxRad2Deg(double radians) { return radians * 57.29577951308232; }

double sxPower(int n, double x) {
  double result = 1;
  for (int i = 0; i < n; ++i) result *= x;
  return result;
}

double sxCalcDistance4(double lat1, double lon1, double lat2, double lon2) {
  const double L = sxDeg2Rad(lon2 - lon1);
  const double U1 = std::atan(kOneMinusFlattening * std::tan(sxDeg2Rad(lat1)));
  const double U2 = std::atan(kOneMinusFlattening * std::tan(sxDeg2Rad(lat2)));
  const double sinU1 = std::sin(U1), cosU1 = std::cos(U1);
  const double sinU2 = std::sin(U2), cosU2 = std::cos(U2);
  const double sinL = std::sin(L), cosL = std::cos(L);

  const double a = cosU2 * sinL;
  const double b = cosU1 * sinU2 - sinU1 * cosU2 * cosL;
  const double sinSigma = std::sqrt(a * a + b * b);
  if (sinSigma == 0) return 0;
  const double cosSigma = sinU1 * sinU2 + cosU1 * cosU2 * cosL;
  const double sigma = std::atan2(sinSigma, cosSigma);
  const double sinAlpha = cosU1 * cosU2 * sinL / sinSigma;
  const double cosSqAlpha = 1 - sinAlpha * sinAlpha;
  double cos2SigmaM = cosSigma - 2 * sinU1 * sinU2 / cosSqAlpha;
  if (std::isnan(cos2SigmaM)) cos2SigmaM = 0;  // a line along the equator

  const double uSq = cosSqAlpha * kSecondEccentricityNumerator / kSemiMinorSquared;
  const double A = 1 + uSq / 16384 * (4096 + uSq * (-768 + uSq * (320 - 175 * uSq)));
  const double B = uSq / 1024 * (256 + uSq * (-128 + uSq * (74 - 47 * uSq)));
  const double deltaSigma =
      B * sinSigma *
      (cos2SigmaM + B / 4 *
                        (cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM) -
                         B / 6 * cos2SigmaM * (-3 + 4 * sinSigma * sinSigma) *
                             (-3 + 4 * cos2SigmaM * cos2SigmaM)));
  return kSemiMinorAxis * A * (sigma - deltaSigma);
}

double sxCalcDistance3(double lat1, double lon1, double lat2, double lon2) {
  const double phi1 = sxDeg2Rad(lat1), phi2 = sxDeg2Rad(lat2);
  const double dPhi = phi2 - phi1;
  const double dLambda = sxDeg2Rad(lon2 - lon1);
  const double s1 = std::sin(dPhi / 2), s2 = std::sin(dLambda / 2);
  const double h = s1 * s1 + std::cos(phi1) * std::cos(phi2) * s2 * s2;
  double x = std::sqrt(h);
  if (x > 1) x = 1;
  return 2 * std::asin(x) * kHaversineRadiusKm;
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
