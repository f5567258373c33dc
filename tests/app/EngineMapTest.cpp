/*
 * Tests the engine's map: loading OSM files into mMapWays, where every successful load raises
 * mMapRevision and a failed one changes nothing, and the cached map image. The cache is a surface
 * three canvases wide and three high. drawCachedMap draws its middle tile at once, and each call
 * of completeMapCache adds one more tile. The image is reused while the pan stays within a margin,
 * and it is rebuilt when the pan leaves that margin or the revision changes. Each test shows a
 * track built by makeTrack, writes small OSM text with writeMap, and reads the engine's fields
 * directly.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#include "CairoPixels.h"
#include "EngineFixture.h"
#include "MapRenderer.h"
#include "TestTowns.h"
#include "TrackStatistics.h"
#include "ViewProjection.h"

using apptest::EngineTest;
using apptest::makeTrack;

namespace {

// Writes into the test temporary folder and returns the full path. Reusing a name overwrites the
// file, so loading "small.osm" again reads the same text.
std::string writeMap(const std::string& name, const std::string& text) {
  const std::string path = ::testing::TempDir() + name;
  std::ofstream(path) << text;
  return path;
}

// Two nodes and one way between them tagged as a named primary road: one map feature.
const char* kSmallMap =
    "<osm>\n"
    "<node id='1' lat='47.04' lon='11.00'/>\n"
    "<node id='2' lat='47.06' lon='11.10'/>\n"
    "<way id='10'>\n<nd ref='1'/>\n<nd ref='2'/>\n<tag k='highway' v='primary'/>\n"
    "<tag k='name' v='Main road'/>\n</way>\n</osm>\n";

}  // namespace

class EngineMap : public EngineTest {};

TEST_F(EngineMap, LoadingKeepsThePreviousMapOnErrors) {
  // The first successful load raises the revision to 1.
  engine.loadMap(writeMap("small.osm", kSmallMap));
  ASSERT_EQ(engine.mMapWays.size(), 1u);
  EXPECT_EQ(engine.mMapRevision, 1u);
  EXPECT_EQ(engine.statusText(), "small.osm  |  1 map features loaded");

  // "+1" is rejected as an XML number. The ways and the revision from small.osm stay.
  engine.loadMap(writeMap("bad.osm", "<node id='1' lat='+1' lon='2'/>\n"));
  EXPECT_EQ(engine.statusText(), "Invalid OSM map: Invalid XML number: +1");
  EXPECT_EQ(engine.mMapWays.size(), 1u);
  EXPECT_EQ(engine.mMapRevision, 1u);

  // A coordinate that is a number but no place stops the load the same way,
  // naming the node; the map loaded before stays.
  engine.loadMap(writeMap("nan.osm", std::string(kSmallMap) + "<node id='77' lat='nan' lon='2'/>\n"));
  EXPECT_EQ(engine.statusText(), "Invalid OSM map: Invalid coordinates of node 77: nan, 2");
  EXPECT_EQ(engine.mMapWays.size(), 1u);
  EXPECT_EQ(engine.mMapRevision, 1u);

  // A file that cannot be opened leaves mMapPath on the last map that did load.
  engine.loadMap("/nonexistent/none.osm");
  EXPECT_EQ(engine.statusText(), "Could not open OSM map: /nonexistent/none.osm");
  EXPECT_EQ(engine.mMapPath, ::testing::TempDir() + "small.osm");
}

TEST_F(EngineMap, InfoCountsWaysAndAreasFromRelations) {
  const std::string lake =
      "<osm><node id='1' lat='47.04' lon='11.00'/><node id='2' lat='47.06' lon='11.10'/>"
      "<node id='3' lat='47.07' lon='11.00'/>"
      "<way id='10'><nd ref='1'/><nd ref='2'/><tag k='highway' v='primary'/></way>"
      "<way id='20'><nd ref='1'/><nd ref='2'/><nd ref='3'/><nd ref='1'/></way>"
      "<relation id='30'><member type='way' ref='20' role='outer'/>"
      "<tag k='type' v='multipolygon'/><tag k='natural' v='water'/></relation></osm>";
  engine.loadMap(writeMap("lake.osm", lake));
  // The multipolygon relation turns way 20 into the lake. The way itself carries no tags, so the
  // area is counted once: road plus lake makes 2.
  ASSERT_EQ(engine.mMapWays.size(), 2u) << "the road and the lake; the lake's way has no tags";
  EXPECT_EQ(engine.statusText(), "lake.osm  |  2 map features loaded");
}

TEST_F(EngineMap, CacheIsReusedWhilePanningWithinItsMargin) {
  Track* track = makeTrack({{47.0, 11.0, 500, 0}, {47.1, 11.1, 500, 10}});
  show({track});
  engine.loadMap(writeMap("small.osm", kSmallMap));
  testing_cairo::Canvas canvas(520, 522);
  engine.drawCachedMap(canvas.cr, track);
  cairo_surface_t* first = engine.mMapCache;
  ASSERT_NE(first, nullptr);
  // 1560 is 3 × 520: the cache spans three canvas widths.
  EXPECT_EQ(cairo_image_surface_get_width(first), 1560);

  // The margin is 0.8 × 520 = 416 px. At exactly that pan the old image stays, and its recorded
  // pan stays 0.
  engine.mPanX = 0.8 * 520;  // exactly the margin: reused
  engine.drawCachedMap(canvas.cr, track);
  EXPECT_EQ(engine.mMapCache, first);
  EXPECT_EQ(engine.mMapCachePanX, 0);

  engine.mPanX = 0.8 * 520 + 1;  // beyond it: rebuilt at the new pan
  engine.drawCachedMap(canvas.cr, track);
  EXPECT_EQ(engine.mMapCachePanX, 0.8 * 520 + 1);

  // Reloading the same file still raises the revision, and drawCachedMap rebuilds when
  // mMapCacheRevision lags behind it.
  const size_t revision = engine.mMapRevision;
  engine.loadMap(writeMap("small.osm", kSmallMap));
  EXPECT_EQ(engine.mMapRevision, revision + 1);
  engine.drawCachedMap(canvas.cr, track);
  EXPECT_EQ(engine.mMapCacheRevision, revision + 1) << "a new map rebuilds the cache";
}

TEST_F(EngineMap, TheCacheShowsItsMiddleAtOnceAndTheRestLater) {
  Track* track = makeTrack({{47.0, 11.0, 500, 0}, {47.1, 11.1, 500, 10}});
  show({track});
  engine.loadMap(writeMap("small.osm", kSmallMap));
  testing_cairo::Canvas canvas(520, 522);
  engine.drawCachedMap(canvas.cr, track);
  const MapCacheTiles& tiles = engine.mMapCacheTiles;
  // Tiles are indexed (column, row) in a 3 × 3 grid. (1, 1) is the middle, drawn on the first
  // call.
  EXPECT_TRUE(tiles.tileDrawn(1, 1));
  EXPECT_FALSE(tiles.tileDrawn(0, 1));

  // Panned right by half a canvas: the tile left of the middle shows.
  engine.mPanX = 260;
  engine.drawCachedMap(canvas.cr, track);
  EXPECT_TRUE(tiles.tileDrawn(0, 1));
  EXPECT_FALSE(tiles.complete());

  // completeMapCache returns true for each tile it draws. Of 9 tiles, (1, 1) and (0, 1) are
  // already drawn, and 260 px is within the 416 px margin, so 7 remain.
  int frames = 0;
  while (engine.completeMapCache()) ++frames;
  EXPECT_EQ(frames, 7);
  EXPECT_TRUE(tiles.complete());

  // A new map: the old image is not completed but rebuilt when painted.
  engine.mPanX = 0;
  engine.mZoom = 2;
  engine.drawCachedMap(canvas.cr, track);
  // loadMap raises the revision, so completeMapCache refuses to finish the stale zoom-2 image, and
  // only its middle tile exists.
  engine.loadMap(writeMap("small.osm", kSmallMap));
  EXPECT_FALSE(engine.completeMapCache());
  EXPECT_FALSE(tiles.tileDrawn(0, 1));
  engine.drawCachedMap(canvas.cr, track);
  EXPECT_TRUE(engine.completeMapCache());

  // With the map hidden nothing is drawn for it.
  engine.mShowMapEnabled = false;
  // With the map switched off there is no tile to draw, even though the cache is unfinished.
  EXPECT_FALSE(engine.completeMapCache());
}

TEST_F(EngineMap, TheFinishedCacheIsTheMapDrawnInOneGo) {
  Track* track = makeTrack({{47.0, 11.0, 500, 0}, {47.1, 11.1, 500, 10}});
  show({track});
  engine.loadMap(writeMap("small.osm", kSmallMap));
  engine.mZoom = 3;
  engine.mAngleZ = 30;
  testing_cairo::Canvas canvas(520, 522);
  engine.drawCachedMap(canvas.cr, track);
  while (engine.completeMapCache()) {
  }

  // 1560 × 1566 is three canvases each way, the same size as the cache.
  cairo_surface_t* once = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1560, 1566);
  cairo_t* cr = cairo_create(once);
  prepareMapCacheContext(cr, 520, 522);
  engine.drawMapGeometry(cr, track);
  engine.drawMapLabels(cr, track);
  cairo_destroy(cr);
  cairo_surface_flush(once);
  cairo_surface_flush(engine.mMapCache);
  // Both surfaces have the same width and format. Comparing stride × 1566 bytes requires the tiled
  // image to match the one-pass drawing byte for byte.
  const int stride = cairo_image_surface_get_stride(once);
  EXPECT_EQ(memcmp(cairo_image_surface_get_data(once),
                   cairo_image_surface_get_data(engine.mMapCache),
                   static_cast<size_t>(stride) * 1566),
            0);
  cairo_surface_destroy(once);
}

TEST_F(EngineMap, TheTrackCanvasShowsMapAndTrack) {
  Track* track = makeTrack({{47.0, 11.0, 500, 0}, {47.1, 11.1, 500, 10}});
  show({track});
  engine.loadMap(writeMap("small.osm", kSmallMap));
  testing_cairo::Canvas canvas(520, 522);
  engine.drawTrackCanvas(canvas.cr, 520, 522);
  canvas.save(::testing::TempDir() + "engine-canvas.png");
  // The primary road runs from (28, 307.4) through the centre (260, 261);
  // at x 110 it is at y 291, far from the track's diagonal.
  const auto road = canvas.at(110, 291);
  // The tolerance of 24 per channel allows for antialiasing at the sampled pixel.
  EXPECT_TRUE(testing_cairo::near(road, 234, 174, 108, 24)) << testing_cairo::describe(road);
  EXPECT_GT(canvas.at(20, 505).r, 200) << "the legend box sits at the bottom left";
}

TEST_F(EngineMap, DrawingWithoutPanelsOrTrackIsSafe) {
  // Runs with no track loaded and no panels. The only result checked is the empty background
  // colour, within 1.
  engine.drawTrack();
  testing_cairo::Canvas canvas(100, 100);
  engine.drawTrackCanvas(canvas.cr, 100, 100);
  EXPECT_TRUE(testing_cairo::near(canvas.at(25, 25), 245, 247, 250, 1));
}
