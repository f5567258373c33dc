/*
 * Checks the plain rules of the track model: names lose surrounding whitespace, track numbers are
 * taken only as whole decimal numbers, out-of-range indices give null, tracks are looked up by
 * exact name, and the document deletes each track and point it holds exactly once. LogCapture
 * records the log so the tests can count the error lines.
 */
#include <gtest/gtest.h>

#include "Gpx.h"
#include "LogCapture.h"
#include "Track.h"
#include "WayPoint.h"

TEST(TrackModel, NamesAreTrimmed) {
  Track track;
  track.setTrackName("  Morning walk\n");
  EXPECT_EQ(track.getTrackName(), "Morning walk");
  track.setTrackName(" \t\r\n ");
  EXPECT_EQ(track.getTrackName(), "");
}

TEST(TrackModel, NumbersMustBeWholeNumbers) {
  struct Case {
    const char* text;
    long expected;
  } cases[] = {
      {" 12 ", 12}, {"-3", -3},  {"12a", 0}, {"", 0}, {"abc", 0}, {"99999999999999999999", 0},
      {"+7", 7},    {"1.5", 0},  {"\t42\n", 42},
  };
  for (const Case& c : cases) {
    Track track;
    // Setting 5 first shows that a rejected text resets the number to 0 instead of keeping the old
    // value; the overflowing twenty digits, a trailing letter and a fraction are all rejected,
    // while a leading + and surrounding whitespace are accepted.
    track.setTrackNumber(std::string("5"));
    track.setTrackNumber(std::string(c.text));
    EXPECT_EQ(track.getTrackNumber(), c.expected) << "\"" << c.text << "\"";
  }
}

TEST(TrackModel, OutOfRangeIndicesGiveNull) {
  LogCapture log;
  Track track;
  track.addWayPoint(new WayPoint());
  EXPECT_NE(track.getWayPoint(0), nullptr);
  EXPECT_EQ(track.getWayPoint(-1), nullptr);
  EXPECT_EQ(track.getWayPoint(1), nullptr);
  EXPECT_EQ(log.count("error: Invalid track index\n"), 2);

  Gpx gpx;
  gpx.addTrack(new Track());
  EXPECT_EQ(gpx.getTrack(-1), nullptr);
  EXPECT_EQ(gpx.getTrack(1), nullptr);
  // Only the two lines from getWayPoint are in the log.
  EXPECT_EQ(log.count("\n"), 2) << "getTrack stays silent";
}

TEST(TrackModel, TracksAreFoundByExactName) {
  Gpx gpx;
  auto* a = new Track();
  a->setTrackName("Loop");
  auto* b = new Track();
  b->setTrackName("Loop");
  gpx.addTrack(a);
  gpx.addTrack(b);
  // Of two tracks with the same name the first added is returned, and the case must match.
  EXPECT_EQ(gpx.getTrackByName("Loop"), a);
  EXPECT_EQ(gpx.getTrackByName("loop"), nullptr);
  EXPECT_EQ(gpx.getTrackCount(), 2);
}

namespace {
int gLivePoints = 0;
int gLiveTracks = 0;
// The counting subclasses only see their destructors run because the base destructors are virtual,
// as the override requires.
struct CountedPoint : WayPoint {
  CountedPoint() { ++gLivePoints; }
  ~CountedPoint() override { --gLivePoints; }
};
struct CountedTrack : Track {
  CountedTrack() { ++gLiveTracks; }
  ~CountedTrack() override { --gLiveTracks; }
};
}  // namespace

TEST(TrackModel, DocumentDestroysEverythingOnce) {
  {
    Gpx gpx;
    for (int t = 0; t < 3; ++t) {
      auto* track = new CountedTrack();
      for (int p = 0; p < 4; ++p) track->addWayPoint(new CountedPoint());
      track->addWayPoint(nullptr);  // null entries are skipped
      gpx.addTrack(track);
    }
    gpx.addTrack(nullptr);
    EXPECT_EQ(gLiveTracks, 3);
    EXPECT_EQ(gLivePoints, 12);
  }
  EXPECT_EQ(gLiveTracks, 0);
  EXPECT_EQ(gLivePoints, 0);
}

TEST(TrackModel, DefaultsAreZeroAndEmpty) {
  WayPoint point;
  EXPECT_EQ(point.getLatitude(), 0);
  EXPECT_EQ(point.getSecond(), 0);
  EXPECT_TRUE(point.getTime().empty());
  Gpx gpx;
  EXPECT_EQ(gpx.getMinLatitude(), 0);
  EXPECT_TRUE(gpx.getCreator().empty());
  EXPECT_EQ(gpx.getTrackCount(), 0);
}
