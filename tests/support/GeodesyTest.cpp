/*
 * Tests the distance and angle helpers of the support library and of Geodesy.h. sxCalcDistance4 is
 * checked in both directions against fixed ellipsoid lengths to a millimetre, and for finite
 * output on thousands of steps near the equator. sxCalcDistance3, geodesy::distanceMetres and
 * geodesy::sphereAtLeast are compared with a long double haversine on a 6371 km sphere. The degree
 * formatters are checked on exact strings and on truncation, and the parser on hemisphere letters
 * and ill-formed text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>

#include "Geodesy.h"
#include "sorvexc_gpsmath.h"

struct GeodesicCase {
  const char* label;
  double lat1, lon1, lat2, lon2;
  double metres;
};

// gtest finds this overload through argument-dependent lookup and prints the label in place of the
// struct's raw bytes.
void PrintTo(const GeodesicCase& c, std::ostream* out) { *out << c.label; }

class EllipsoidalDistance : public ::testing::TestWithParam<GeodesicCase> {};

// Reference lengths from GeographicLib's GeodSolve (Debian geographiclib-tools):
//   echo "LAT1 LON1 LAT2 LON2" | GeodSolve -i -p 6
// the third number it prints, in metres on WGS84.
TEST_P(EllipsoidalDistance, MatchesAnIndependentGeodesicWithinAMillimetre) {
  const GeodesicCase& c = GetParam();
  // Computing both directions checks that the result is symmetric as well as close to the
  // reference.
  const double forward = sxCalcDistance4(c.lat1, c.lon1, c.lat2, c.lon2);
  const double backward = sxCalcDistance4(c.lat2, c.lon2, c.lat1, c.lon1);
  ASSERT_TRUE(std::isfinite(forward)) << c.label;
  EXPECT_NEAR(forward, c.metres, 1e-3) << c.label;
  EXPECT_NEAR(backward, c.metres, 1e-3) << c.label << ", the other way";
}

INSTANTIATE_TEST_SUITE_P(
    Geodesy, EllipsoidalDistance,
    ::testing::Values(
        // A step along the equator where cos²α is exactly 0.
        GeodesicCase{"a step beside the equator", 0.0000001, 10.0, 0.0000001, 10.001, 111.319491},
        GeodesicCase{"one degree along the equator", 0, 0, 0, 1, 111319.490793},
        GeodesicCase{"one degree along a meridian", 0, 0, 1, 0, 110574.388558},
        GeodesicCase{"Flinders Peak to Buninyong", -37.95103342, 144.42486789, -37.65282114,
                     143.92649554, 54972.270505},
        GeodesicCase{"antipodes on the equator", 0, 0, 0, 180, 20003931.458625},
        GeodesicCase{"nearly antipodal", 0, 0, 0.5, 179.7, 19944127.420750},
        GeodesicCase{"equator points whose geodesic crosses a pole", 0, 0, 0, 179.5,
                     19980861.908891},
        GeodesicCase{"antipodes off the equator", 45, 0, -45, 180, 20003931.458625},
        GeodesicCase{"nearly antipodal, other hemispheres", -33.9, 18.4, 34.1, -161.9,
                     19976210.225691},
        GeodesicCase{"pole to pole", 90, 0, -90, 0, 20003931.458625},
        GeodesicCase{"the north pole under two longitudes", 90, 10, 90, -170, 0},
        GeodesicCase{"across the pole", 89.9999, 0, 89.9999, 180, 22.338796},
        GeodesicCase{"across the date line", 0, 179.9995, 0, -179.9995, 111.319491},
        GeodesicCase{"a point with itself", 48.1, 11.5, 48.1, 11.5, 0}));

TEST(Geodesy, EllipsoidalDistanceIsFiniteForEveryStepNearTheEquator) {
  // Steps of about a kilometre at latitudes that round cos²α to 0 or just
  // above it: every length finite and near the equator's degree.
  for (int i = 0; i < 2000; ++i) {
    // Latitude runs from 0 to about 2e-6 degrees and longitude from -179 upwards in steps of 0.17.
    // Each step is 0.009 degree, about 1001.9 m on the equator.
    const double lat = 1e-9 * i;
    const double lon = -179.0 + 0.17 * i;
    const double metres = sxCalcDistance4(lat, lon, lat, lon + 0.009);
    ASSERT_TRUE(std::isfinite(metres)) << "latitude " << lat << " longitude " << lon;
    EXPECT_NEAR(metres, 0.009 * 111319.490793, 1e-3) << "latitude " << lat;
  }
  // Non-finite input must come back as NaN, not as a finite length.
  EXPECT_TRUE(std::isnan(sxCalcDistance4(NAN, 0, 0, 0)));
  EXPECT_TRUE(std::isnan(sxCalcDistance4(0, 0, 0, INFINITY)));
}

TEST(Geodesy, SphericalDistanceInKilometres) {
  EXPECT_EQ(sxCalcDistance3(10, 10, 10, 10), 0);
  // One degree on a 6371 km sphere is 6371 · π / 180, about 111.1949 km.
  EXPECT_NEAR(sxCalcDistance3(0, 0, 1, 0), 111.1949, 1e-3);
  // Antipodes: the haversine term is clamped to 1, half the circumference.
  EXPECT_NEAR(sxCalcDistance3(0, 0, 0, 180), 3.14159265 * 6371, 1e-3);
  // Both formulas agree within half a percent at mid latitudes.
  const double sphere = sxCalcDistance3(48.0, 11.0, 48.3, 11.6) * 1000;
  const double ellipsoid = sxCalcDistance4(48.0, 11.0, 48.3, 11.6);
  EXPECT_NEAR(sphere / ellipsoid, 1.0, 0.005);
}

TEST(Geodesy, FlatDegreeDifferencesAndAngles) {
  // The node is allocated by the call and owned by the caller, which releases it with free.
  gps_node_t* node = sxCalcDistance(2, -1);
  ASSERT_NE(node, nullptr);
  EXPECT_DOUBLE_EQ(node->lat, 222.6);
  EXPECT_DOUBLE_EQ(node->lon, -71.5);
  EXPECT_EQ(node->id, 0);
  EXPECT_EQ(node->info, nullptr);
  free(node);
  EXPECT_DOUBLE_EQ(sxDeg2Rad(180), M_PI);
  EXPECT_DOUBLE_EQ(sxRad2Deg(M_PI), 180);
  // The first argument is the exponent: 2.0 cubed is 8, and exponent 0 gives 1.
  EXPECT_EQ(sxPower(3, 2.0), 8.0);
  EXPECT_EQ(sxPower(0, 2.0), 1.0);
  EXPECT_EQ(sxPower(-2, 2.0), 1.0);
}

struct DegreeTextCase {
  const char* label;
  // Each formatter writes into the buffer, within the given size, and returns that buffer.
  char* (*format)(char*, int, double);
  double value;
  const char* expected;
};

void PrintTo(const DegreeTextCase& c, std::ostream* out) { *out << c.label << " " << c.value; }

class DegreeText : public ::testing::TestWithParam<DegreeTextCase> {};

TEST_P(DegreeText, Formats) {
  const DegreeTextCase& c = GetParam();
  char buffer[64];
  EXPECT_EQ(c.format(buffer, sizeof buffer, c.value), buffer);
  EXPECT_STREQ(buffer, c.expected) << c.label << " of " << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    Geodesy, DegreeText,
    ::testing::Values(
        DegreeTextCase{"latitude", sxLatitude2DegreeString, -12.5, "S12.500000\xC2\xB0"},
        DegreeTextCase{"latitude", sxLatitude2DegreeString, 0, " 0.000000\xC2\xB0"},
        DegreeTextCase{"latitude", sxLatitude2DegreeString, 48.25, "N48.250000\xC2\xB0"},
        DegreeTextCase{"longitude", sxLongitude2DegreeString, -0.5, "W0.500000\xC2\xB0"},
        DegreeTextCase{"longitude/minutes", sxLongitude2DegreeMinuteString, 8.25,
                       "E8\xC2\xB0" "15.000000'"},
        DegreeTextCase{"latitude/minutes", sxLatitude2DegreeMinuteString, -33.75,
                       "S33\xC2\xB0" "45.000000'"},
        DegreeTextCase{"latitude/seconds", sxLatitude2DegreeMinuteSecondString, 48.51,
                       "N48\xC2\xB0" "30'36.000000\""},
        DegreeTextCase{"longitude/seconds", sxLongitude2DegreeMinuteSecondString, -122.25,
                       "W122\xC2\xB0" "15'0.000000\""}),
    [](const ::testing::TestParamInfo<DegreeTextCase>& info) {
      // Indexed names are used because the labels repeat and contain slashes, which gtest does not
      // allow in test names.
      return "Case" + std::to_string(info.index);
    });

TEST(Geodesy, DegreeTextIsCutToTheBuffer) {
  // Six bytes hold five characters and the terminator, so the text is cut to "N48.2".
  char buffer[6];
  sxLatitude2DegreeString(buffer, sizeof buffer, 48.25);
  EXPECT_STREQ(buffer, "N48.2");
}

TEST(Geodesy, DegreeMinuteSecondTexts) {
  struct Case {
    const char* text;
    double expected;
  } cases[] = {
      {"N 48\xC2\xB0" "30'36\"", 48.51},
      {"W 48\xC2\xB0" "30'36\"", -48.51},
      {"48 30 36 12 99", 48.51},   // numbers beyond the third are ignored
      {"-12.5", -12.5},
      {"s 33 45", -33.75},
      {"E 8.25", 8.25},
      {"", 0},
      {"no digits here", 0},
      {"12,5", 12},                // the comma makes no progress: the scan ends
      {"7 .", 7},
  };
  // S and W make the value negative, in either case: "s 33 45" is -(33 + 45/60) = -33.75. Parsing
  // stops at the first character it cannot use.
  for (const Case& c : cases) {
    EXPECT_NEAR(sxDegreeMinuteSecond2Decimal(c.text), c.expected, 1e-9) << c.text;
  }
  EXPECT_EQ(sxDegreeMinuteSecond2Decimal(nullptr), 0);
}

// The one sphere of Geodesy.h: distances against the plain haversine in
// long double (the library's sine and arc sine, no series), at every scale
// from a metre to half way round, across the date line and over a pole.
namespace {

// Computed in long double as the independent reference. h is clamped to 1 so rounding just above 1
// near the antipodes cannot make asin return NaN.
double plainHaversine(double lat1, double lon1, double lat2, double lon2) {
  const long double degree = 3.14159265358979323846264338327950288L / 180;
  const long double phi1 = lat1 * degree, phi2 = lat2 * degree;
  const long double s1 = std::sin((phi2 - phi1) / 2);
  const long double s2 = std::sin((lon2 - lon1) * degree / 2);
  long double h = s1 * s1 + std::cos(phi1) * std::cos(phi2) * s2 * s2;
  if (h > 1) h = 1;
  return static_cast<double>(2 * 6371000.0L * std::asin(std::sqrt(h)));
}

struct SphereCase {
  const char* label;
  double lat1, lon1, lat2, lon2;
};

}  // namespace

TEST(Geodesy, SphereDistanceIsTheHaversineOnTheOneSphere) {
  const SphereCase cases[] = {
      {"no step", 47.1, 11.2, 47.1, 11.2},
      {"a metre north", 47.1, 11.2, 47.1 + 9e-6, 11.2},
      {"a GPS step north-east", 47.1, 11.2, 47.10003, 11.20004},
      {"a step of 11 km", 47.1, 11.2, 47.2, 11.2},
      {"just under the series' limit", 47.1, 11.2, 47.1 + 0.114, 11.2 + 0.114},
      {"just over it", 47.1, 11.2, 47.1 + 0.116, 11.2},
      {"a day's ride", 47.1, 11.2, 47.9, 12.6},
      {"across the date line", -16.8, 179.95, -16.7, -179.9},
      {"over the north pole", 89.9, 0, 89.9, 180},
      {"Munich to Sydney", 48.14, 11.58, -33.87, 151.21},
      {"antipodes", 0, 0, 0, 180},
  };
  for (const SphereCase& c : cases) {
    const double expected = plainHaversine(c.lat1, c.lon1, c.lat2, c.lon2);
    const double metres = geodesy::distanceMetres(c.lat1, c.lon1, c.lat2, c.lon2);
    // The absolute 1e-9 lets the zero-length case pass, where a purely relative tolerance would be
    // 0.
    EXPECT_NEAR(metres, expected, 1e-9 * expected + 1e-9) << c.label;
    EXPECT_NEAR(sxCalcDistance3(c.lat1, c.lon1, c.lat2, c.lon2) * 1000, expected,
                1e-9 * expected + 1e-9)
        << c.label << ": the support library's sphere is the same one";
    const geodesy::SpherePoint a = geodesy::spherePoint(c.lat1, c.lon1);
    const geodesy::SpherePoint b = geodesy::spherePoint(c.lat2, c.lon2);
    // sphereAtLeast must hold just below the reference length and fail just above it. The second
    // check is skipped at 1e7 m and beyond, which leaves out only the antipodes.
    EXPECT_TRUE(geodesy::sphereAtLeast(a, b, expected * (1 - 1e-9) - 1e-6)) << c.label;
    if (expected < 1e7) {
      EXPECT_FALSE(geodesy::sphereAtLeast(a, b, expected * (1 + 1e-9) + 1e-6)) << c.label;
    }
  }
}

TEST(Geodesy, TheDegreeOfHeightsIsADegreeOfTheSphere) {
  // The tilted view raises heights in degrees of latitude: a degree north
  // must be as long as the distance says, anywhere along a meridian.
  for (double lat : {-60.0, 0.0, 47.0, 88.0}) {
    // On a sphere every degree of latitude has the same length, 6371000 · π / 180 ≈ 111194.93 m.
    EXPECT_NEAR(geodesy::distanceMetres(lat, 11, lat + 1, 11), geodesy::kMetresPerDegree, 1e-6)
        << "latitude " << lat;
  }
  EXPECT_NEAR(geodesy::kMetresPerDegree, 111194.93, 0.01);
  EXPECT_DOUBLE_EQ(geodesy::radians(180), M_PI);
  EXPECT_DOUBLE_EQ(geodesy::degrees(M_PI / 4), 45);
  for (double d : {-179.5, -1e-7, 0.0, 33.3, 359.0}) {
    EXPECT_DOUBLE_EQ(geodesy::degrees(geodesy::radians(d)), d);
    // EXPECT_EQ rather than NEAR: both conversions must produce the identical double.
    EXPECT_EQ(sxDeg2Rad(d), geodesy::radians(d)) << "one conversion";
  }
}
