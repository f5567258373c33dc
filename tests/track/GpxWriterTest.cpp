// The GPX writer: a saved section reads back to the same points, with its
// sensor values in the Garmin extension, and a failed write leaves no file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "Gpx.h"
#include "GpxAnalyzer.h"
#include "GpxWriter.h"
#include "Track.h"
#include "WayPoint.h"

namespace {

// Builds five points whose latitudes and longitudes carry nine decimals and whose name has XML
// special characters, so the round trip fails if the writer rounds or leaves text unescaped; point
// 2 lacks an elevation and only point 1 has sensor values.
std::unique_ptr<Track> sampleTrack() {
  auto track = std::make_unique<Track>();
  track->setTrackName("Ride <east> & back");
  for (int i = 0; i < 5; ++i) {
    auto* point = new WayPoint;
    point->setLatitude(49.123456789 + i * 0.001);
    point->setLongitude(-11.987654321 - i * 0.001);
    if (i != 2) point->setElevation(350.25 + i);
    // The seconds field has one digit, which only holds while the loop stays under ten points; the
    // parsed second is stored as well because the round trip compares both.
    point->setTime("2024-05-01T08:00:0" + std::to_string(i) + "Z");
    point->setSecond(ParseGpxTime(point->getTime().c_str()));
    if (i == 1) {
      point->setHeartRate(142);
      point->setCadence(87);
      point->setPower(230);
      point->setTemperature(-2.5);
    }
    track->addWayPoint(point);
  }
  return track;
}

TEST(GpxWriter, ASavedSectionReadsBackToTheSamePoints) {
  const std::unique_ptr<Track> track = sampleTrack();
  // Points 1 to 3, both ends included: three are read back and compared with original indices i +
  // 1.
  const std::string text = GpxTextOf(*track, 1, 3);
  std::unique_ptr<Gpx> back(AnalyzeXmlBufVia(text.c_str(), GpxReadPath::Direct));
  ASSERT_TRUE(back) << "the writer's text is not well-formed GPX:\n" << text;
  ASSERT_EQ(back->getTrackCount(), 1);
  const Track& read = *back->getTrack(0);
  EXPECT_EQ(read.getTrackName(), "Ride <east> & back");
  ASSERT_EQ(read.getWayPointCount(), 3);
  for (long i = 0; i < 3; ++i) {
    const WayPoint& want = *track->getWayPoint(i + 1);
    const WayPoint& have = *read.getWayPoint(i);
    EXPECT_NEAR(have.getLatitude(), want.getLatitude(), 1e-9) << i;
    EXPECT_NEAR(have.getLongitude(), want.getLongitude(), 1e-9) << i;
    // Read index 1 is point 2, which has no elevation; the flag must survive, and getElevation
    // must give the same value on both sides.
    EXPECT_EQ(have.hasElevation(), want.hasElevation()) << i;
    EXPECT_DOUBLE_EQ(have.getElevation(), want.getElevation()) << i;
    EXPECT_EQ(have.getSecond(), want.getSecond()) << i;
    EXPECT_EQ(have.getTime(), want.getTime()) << i;
  }
}

TEST(GpxWriter, WritesSensorValuesAsGarminExtensionAndPower) {
  const std::unique_ptr<Track> track = sampleTrack();
  const std::string text = GpxTextOf(*track, 0, 4);
  // Exactly one point carries sensor values, in the schema's order.
  const size_t extension = text.find("<gpxtpx:TrackPointExtension>");
  ASSERT_NE(extension, std::string::npos) << text;
  // A second search from just past the first hit must fail, so the four points without sensor
  // values write no extension block.
  EXPECT_EQ(text.find("<gpxtpx:TrackPointExtension>", extension + 1), std::string::npos);
  const size_t atemp = text.find("<gpxtpx:atemp>-2.5</gpxtpx:atemp>");
  const size_t hr = text.find("<gpxtpx:hr>142</gpxtpx:hr>");
  const size_t cad = text.find("<gpxtpx:cad>87</gpxtpx:cad>");
  ASSERT_NE(atemp, std::string::npos) << text;
  ASSERT_NE(hr, std::string::npos) << text;
  ASSERT_NE(cad, std::string::npos) << text;
  EXPECT_LT(atemp, hr);
  EXPECT_LT(hr, cad);
  // Power is written as its own element outside the gpxtpx namespace.
  EXPECT_NE(text.find("<power>230</power>"), std::string::npos) << text;
  EXPECT_NE(text.find("xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v1\""),
            std::string::npos);
}

TEST(GpxWriter, AFailedWriteLeavesNeitherFileNorPart) {
  const std::unique_ptr<Track> track = sampleTrack();
  std::string error;
  EXPECT_FALSE(WriteGpxFile("/nonexistent-folder/x.gpx", *track, 0, 4, error));
  EXPECT_FALSE(error.empty());

  // mkdtemp overwrites the XXXXXX in place, so the template must be a writable array rather than a
  // literal.
  char folder[] = "/tmp/trelvano-writer-XXXXXX";
  ASSERT_TRUE(mkdtemp(folder));
  const std::string path = std::string(folder) + "/ride.gpx";
  {
    // Old text at the target checks that a successful write replaces the file whole.
    std::ofstream old(path);
    old << "old content";
  }
  ASSERT_TRUE(WriteGpxFile(path, *track, 0, 4, error)) << error;
  std::ifstream in(path);
  std::stringstream content;
  content << in.rdbuf();
  EXPECT_EQ(content.str(), GpxTextOf(*track, 0, 4));
  struct stat info;
  // After success no file named the path plus .part may remain.
  EXPECT_NE(stat((path + ".part").c_str(), &info), 0) << "a .part file was left behind";
  // rmdir only removes an empty folder, so the file goes first.
  std::remove(path.c_str());
  rmdir(folder);
}

}  // namespace
