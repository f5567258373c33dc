// Differential tests: gpsbabel converts real GPX files written by others
// into TCX, FIT, KML, IGC, GeoJSON and NMEA; each conversion read by our
// readers gives the points the GPX reader reads from the original, within
// what each format keeps (position precision, whole seconds, heights where
// the format has them).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Gpx.h"
#include "GpxAnalyzer.h"
#include "SharedTestData.h"
#include "Track.h"
#include "TrackFileReader.h"
#include "WayPoint.h"

namespace fs = std::filesystem;

namespace {

struct Conversion {
  const char* format;       // gpsbabel's output format with options
  const char* extension;
  double degrees;           // position tolerance
  bool times;               // whether the format keeps times
  double meters;            // height tolerance; < 0: the format keeps no heights
};

const Conversion kConversions[] = {
    {"gtrnctr", ".tcx", 1e-6, true, 0.06},
    {"garmin_fit", ".fit", 1e-6, true, 0.21},
    {"kml,points=0,track=1", ".kml", 1e-6, true, 0.006},
    {"kml,points=0,track=0", ".kml", 1e-6, false, 0.006},
    // IGC keeps whole metres, and gpsbabel cuts the fraction off.
    {"igc", ".igc", 1.8e-5, true, 1.0},
    {"geojson", ".geojson", 1e-6, false, 0.06},
    {"nmea", ".nmea", 1.8e-5, true, 0.06},
};

// Files with one track each, with times and heights.
const char* const kFiles[] = {"run_gpxtpx.gpx", "garmin-activity.gpx", "Friday-Evening-Run.gpx",
                              "around-visnjan-with-car.gpx"};

class TemporaryFolder {
 public:
  TemporaryFolder() {
    char pattern[] = "/tmp/trelvano-gpsbabel-XXXXXX";
    if (mkdtemp(pattern)) mPath = pattern;
  }
  ~TemporaryFolder() {
    std::error_code error;
    if (!mPath.empty()) fs::remove_all(mPath, error);
  }
  const std::string& path() const { return mPath; }

 private:
  std::string mPath;
};

bool haveGpsbabel() { return std::system("gpsbabel -V > /dev/null 2>&1") == 0; }

// The points of all tracks that are not way points, in order.
std::vector<const WayPoint*> trackPoints(const Gpx& gpx, bool firstOnly) {
  std::vector<const WayPoint*> points;
  for (long t = 0; t < gpx.getTrackCount(); ++t) {
    const Track* track = gpx.getTrack(t);
    if (track->getTrackName().rfind("WP:", 0) == 0) continue;
    for (long i = 0; i < track->getWayPointCount(); ++i) points.push_back(track->getWayPoint(i));
    if (firstOnly) break;
  }
  return points;
}

struct DiffCase {
  const char* file;
  Conversion conversion;
};

class GpsbabelConversion : public ::testing::TestWithParam<DiffCase> {};

TEST_P(GpsbabelConversion, ReadsTheSamePointsAsTheGpx) {
  const DiffCase& c = GetParam();
  const std::string source = sharedTestDataDir("gpx") + c.file;
  if (!fs::exists(source)) GTEST_SKIP() << "shared test data absent: " << source;
  if (!haveGpsbabel()) GTEST_SKIP() << "gpsbabel is not installed";
  TemporaryFolder folder;
  ASSERT_FALSE(folder.path().empty());
  const std::string converted = folder.path() + "/converted" + c.conversion.extension;
  const std::string command = std::string("gpsbabel -i gpx -f '") + source + "' -o " +
                              c.conversion.format + " -F '" + converted + "' > /dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  std::unique_ptr<Gpx> original(AnalyzeXmlFile(source.c_str()));
  ASSERT_TRUE(original);
  const TrackReadResult read = loadTrackFile(converted);
  ASSERT_TRUE(read.ok()) << read.message;
  EXPECT_TRUE(read.message.empty()) << read.message;
  const std::vector<const WayPoint*> expected = trackPoints(*original, false);
  // A KML with both a gx:Track and its path line: the first is the track.
  const std::vector<const WayPoint*> got = trackPoints(*read.gpx, true);
  ASSERT_EQ(got.size(), expected.size()) << c.conversion.format;
  int reported = 0;
  for (size_t i = 0; i < got.size() && reported < 5; ++i) {
    const WayPoint& want = *expected[i];
    const WayPoint& have = *got[i];
    bool same = std::fabs(have.getLatitude() - want.getLatitude()) <= c.conversion.degrees &&
                std::fabs(have.getLongitude() - want.getLongitude()) <= c.conversion.degrees;
    if (c.conversion.times) same = same && have.getSecond() == want.getSecond();
    if (c.conversion.meters >= 0 && want.hasElevation()) {
      same = same && have.hasElevation() &&
             std::fabs(have.getElevation() - want.getElevation()) <= c.conversion.meters;
    }
    if (!same) {
      ++reported;
      ADD_FAILURE() << c.conversion.format << " point " << i << ": got " << have.getLatitude()
                    << ", " << have.getLongitude() << " h " << have.getElevation() << " t "
                    << have.getSecond() << "; GPX has " << want.getLatitude() << ", "
                    << want.getLongitude() << " h " << want.getElevation() << " t "
                    << want.getSecond();
    }
  }
}

std::vector<DiffCase> allCases() {
  std::vector<DiffCase> cases;
  for (const char* file : kFiles) {
    for (const Conversion& conversion : kConversions) {
      // gpsbabel writes this recording's IGC without a single B record.
      if (std::string(file) == "garmin-activity.gpx" && std::string(conversion.format) == "igc") continue;
      cases.push_back({file, conversion});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(
    SharedGpx, GpsbabelConversion, ::testing::ValuesIn(allCases()),
    [](const ::testing::TestParamInfo<DiffCase>& info) {
      std::string name = std::string(info.param.file) + "_" + info.param.conversion.format;
      for (char& c : name) {
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

}  // namespace
