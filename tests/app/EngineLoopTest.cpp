// The program's main loop: at rest it draws no frames while the map's
// workers finish the cached image in the background, and wheel turns that
// queued up zoom once by all their notches.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "EngineFixture.h"
#include "GpxAnalyzer.h"
#include "GuiCairoPanel.h"
#include "GuiEvents.h"
#include "MainWindowFixture.h"
#include "MapCacheTiles.h"
#include "MapRenderer.h"
#include "TestTowns.h"
#include "Track.h"
#include "WayPoint.h"

using apptest::MainWindowTest;
using apptest::makeTrack;

namespace {

using Clock = std::chrono::steady_clock;

// ThreadSanitizer makes the map's workers several times slower: the times
// the loop is given stretch by this much.
#if defined(__SANITIZE_THREAD__)
constexpr int kSlowdown = 5;
#else
constexpr int kSlowdown = 1;
#endif

// The program's engine, counting its frames; a user event with code 99
// ends the loop and notes how far the map's image had come.
class CountingEngine : public TrelvanoEngine {
 public:
  Clock::time_point start = Clock::now();
  std::vector<double> frames;
  bool tilesCompleteAtEnd = false;
  bool imageAsDrawnOnOneThread = false;

  void onFrame(AppWindow* window) override {
    frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    TrelvanoEngine::onFrame(window);
  }
  void onEvent(AppWindow* window, GuiEvent& event) override {
    if (event.raw && event.raw->type == SDL_USEREVENT && event.raw->user.code == 99) {
      tilesCompleteAtEnd = mMapCache != nullptr && mMapCacheTiles.complete();
      imageAsDrawnOnOneThread = tilesCompleteAtEnd && cacheIsTheImageDrawnOnOneThread();
      shutdown();
      return;
    }
    TrelvanoEngine::onEvent(window, event);
  }

  // The workers' image against the same tiles drawn one after the other
  // on this thread.
  bool cacheIsTheImageDrawnOnOneThread() {
    Track* track = currentTrack();
    const int width = static_cast<int>(canvasWidth()), height = static_cast<int>(canvasHeight());
    cairo_surface_t* alone = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3 * width, 3 * height);
    cairo_t* cr = cairo_create(alone);
    prepareMapCacheContext(cr, width, height);
    cairo_destroy(cr);
    MapCacheTiles tiles;
    tiles.start(alone, mMapWays, viewParameters(track), track->getWayPoint(0)->getElevation(),
                width, height);
    while (tiles.drawNext()) {
    }
    cairo_surface_flush(alone);
    cairo_surface_flush(mMapCache);
    const int stride = cairo_image_surface_get_stride(alone);
    const bool same = stride == cairo_image_surface_get_stride(mMapCache) &&
                      std::memcmp(cairo_image_surface_get_data(alone),
                                  cairo_image_surface_get_data(mMapCache),
                                  static_cast<size_t>(stride) * 3 * height) == 0;
    cairo_surface_destroy(alone);
    return same;
  }
};

class EngineLoop : public ::testing::Test {
 protected:
  apptest::EngineFont font;
  CountingEngine engine;
  AppWindow* window = nullptr;
  std::filesystem::path savedDirectory;

  void SetUp() override {
    savedDirectory = std::filesystem::current_path();
    std::filesystem::current_path(TRELVANO_SOURCE_DIR);
    window = GuiEngine::createAppWindow(&engine, "Trelvano test", SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, 1100, 720, SDL_WINDOW_SHOWN,
                                        SDL_Color{200, 200, 200, 255});
    ASSERT_NE(window, nullptr);
    MainAppWindow = window;
    engine.attach(window, false);
  }
  void TearDown() override {
    MainAppWindow = nullptr;
    std::filesystem::current_path(savedDirectory);
  }
};

TEST_F(EngineLoop, AtRestNoFramesAreDrawnAndTheWorkersFinishTheMap) {
  // The track without the map search beside it (no download).
  ASSERT_TRUE(engine.adoptGpx(std::unique_ptr<Gpx>(AnalyzeXmlFile("data/test-track.gpx")),
                              "data/test-track.gpx"));
  engine.loadInitialMap("data/test-map.osm");
  ASSERT_FALSE(engine.mMapWays.empty());
  engine.mZoom = 2.5;  // a view whose tiles take the workers a while
  engine.mAngleZ = 30;
  std::thread quit([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1800 * kSlowdown));
    SDL_Event e = guitest::userEvent(99);
    SDL_PushEvent(&e);
  });
  engine.start = Clock::now();
  engine.run();
  quit.join();
  ASSERT_FALSE(engine.frames.empty());
  // (The event that ends the loop is drawn as well, at 1.8 s.)
  int late = 0;
  for (double t : engine.frames) late += t > 1000 * kSlowdown && t < 1800 * kSlowdown - 50;
  EXPECT_EQ(late, 0) << "a window at rest draws nothing (" << engine.frames.size()
                     << " frames in all)";
  EXPECT_TRUE(engine.tilesCompleteAtEnd) << "the workers' tiles reached the image meanwhile";
  EXPECT_TRUE(engine.imageAsDrawnOnOneThread);
}

class EngineWheel : public MainWindowTest {};

TEST_F(EngineWheel, TurnsThatQueuedUpZoomOnceByAllTheirNotches) {
  auto gpx = std::make_unique<Gpx>();
  gpx->addTrack(makeTrack({{47.0, 11.0, 500, 0}, {47.1, 11.1, 600, 60}}, "Walk"));
  ASSERT_TRUE(engine.adoptGpx(std::move(gpx), "/tracks/walk.gpx"));
  const int x0 = engine.mCanvas->x, y0 = engine.mCanvas->y;
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  for (const auto& [dx, notches] : {std::pair{100, 1}, {105, 1}, {110, 1}}) {
    SDL_Event e = guitest::wheel(window->id, x0 + dx, y0 + 50, notches);
    SDL_PushEvent(&e);
  }
  SDL_Event e;
  ASSERT_TRUE(engine.pollEvent(e));
  engine.routeEvent(e);
  EXPECT_FALSE(engine.pollEvent(e)) << "one event for the three turns";
  EXPECT_NEAR(engine.mZoom, 1.5 * 1.5 * 1.5, 1e-12);
  // Around the pointer's last place: that point of the map stays put.
  const double cx = engine.canvasWidth() / 2, cy = engine.canvasHeight() / 2;
  EXPECT_NEAR(engine.mPanX, (110 - cx) * (1 - 3.375), 1e-9);
  EXPECT_NEAR(engine.mPanY, (50 - cy) * (1 - 3.375), 1e-9);

  // Turns back and forth that cancel zoom nowhere; two notches out zoom
  // out twice.
  for (int notches : {1, -1}) {
    SDL_Event turn = guitest::wheel(window->id, x0 + 110, y0 + 50, notches);
    SDL_PushEvent(&turn);
  }
  ASSERT_TRUE(engine.pollEvent(e));
  engine.routeEvent(e);
  EXPECT_NEAR(engine.mZoom, 3.375, 1e-12);
  send(guitest::wheel(window->id, x0 + 110, y0 + 50, -2));
  EXPECT_NEAR(engine.mZoom, 1.5, 1e-12);
}

}  // namespace

class EngineMapArrival : public MainWindowTest {};

TEST_F(EngineMapArrival, TilesTheCanvasWaitsForRedrawItButNotTheGraph) {
  auto gpx = std::make_unique<Gpx>();
  gpx->addTrack(makeTrack({{47.0, 11.0, 500, 0}, {47.1, 11.1, 600, 60}}, "Walk"));
  ASSERT_TRUE(engine.adoptGpx(std::move(gpx), "/tracks/walk.gpx"));
  engine.mMapWays = testtowns::denseTown();
  ++engine.mMapRevision;
  engine.startMapWorkers(1);
  engine.drawTrack();
  ASSERT_TRUE(testtowns::waitForTheMap(engine));

  // A zoom: the earlier image stands in while the worker draws.
  engine.mZoom = 1.7;
  engine.drawTrack();
  ASSERT_TRUE(engine.mMapAwaitingTiles);
  engine.mCanvas->contentDirty = false;
  engine.mStatCanvas->contentDirty = false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!engine.mMapTilesArrived && std::chrono::steady_clock::now() < end) {
    engine.advanceMapCache();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(engine.mMapTilesArrived) << "a finished tile was put in";
  engine.drawTrack();
  EXPECT_TRUE(engine.mCanvas->contentDirty) << "the canvas shows the tile";
  EXPECT_FALSE(engine.mStatCanvas->contentDirty) << "the graph did not change";

  // Once all is in, nothing more is drawn for the map.
  ASSERT_TRUE(testtowns::waitForTheMap(engine));
  engine.drawTrack();
  EXPECT_FALSE(engine.mMapAwaitingTiles);
  engine.mCanvas->contentDirty = false;
  engine.advanceMapCache();
  engine.drawTrack();
  EXPECT_FALSE(engine.mCanvas->contentDirty);
}
