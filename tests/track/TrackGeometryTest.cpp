// The two rules every drawing of a track shares (Geodesy.h), on real
// tracks: the height the track stands on and the box its view is fitted to.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "Geodesy.h"
#include "Track.h"
#include "WayPoint.h"

namespace {

struct Point {
  double lat, lon;
  std::optional<double> height;
};

void fill(Track& track, const std::vector<Point>& points) {
  for (const Point& p : points) {
    auto* point = new WayPoint();
    point->setLatitude(p.lat);
    point->setLongitude(p.lon);
    if (p.height) point->setElevation(*p.height);
    track.addWayPoint(point);
  }
}

}  // namespace

TEST(TrackGeometry, TheBaseHeightIsTheFirstHeightTheTrackHas) {
  struct Case {
    const char* label;
    std::vector<Point> points;
    double base;
  };
  const Case cases[] = {
      {"no points", {}, 0},
      {"no point has a height", {{47, 11, {}}, {47.1, 11.1, {}}}, 0},
      {"the first point's", {{47, 11, 420}, {47.1, 11.1, 800}}, 420},
      {"the first point has none: the next that has one",
       {{47, 11, {}}, {47.1, 11.1, {}}, {47.2, 11.2, 812.5}, {47.3, 11.3, 790}},
       812.5},
      {"a height of 0 m is a height", {{47, 11, {}}, {47.1, 11.1, 0.0}, {47.2, 11.2, 800}}, 0},
      {"below the sea", {{31.5, 35.5, {}}, {31.6, 35.5, -415}}, -415},
  };
  for (const Case& c : cases) {
    Track track;
    fill(track, c.points);
    EXPECT_EQ(geodesy::baseElevation(track), c.base) << c.label;
  }
  // A height that was cleared no longer counts.
  Track track;
  fill(track, {{47, 11, 300}, {47.1, 11.1, 900}});
  track.getWayPoint(0)->clearElevation();
  EXPECT_EQ(geodesy::baseElevation(track), 900);
}

TEST(TrackGeometry, TheViewBoxHoldsEveryPosition) {
  Track empty;
  const geodesy::ViewBox none = geodesy::viewBox(empty);
  EXPECT_EQ(none.minLatitude, 0);
  EXPECT_EQ(none.maxLatitude, 0);
  EXPECT_EQ(none.minLongitude, 0);
  EXPECT_EQ(none.maxLongitude, 0);

  Track one;
  fill(one, {{-33.9, 151.2, {}}});
  const geodesy::ViewBox point = geodesy::viewBox(one);
  EXPECT_EQ(point.minLatitude, -33.9);
  EXPECT_EQ(point.maxLatitude, -33.9);
  EXPECT_EQ(point.minLongitude, 151.2);
  EXPECT_EQ(point.maxLongitude, 151.2);

  // The extremes lie on different points, none of them the first; a later
  // position that is not a number is passed over.
  Track track;
  fill(track, {{47.05, 11.05, 500}, {47.2, 11.0, {}}, {NAN, 11.1, 600}, {46.9, 11.3, 550},
               {47.0, 10.8, 520}, {47.1, NAN, 510}});
  const geodesy::ViewBox box = geodesy::viewBox(track);
  EXPECT_EQ(box.minLatitude, 46.9);
  EXPECT_EQ(box.maxLatitude, 47.2);
  EXPECT_EQ(box.minLongitude, 10.8);
  EXPECT_EQ(box.maxLongitude, 11.3);
}
