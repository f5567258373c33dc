#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <limits>
#include <memory>

#include "CairoPixels.h"
#include "Geodesy.h"
#include "Track.h"
#include "TrackRenderer.h"
#include "TrackStatistics.h"
#include "WayPoint.h"
#include "TestViews.h"

using testing_cairo::Canvas;
using testing_cairo::describe;
using testing_cairo::near;

namespace {

struct P {
  double lat, lon, ele;
  long second;
};

std::unique_ptr<Track> trackOf(std::initializer_list<P> points) {
  auto track = std::make_unique<Track>();
  for (const P& p : points) {
    auto* point = new WayPoint();
    point->setLatitude(p.lat);
    point->setLongitude(p.lon);
    point->setElevation(p.ele);
    point->setSecond(p.second);
    track->addWayPoint(point);
  }
  return track;
}

// 256 x 256 canvas over 47.0..47.2 N, 11.0..11.2 E: 1000 px per degree,
// (47.1, 11.1) at the centre (128, 128).
ViewProjection viewOf256() {
  ViewParameters view = testviews::boxView(256, 256, 47.0, 11.0, 0.2);
  view.baseElevation = 500;
  return ViewProjection(view);
}

// A solid square image standing in for a flag.
cairo_surface_t* solidFlag(double r, double g, double b) {
  cairo_surface_t* flag = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 10, 10);
  cairo_t* cr = cairo_create(flag);
  cairo_set_source_rgb(cr, r, g, b);
  cairo_paint(cr);
  cairo_destroy(cr);
  return flag;
}

}  // namespace

TEST(TrackRenderer, WithoutATrackOnlyBackgroundAndGrid) {
  Canvas canvas(256, 256);
  TrackRenderer renderer;
  TrackScene scene;
  renderer.drawTrackCanvas(canvas.cr, 256, 256, scene, viewOf256());
  EXPECT_TRUE(near(canvas.at(25, 25), 245, 247, 250, 1)) << describe(canvas.at(25, 25));
  EXPECT_TRUE(near(canvas.at(50, 25), 224, 230, 235, 12)) << "grid line at x 50";
}

TEST(TrackRenderer, TrackLineFlagsCursorAndMarks) {
  const auto track = trackOf({{47.1, 11.05, 500, 0}, {47.1, 11.1, 510, 10}, {47.15, 11.1, 520, 20},
                              {47.15, 11.15, 530, 30}});
  cairo_surface_t* start = solidFlag(0, 1, 0);
  cairo_surface_t* finish = solidFlag(0, 0, 0);
  Canvas canvas(256, 256);
  TrackRenderer renderer;
  TrackScene scene;
  scene.track = track.get();
  scene.cursor = 1;
  scene.markA = 2;
  scene.markB = 3;
  scene.flagStart = start;
  scene.flagFinish = finish;
  renderer.drawTrackCanvas(canvas.cr, 256, 256, scene, viewOf256());
  canvas.save(::testing::TempDir() + "track-canvas.png");

  // Points: (78,128) (128,128) (128,78) (178,78).
  EXPECT_TRUE(near(canvas.at(100, 128), 20, 97, 179, 20)) << "track line " << describe(canvas.at(100, 128));
  EXPECT_TRUE(near(canvas.at(78, 123), 0, 255, 0, 2)) << "start flag stands on point 0";
  EXPECT_TRUE(near(canvas.at(175, 70), 0, 0, 0, 2)) << "finish flag on the last point";
  EXPECT_TRUE(near(canvas.at(135, 128), 255, 184, 13, 30)) << "cursor ring " << describe(canvas.at(135, 128));
  EXPECT_TRUE(near(canvas.at(150, 78), 209, 31, 26, 20)) << "marked section " << describe(canvas.at(150, 78));
  EXPECT_TRUE(near(canvas.at(128, 100), 20, 97, 179, 20)) << "unmarked part stays blue";
  cairo_surface_destroy(start);
  cairo_surface_destroy(finish);
}

TEST(TrackRenderer, NonFinitePointsLeaveNoGapAndMissingFlagsAreSkipped) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const auto track = trackOf({{47.1, 11.05, 500, 0}, {nan, 11.1, 500, 5}, {47.1, 11.15, 500, 10}});
  cairo_surface_t* broken = cairo_image_surface_create_from_png("/nonexistent/flag.png");
  Canvas canvas(256, 256);
  TrackRenderer renderer;
  TrackScene scene;
  scene.track = track.get();
  scene.flagStart = broken;
  renderer.drawTrackCanvas(canvas.cr, 256, 256, scene, viewOf256());
  EXPECT_TRUE(near(canvas.at(128, 128), 20, 97, 179, 20)) << "line joins points 0 and 2";
  cairo_surface_destroy(broken);
}

TEST(TrackRenderer, HeightCurtainAndDots) {
  const auto track = trackOf({{47.1, 11.05, 500, 0}, {47.1, 11.15, 2726.4, 10}});
  ViewParameters view;
  view.width = view.height = 256;
  view.minLatitude = 47.0;
  view.maxLatitude = 47.2;
  view.minLongitude = 11.0;
  view.maxLongitude = 11.2;
  view.baseElevation = 500;
  view.angleX = 90;  // looking from the side: heights go up the screen
  Canvas canvas(256, 256);
  TrackRenderer renderer;
  TrackScene scene;
  scene.track = track.get();
  scene.showHeight = true;
  scene.showWaypoints = true;
  renderer.drawTrackCanvas(canvas.cr, 256, 256, scene, ViewProjection(view));
  canvas.save(::testing::TempDir() + "track-curtain.png");
  // 2226.4 m = 0.02 degrees = 20 px above the ground point (178, 128).
  const auto curtain = canvas.at(178, 118);
  EXPECT_LT(curtain.r, 230) << "curtain line " << describe(curtain);
  EXPECT_GT(canvas.at(178, 95).r, 240) << "no curtain above the point";
  const auto dot = canvas.at(78, 128);
  EXPECT_TRUE(near(dot, 26, 82, 153, 30)) << "way point dot " << describe(dot);

  // With Height off the same view is flat: no curtain, the point on the ground.
  Canvas flat(256, 256);
  scene.showHeight = false;
  renderer.drawTrackCanvas(flat.cr, 256, 256, scene, ViewProjection(view));
  EXPECT_TRUE(near(flat.at(178, 118), 245, 247, 250, 2)) << "no curtain " << describe(flat.at(178, 118));
  EXPECT_TRUE(near(flat.at(178, 128), 26, 82, 153, 30)) << "the point's dot on the ground";
}

TEST(TrackRenderer, SpeedBetweenPoints) {
  // 0.01 degrees north on the 6371 km sphere is 1.111949 km; 36 s apart:
  // 111.1949 km/h.
  const auto track = trackOf({{0, 0, 0, 100}, {0.01, 0, 0, 136}, {0.02, 0, 0, 136}});
  EXPECT_EQ(TrackRenderer::speedAt(*track, 0), 0);
  EXPECT_NEAR(TrackRenderer::speedAt(*track, 1), 111.19492664, 1e-6);
  EXPECT_TRUE(std::isnan(TrackRenderer::speedAt(*track, 2))) << "no time passes: no speed";

  // Far north and across the meridians the graph's speed is the panel's:
  // the step measured on the same sphere.
  const auto north = trackOf({{69.6, 18.9, 0, 100}, {69.65, 19.1, 0, 1000}});
  const double metres = pointDistance(north->getWayPoint(0), north->getWayPoint(1));
  EXPECT_NEAR(TrackRenderer::speedAt(*north, 1), metres * 3.6 / 900, 1e-9);
}

// Steps without a time at both ends, or with time standing still or going
// back, have no speed.
TEST(TrackRenderer, StepsWithoutTimePassingHaveNoSpeed) {
  const auto track = trackOf({{0, 0, 0, 0},      // no time
                              {0.01, 0, 0, 100},  // after a point without time
                              {0.02, 0, 0, 90},   // back in time
                              {0.03, 0, 0, 90},   // standing still
                              {0.04, 0, 0, 126}});
  for (long i = 1; i <= 3; ++i) {
    EXPECT_TRUE(std::isnan(TrackRenderer::speedAt(*track, i))) << "step to point " << i;
  }
  EXPECT_NEAR(TrackRenderer::speedAt(*track, 4), 111.19492664, 1e-6);
}

// A walk without times: the speed graph says that the speed is unknown
// instead of plotting 1 km/h per metre and second.
TEST(TrackRenderer, SpeedGraphWithoutTimes) {
  const auto walk = trackOf({{47, 11, 300, 0}, {47.01, 11, 310, 0}, {47.02, 11, 320, 0}});
  Canvas canvas(300, 100);
  TrackRenderer renderer;
  renderer.drawStatisticsCanvas(canvas.cr, 300, 100, *walk, StatisticMode::Speed, 1);
  canvas.save(::testing::TempDir() + "graph-no-times.png");
  EXPECT_EQ(renderer.lastGraphLabels().maximumText, "No time data: the speed is unknown");
  EXPECT_TRUE(renderer.lastGraphLabels().cursorText.empty());
  for (int x = 20; x < 280; x += 10) {
    EXPECT_TRUE(near(canvas.at(x, 60), 250, 250, 250, 3)) << "no curve at x " << x << " "
                                                          << describe(canvas.at(x, 60));
  }
  renderer.drawStatisticsCanvas(canvas.cr, 300, 100, *walk, StatisticMode::HeightAndSpeed, 1);
  EXPECT_EQ(renderer.lastGraphLabels().maximumText, "Max: 320 m / no time data");
  EXPECT_EQ(renderer.lastGraphLabels().cursorText, "310 m / no time data");
}

// Heights come only from points that have one: a first point without a
// height neither blanks the view nor drags the graph to 0 m.
TEST(TrackRenderer, PointsWithoutHeight) {
  auto track = trackOf({{47.1, 11.05, 0, 0}, {47.1, 11.1, 0, 10}, {47.15, 11.1, 0, 20},
                        {47.15, 11.15, 0, 30}});
  track->getWayPoint(0)->clearElevation();
  track->getWayPoint(2)->clearElevation();
  track->getWayPoint(1)->setElevation(510);
  track->getWayPoint(3)->setElevation(530);
  EXPECT_EQ(geodesy::baseElevation(*track), 510);

  Canvas canvas(256, 256);
  TrackRenderer renderer;
  TrackScene scene;
  scene.track = track.get();
  scene.showHeight = true;
  scene.markA = 0;
  scene.markB = 3;
  scene.cursor = 2;
  renderer.drawTrackCanvas(canvas.cr, 256, 256, scene, viewOf256());
  canvas.save(::testing::TempDir() + "track-without-heights.png");
  EXPECT_TRUE(near(canvas.at(100, 128), 209, 31, 26, 30)) << "marked section " << describe(canvas.at(100, 128));
  EXPECT_TRUE(near(canvas.at(128, 71), 255, 184, 13, 40)) << "cursor ring " << describe(canvas.at(128, 71));
  EXPECT_TRUE(near(canvas.at(3, 3), 245, 247, 250, 2)) << "nothing in the corner";

  Canvas graph(200, 100);
  renderer.drawStatisticsCanvas(graph.cr, 200, 100, *track, StatisticMode::Height, 2);
  EXPECT_EQ(renderer.lastGraphLabels().maximumText, "Max: 530 m");
  EXPECT_EQ(renderer.lastGraphLabels().cursorText, "-") << "the cursor's point has no height";
  EXPECT_TRUE(near(graph.at(12, 87), 31, 107, 173, 40)) << "starts at the lowest known height "
                                                         << describe(graph.at(12, 87));
}

TEST(TrackRenderer, GraphCurvesAndLabels) {
  const auto flat = trackOf({{47, 11, 300, 0}, {47.001, 11, 300, 10}, {47.002, 11, 300, 20}});
  Canvas canvas(200, 100);
  TrackRenderer renderer;
  renderer.drawStatisticsCanvas(canvas.cr, 200, 100, *flat, StatisticMode::Height, -1);
  canvas.save(::testing::TempDir() + "graph-flat.png");
  EXPECT_TRUE(near(canvas.at(100, 88), 31, 107, 173, 25)) << "a flat curve lies on H - 12 "
                                                            << describe(canvas.at(100, 88));
  EXPECT_EQ(renderer.lastGraphLabels().maximumText, "Max: 300 m");
  EXPECT_TRUE(renderer.lastGraphLabels().cursorText.empty());

  // The cursor at the right edge: its label flips to the left of the line.
  const auto hill = trackOf({{47, 11, 300, 0}, {47.001, 11, 400, 10}, {47.002, 11, 350, 20}});
  renderer.drawStatisticsCanvas(canvas.cr, 200, 100, *hill, StatisticMode::HeightAndSpeed, 2);
  const auto& right = renderer.lastGraphLabels();
  EXPECT_EQ(right.maximumText.substr(0, 12), "Max: 400 m /");
  EXPECT_LT(right.cursorX, 188) << "left of the cursor line at x 188";

  // The cursor at the top left, where the maximum is written: moved down.
  renderer.drawStatisticsCanvas(canvas.cr, 200, 100, *hill, StatisticMode::Height, 1);
  EXPECT_EQ(renderer.lastGraphLabels().cursorText, "400 m");
  EXPECT_EQ(renderer.lastGraphLabels().cursorY, 6) << "the peak sits at y 12";
  const auto top = trackOf({{47, 11, 400, 0}, {47.001, 11, 300, 10}, {47.002, 11, 300, 20}});
  renderer.drawStatisticsCanvas(canvas.cr, 200, 100, *top, StatisticMode::Height, 0);
  EXPECT_EQ(renderer.lastGraphLabels().cursorY, 32) << "moved below the maximum";
}

namespace {

// A dense recording: 60,000 points wandering in a small box with GPS noise,
// heights and speeds jittering, so that most steps are below a pixel.
std::unique_ptr<Track> denseTrack() {
  auto track = std::make_unique<Track>();
  double lat = 47.1, lon = 11.1;
  unsigned seed = 12345;
  auto noise = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return ((seed >> 8) & 0xffff) / 65535.0 - 0.5;
  };
  for (long i = 0; i < 60000; ++i) {
    lat += 0.00004 * std::sin(i / 3000.0) + 0.00002 * noise();
    lon += 0.00004 * std::cos(i / 4100.0) + 0.00002 * noise();
    auto* point = new WayPoint();
    point->setLatitude(lat);
    point->setLongitude(lon);
    point->setElevation(500 + 40 * std::sin(i / 5000.0) + 3 * noise());
    point->setSecond(i + (i % 7 == 0 ? 1 : 0));
    track->addWayPoint(point);
  }
  return track;
}

// Largest channel difference and the number of pixels that differ by more
// than 32 in any channel.
std::pair<int, long> difference(Canvas& a, Canvas& b, int w, int h) {
  int largest = 0;
  long count = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const auto p = a.at(x, y), q = b.at(x, y);
      const int d = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
      largest = std::max(largest, d);
      if (d > 32) ++count;
    }
  }
  return {largest, count};
}

}  // namespace

// Leaving out what lies within a fraction of a pixel changes the picture by
// no more than antialiasing noise, for the track line with curtain and dots
// and for both graph curves.
TEST(TrackRenderer, LevelOfDetailLooksTheSame) {
  const auto track = denseTrack();
  TrackScene scene;
  scene.track = track.get();
  scene.cursor = 30000;
  scene.markA = 10000;
  scene.markB = 10400;
  scene.showHeight = true;
  scene.showWaypoints = true;
  ViewParameters parameters;
  parameters.width = 256;
  parameters.height = 256;
  parameters.minLatitude = 47.05;
  parameters.maxLatitude = 47.25;
  parameters.minLongitude = 11.0;
  parameters.maxLongitude = 11.35;
  parameters.baseElevation = 500;
  parameters.angleX = 30;
  const ViewProjection view(parameters);
  Canvas exact(256, 256), reduced(256, 256);
  TrackRenderer renderer;
  renderer.exact = true;
  renderer.drawTrackCanvas(exact.cr, 256, 256, scene, view);
  renderer.exact = false;
  renderer.drawTrackCanvas(reduced.cr, 256, 256, scene, view);
  reduced.save(::testing::TempDir() + "dense-reduced.png");
  const auto [largest, count] = difference(exact, reduced, 256, 256);
  EXPECT_LT(count, 256 * 256 / 1000) << "largest difference " << largest;

  for (StatisticMode mode : {StatisticMode::Height, StatisticMode::HeightAndSpeed}) {
    Canvas graphExact(520, 130), graphReduced(520, 130);
    renderer.exact = true;
    renderer.drawStatisticsCanvas(graphExact.cr, 520, 130, *track, mode, 20000);
    renderer.exact = false;
    renderer.drawStatisticsCanvas(graphReduced.cr, 520, 130, *track, mode, 20000);
    graphExact.save(::testing::TempDir() + "dense-graph-exact.png");
    graphReduced.save(::testing::TempDir() + "dense-graph-reduced.png");
    // The curves' outline per column: where the ink starts and ends. Edge
    // pixels shift a little where a column's many tiny zigzags are drawn
    // through their extremes only; the band of each column stays.
    int columns = 0, close = 0, largestShift = 0;
    for (int x = 14; x < 506; ++x) {
      auto ink = [](const testing_cairo::Rgba& c) {
        return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 80;
      };
      int topE = -1, bottomE = -1, topR = -1, bottomR = -1;
      for (int y = 20; y < 130; ++y) {  // below the maximum's label
        if (ink(graphExact.at(x, y))) { if (topE < 0) topE = y; bottomE = y; }
        if (ink(graphReduced.at(x, y))) { if (topR < 0) topR = y; bottomR = y; }
      }
      const int shift = std::max(std::abs(topE - topR), std::abs(bottomE - bottomR));
      largestShift = std::max(largestShift, shift);
      ++columns;
      if (shift <= 2) ++close;
    }
    EXPECT_LE(largestShift, 5) << "mode " << static_cast<int>(mode);
    EXPECT_GE(close, columns * 97 / 100) << "mode " << static_cast<int>(mode);
    const auto [graphLargest, graphCount] = difference(graphExact, graphReduced, 520, 130);
    EXPECT_LT(graphCount, 520 * 130 / 10)
        << "mode " << static_cast<int>(mode) << ", largest difference " << graphLargest;
  }
}
