// The map's cached image drawn by the engine's worker threads: a zoom
// shows the earlier image until the new tiles arrive, quick zooms keep the
// map around the view, and a thread limit leaves the drawing to the
// window's thread. (Run under ThreadSanitizer as well.)
#include <gtest/gtest.h>

#include <string>
#include <system_error>

#include "CairoPixels.h"
#include "EngineFixture.h"
#include "MapRenderer.h"
#include "TestTowns.h"
#include "ThreadStartLimit.h"
#include "Geodesy.h"
#include "ViewProjection.h"

using apptest::EngineTest;
using apptest::makeTrack;

// The dense town under a track across it, its image drawn by workers.
class EngineMapWorkers : public EngineTest {
 protected:
  Track* track = nullptr;

  void showTown(int workers) {
    track = makeTrack({{47.0, 11.0, 500, 0}, {47.1, 11.1, 500, 10}});
    show({track});
    engine.mMapWays = testtowns::denseTown();
    ++engine.mMapRevision;
    engine.startMapWorkers(workers);
  }

  // Whether a 520 x 522 canvas shows the motorway at a position on it in
  // the current view.
  bool showsTheMotorway(const testing_cairo::Canvas& canvas, double latitude, double longitude) {
    ViewParameters view = engine.viewParameters(track);
    view.width = 520;
    view.height = 522;
    double x, y;
    ViewProjection(view).project(latitude, longitude, geodesy::baseElevation(*track), x, y);
    const auto road = canvas.at(static_cast<int>(x), static_cast<int>(y));
    const bool shown = testing_cairo::near(road, 225, 110, 46, 40);
    if (!shown) ADD_FAILURE() << "at " << x << ", " << y << ": " << testing_cairo::describe(road);
    return shown;
  }
};

TEST_F(EngineMapWorkers, AZoomShowsTheEarlierImageUntilTheNewTilesArrive) {
  showTown(2);
  testing_cairo::Canvas first(520, 522);
  // Nothing to stand in yet: the first image's tiles in view are waited for.
  engine.drawCachedMap(first.cr, track);
  EXPECT_TRUE(engine.mMapCacheTiles.tileDrawn(1, 1));
  EXPECT_FALSE(engine.mMapAwaitingTiles);
  ASSERT_TRUE(testtowns::waitForTheMap(engine));

  // Zoomed and turned: the call returns before the workers have drawn a
  // tile, and the earlier image shows the motorway where it now lies.
  engine.mZoom = 1.7;
  engine.mAngleZ = 25;
  testing_cairo::Canvas zoomed(520, 522);
  engine.drawCachedMap(zoomed.cr, track);
  EXPECT_FALSE(engine.mMapCacheTiles.tileDrawn(1, 1));
  EXPECT_TRUE(engine.mMapAwaitingTiles);
  EXPECT_TRUE(showsTheMotorway(zoomed, 47.07, 11.03));

  // Once the tiles are in, the new image alone is shown.
  ASSERT_TRUE(testtowns::waitForTheMap(engine));
  testing_cairo::Canvas finished(520, 522), image(520, 522);
  engine.drawCachedMap(finished.cr, track);
  EXPECT_TRUE(engine.mMapPreview.empty());
  EXPECT_FALSE(engine.mMapAwaitingTiles);
  cairo_set_source_surface(image.cr, engine.mMapCache, -520, -522);
  cairo_paint(image.cr);
  long differing = 0;
  for (int py = 0; py < 522; py += 3) {
    for (int px = 0; px < 520; px += 3) {
      const auto a = finished.at(px, py), b = image.at(px, py);
      differing += a.r != b.r || a.g != b.g || a.b != b.b;
    }
  }
  EXPECT_EQ(differing, 0);

  // A new map has nothing to stand in for it: its tiles are waited for.
  ++engine.mMapRevision;
  engine.mZoom = 1.2;
  engine.drawCachedMap(finished.cr, track);
  EXPECT_TRUE(engine.mMapPreview.empty());
  EXPECT_TRUE(engine.mMapCacheTiles.tileDrawn(1, 1));
}

TEST_F(EngineMapWorkers, QuickZoomsKeepTheMapAroundTheView) {
  // One worker: it draws the tile below the middle fifth, long after the
  // middle.
  showTown(1);
  testing_cairo::Canvas canvas(520, 522);
  engine.drawCachedMap(canvas.cr, track);
  ASSERT_TRUE(testtowns::waitForTheMap(engine));

  // Zoomed in: the new image gets its part in view, and is shown once
  // more, while the workers still draw the tiles around it.
  engine.mZoom = 1.7;
  engine.mAngleZ = 25;
  engine.drawCachedMap(canvas.cr, track);
  engine.mMapCacheTiles.drawVisible(0, 0);
  engine.drawCachedMap(canvas.cr, track);
  EXPECT_FALSE(engine.mMapAwaitingTiles);
  ASSERT_FALSE(engine.mMapCacheTiles.tileDrawn(1, 2)) << "the tiles around the view take a while";

  // Zoomed out at once: the stand-in shows the motorway (from the first
  // image) also where the tile below the second one's middle was missing.
  engine.mZoom = 0.8;
  testing_cairo::Canvas zoomedOut(520, 522);
  engine.drawCachedMap(zoomedOut.cr, track);
  EXPECT_TRUE(engine.mMapAwaitingTiles);
  EXPECT_TRUE(showsTheMotorway(zoomedOut, 47.015, 11.085));
  ASSERT_TRUE(testtowns::waitForTheMap(engine));
}

TEST_F(EngineMapWorkers, ThreadsThatCannotStartLeaveTheMapToTheWindowsThread) {
  track = makeTrack({{47.0, 11.0, 500, 0}, {47.1, 11.1, 500, 10}});
  show({track});
  engine.mMapWays = testtowns::denseTown();
  ++engine.mMapRevision;
  testing::internal::CaptureStderr();
  {
    // Two of four threads start.
    testthreads::ThreadStartLimit limit(2);
    engine.startMapWorkers(4);
    EXPECT_EQ(limit.refused(), 1);
  }
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(engine.mMapCacheTiles.workers(), 0);
  EXPECT_NE(log.find("The map drawing threads could not start"), std::string::npos) << log;
  // Drawn as without workers: the image is complete after the idle frames.
  testing_cairo::Canvas canvas(520, 522);
  engine.drawCachedMap(canvas.cr, track);
  EXPECT_TRUE(engine.mMapCacheTiles.tileDrawn(1, 1));
  while (engine.completeMapCache()) {
  }
  EXPECT_TRUE(engine.mMapCacheTiles.complete());
  EXPECT_TRUE(showsTheMotorway(canvas, 47.07, 11.03));
}
