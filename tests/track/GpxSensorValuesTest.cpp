// Heart rate, cadence, power and temperature from points' extensions, read
// alike by the streaming reader, the Tidy path and the tree reader.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "Gpx.h"
#include "GpxAnalyzer.h"
#include "GpxTreeRead.h"
#include "SharedTestData.h"
#include "Track.h"
#include "WayPoint.h"

namespace {

using Reader = std::function<Gpx*(const std::string&)>;

// Labels one reading path. Each reader returns a document that the caller owns, or null.
struct ReaderCase {
  const char* name;
  Reader read;
};

const ReaderCase kReaders[] = {
    {"Streaming", [](const std::string& t) { return AnalyzeXmlBufVia(t.c_str(), GpxReadPath::Direct); }},
    {"Tidy", [](const std::string& t) { return AnalyzeXmlBufVia(t.c_str(), GpxReadPath::Tidy); }},
    {"Tree", [](const std::string& t) { return testing_gpx::readThroughTree(t); }},
};

// Wraps points in one track and declares the three prefixes used by the cases. The track carries
// an hr extension of its own, and no point may take it over.
std::string document(const std::string& points) {
  return "<?xml version=\"1.0\"?>\n"
         "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\""
         " xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v1\""
         " xmlns:ns3=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v2\""
         " xmlns:pwr=\"http://www.garmin.com/xmlschemas/PowerExtension/v1\">"
         "<trk><name>t</name><extensions><gpxtpx:hr>99</gpxtpx:hr></extensions><trkseg>" +
         points + "</trkseg></trk></gpx>\n";
}

// Every point has the same position, height and time, so only the inserted text differs from point
// to point.
std::string point(const std::string& inside) {
  return "<trkpt lat=\"50\" lon=\"10\"><ele>100</ele><time>2024-05-20T06:35:49Z</time>" + inside +
         "</trkpt>";
}

struct Expected {
  // Holds one expected value per sensor.
  double hr, cadence, power, temperature;  // NaN: none
};

struct ExtensionCase {
  const char* name;
  const char* extension;
  Expected expected;
};

// Values are found by local name, whatever the prefix. atemp wins over wtemp whatever their order
// (25, not 12), and wtemp counts when there is no atemp (14). Text that is not wholly a number,
// such as "12x" or "", gives no value. A heart rate of 0 gives no reading, while a cadence or
// power of 0 does.
const ExtensionCase kExtensions[] = {
    {"GarminV1",
     "<extensions><gpxtpx:TrackPointExtension><gpxtpx:atemp>21.5</gpxtpx:atemp>"
     "<gpxtpx:hr>142</gpxtpx:hr><gpxtpx:cad>88</gpxtpx:cad></gpxtpx:TrackPointExtension></extensions>",
     {142, 88, NAN, 21.5}},
    {"GarminV2OtherPrefix",
     "<extensions><ns3:TrackPointExtension><ns3:hr> 131 </ns3:hr><ns3:cad>77</ns3:cad>"
     "<ns3:wtemp>14</ns3:wtemp></ns3:TrackPointExtension></extensions>",
     {131, 77, NAN, 14}},
    {"PlainPowerAndNoPrefix",
     "<extensions><power>250</power><hr>120</hr></extensions>", {120, NAN, 250, NAN}},
    {"PowerExtension",
     "<extensions><pwr:PowerExtension><pwr:PowerInWatts>310</pwr:PowerInWatts>"
     "</pwr:PowerExtension></extensions>",
     {NAN, NAN, 310, NAN}},
    {"AirBeforeWaterTemperature",
     "<extensions><gpxtpx:TrackPointExtension><gpxtpx:wtemp>12</gpxtpx:wtemp>"
     "<gpxtpx:atemp>25</gpxtpx:atemp></gpxtpx:TrackPointExtension></extensions>",
     {NAN, NAN, NAN, 25}},
    {"TwoExtensionsBlocks",
     "<extensions><gpxtpx:TrackPointExtension><gpxtpx:cad>64</gpxtpx:cad></gpxtpx:TrackPointExtension>"
     "</extensions><extensions><gpxtpx:PowerExtension><gpxtpx:PowerInWatts>0</gpxtpx:PowerInWatts>"
     "</gpxtpx:PowerExtension></extensions>",
     {NAN, 64, 0, NAN}},
    {"OutsideExtensionsIgnored", "<hr>150</hr><cad>90</cad>", {NAN, NAN, NAN, NAN}},
    {"NotANumberIgnored",
     "<extensions><gpxtpx:hr>fast</gpxtpx:hr><gpxtpx:cad>12x</gpxtpx:cad><gpxtpx:atemp></gpxtpx:atemp>"
     "</extensions>",
     {NAN, NAN, NAN, NAN}},
    {"ZeroHeartRateIsNoReading",
     "<extensions><gpxtpx:hr>0</gpxtpx:hr><gpxtpx:cad>0</gpxtpx:cad></extensions>",
     {NAN, 0, NAN, NAN}},
    {"NoExtensions", "", {NAN, NAN, NAN, NAN}},
};

// For an absent value, the value read is printed anyway to help diagnose the failure.
void expectValue(const char* what, bool has, double value, double expected) {
  if (std::isnan(expected)) {
    EXPECT_FALSE(has) << what << " should be absent, got " << value;
  } else {
    EXPECT_TRUE(has) << what << " missing";
    EXPECT_DOUBLE_EQ(value, expected) << what;
  }
}

// The parameter pairs a reader with an extension case; Combine below forms all 3 × 10 = 30 pairs.
class SensorValuesTest
    : public ::testing::TestWithParam<std::tuple<ReaderCase, ExtensionCase>> {};

TEST_P(SensorValuesTest, ReadByLocalNameInsideExtensions) {
  const auto& [reader, c] = GetParam();
  // The point with sensors sits between two plain points, which must stay
  // without values.
  const std::string text = document(point("") + point(c.extension) + point(""));
  std::unique_ptr<Gpx> gpx(reader.read(text));
  ASSERT_TRUE(gpx);
  ASSERT_EQ(gpx->getTrackCount(), 1);
  const Track* track = gpx->getTrack(0);
  ASSERT_EQ(track->getWayPointCount(), 3);
  const WayPoint* p = track->getWayPoint(1);
  expectValue("heart rate", p->hasHeartRate(), p->getHeartRate(), c.expected.hr);
  expectValue("cadence", p->hasCadence(), p->getCadence(), c.expected.cadence);
  expectValue("power", p->hasPower(), p->getPower(), c.expected.power);
  expectValue("temperature", p->hasTemperature(), p->getTemperature(), c.expected.temperature);
  EXPECT_DOUBLE_EQ(p->getElevation(), 100) << "the point's own values stay";
  for (long i : {0L, 2L}) {
    const WayPoint* plain = track->getWayPoint(i);
    EXPECT_FALSE(plain->hasHeartRate() || plain->hasCadence() || plain->hasPower() ||
                 plain->hasTemperature())
        << "point " << i << " has no extensions (the track's own heart rate is no point's)";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Extensions, SensorValuesTest,
    ::testing::Combine(::testing::ValuesIn(kReaders), ::testing::ValuesIn(kExtensions)),
    [](const auto& info) {
      // Gives names such as "Tidy_GarminV1"; both parts are letters and digits only, as test names
      // require.
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// Point extensions are read for route points too, on all three paths.
TEST(SensorValuesRoute, RoutePointsCarryThemToo) {
  const std::string text =
      "<gpx version=\"1.1\"><rte><rtept lat=\"1\" lon=\"2\"><extensions><hr>101</hr></extensions>"
      "</rtept></rte></gpx>";
  for (const ReaderCase& reader : kReaders) {
    std::unique_ptr<Gpx> gpx(reader.read(text));
    ASSERT_TRUE(gpx) << reader.name;
    EXPECT_DOUBLE_EQ(gpx->getTrack(0)->getWayPoint(0)->getHeartRate(), 101) << reader.name;
  }
}

// --- Real files -----------------------------------------------------------------

struct RealFileCase {
  const char* file;
  // Expected counts: all points, and the points with a heart rate, a cadence and a power value.
  long points, withHr, withCadence, withPower;
};

class SensorValuesRealFiles : public ::testing::TestWithParam<RealFileCase> {};

TEST_P(SensorValuesRealFiles, CountsOfPointsWithValues) {
  const RealFileCase& c = GetParam();
  const std::string path = sharedTestDataDir("gpx") + c.file;
  const std::string text = testing_gpx::readFileText(path);
  // An empty text is taken as a missing file, so the test is skipped rather than failed.
  if (text.empty()) GTEST_SKIP() << "shared test data not found: " << path;
  for (const ReaderCase& reader : kReaders) {
    std::unique_ptr<Gpx> gpx(reader.read(text));
    ASSERT_TRUE(gpx) << reader.name;
    // Only the first track of each file is counted.
    const Track* track = gpx->getTrack(0);
    ASSERT_TRUE(track) << reader.name;
    long hr = 0, cadence = 0, power = 0;
    for (long i = 0; i < track->getWayPointCount(); ++i) {
      // Each bool adds 0 or 1.
      hr += track->getWayPoint(i)->hasHeartRate();
      cadence += track->getWayPoint(i)->hasCadence();
      power += track->getWayPoint(i)->hasPower();
    }
    EXPECT_EQ(track->getWayPointCount(), c.points) << reader.name;
    EXPECT_EQ(hr, c.withHr) << reader.name;
    EXPECT_EQ(cadence, c.withCadence) << reader.name;
    EXPECT_EQ(power, c.withPower) << reader.name;
  }
}

// The counts are those of the elements in the files (grep -c).
INSTANTIATE_TEST_SUITE_P(Files, SensorValuesRealFiles,
                         ::testing::Values(RealFileCase{"run_gpxtpx.gpx", 1118, 1118, 0, 0},
                                           RealFileCase{"missing_hr.gpx", 16, 9, 0, 0},
                                           RealFileCase{"Friday-Evening-Run.gpx", 17, 13, 17, 17},
                                           RealFileCase{"garmin_with_extensions.gpx", 3540, 0, 0, 0}),
                         [](const auto& info) {
                           // Every character that is not a letter or digit becomes "_":
                           // "Friday-Evening-Run.gpx" gives "Friday_Evening_Run_gpx".
                           std::string name = info.param.file;
                           for (char& ch : name) {
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

}  // namespace
