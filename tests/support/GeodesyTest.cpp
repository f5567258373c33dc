#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>

#include "sorvexc_gpsmath.h"

TEST(Geodesy, EllipsoidalDistance) {
  EXPECT_EQ(sxCalcDistance4(48.1, 11.5, 48.1, 11.5), 0) << "a point with itself";
  EXPECT_NEAR(sxCalcDistance4(0, 0, 1, 0), 110574.4, 0.5) << "one degree along a meridian";
  // The formula makes a single pass with lambda = L and does not iterate:
  // exact along meridians, a few tenths of a percent short across them
  // (the equator's degree is 111319.5 m, Flinders Peak to Buninyong
  // 54972.3 m).
  EXPECT_NEAR(sxCalcDistance4(0, 0, 0, 1), 110946.26, 0.01) << "one degree along the equator";
  EXPECT_NEAR(sxCalcDistance4(-37.95103342, 144.42486789, -37.65282114, 143.92649554), 54898.81, 0.01);
  EXPECT_NEAR(sxCalcDistance4(50, 8, 51, 9), sxCalcDistance4(51, 9, 50, 8), 1e-6);
}

TEST(Geodesy, SphericalDistanceInKilometres) {
  EXPECT_EQ(sxCalcDistance3(10, 10, 10, 10), 0);
  EXPECT_NEAR(sxCalcDistance3(0, 0, 1, 0), 111.2064, 1e-3);
  // Antipodes: the haversine term is clamped to 1, half the circumference.
  EXPECT_NEAR(sxCalcDistance3(0, 0, 0, 180), 3.14159265 * 6371.64, 1e-3);
  // Both formulas agree within half a percent at mid latitudes.
  const double sphere = sxCalcDistance3(48.0, 11.0, 48.3, 11.6) * 1000;
  const double ellipsoid = sxCalcDistance4(48.0, 11.0, 48.3, 11.6);
  EXPECT_NEAR(sphere / ellipsoid, 1.0, 0.005);
}

TEST(Geodesy, FlatDegreeDifferencesAndAngles) {
  gps_node_t* node = sxCalcDistance(2, -1);
  ASSERT_NE(node, nullptr);
  EXPECT_DOUBLE_EQ(node->lat, 222.6);
  EXPECT_DOUBLE_EQ(node->lon, -71.5);
  EXPECT_EQ(node->id, 0);
  EXPECT_EQ(node->info, nullptr);
  free(node);
  EXPECT_DOUBLE_EQ(sxDeg2Rad(180), M_PI);
  EXPECT_DOUBLE_EQ(sxRad2Deg(M_PI), 180);
  EXPECT_EQ(sxPower(3, 2.0), 8.0);
  EXPECT_EQ(sxPower(0, 2.0), 1.0);
  EXPECT_EQ(sxPower(-2, 2.0), 1.0);
}

struct DegreeTextCase {
  const char* label;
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
      return "Case" + std::to_string(info.index);
    });

TEST(Geodesy, DegreeTextIsCutToTheBuffer) {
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
  for (const Case& c : cases) {
    EXPECT_NEAR(sxDegreeMinuteSecond2Decimal(c.text), c.expected, 1e-9) << c.text;
  }
  EXPECT_EQ(sxDegreeMinuteSecond2Decimal(nullptr), 0);
}
