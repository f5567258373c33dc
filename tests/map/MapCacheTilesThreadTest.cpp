// The map's cached image drawn on worker threads: the same image as drawn
// in one go, tiles of an image no longer wanted never reach the next one,
// the workers let go of the ways when stopped, and they wake the window.
// Text drawn on several threads at once comes out as drawn on one.
#include <gtest/gtest.h>

#include <cairo.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "MapCacheTiles.h"
#include "MapRenderer.h"
#include "MapTileWorkers.h"
#include "SharedTestData.h"
#include "TestViews.h"
#include "ThreadStartLimit.h"

namespace {

ViewParameters townView(double zoom, int angleZ) {
  return testviews::boxView(200, 180, 47.0, 11.0, 0.1, zoom, angleZ);
}

// Streets, paths, rivers and named areas spread over three times the view,
// a third of them named so that the labels cross tile edges.
std::vector<OsmWay> namedTown() {
  static const OsmFeature kLines[] = {OsmFeature::PrimaryRoad, OsmFeature::LocalRoad,
                                      OsmFeature::Path, OsmFeature::Railway,
                                      OsmFeature::Waterway};
  static const OsmFeature kAreas[] = {OsmFeature::Forest, OsmFeature::Grass,
                                      OsmFeature::Building, OsmFeature::WaterArea};
  uint64_t seed = 11;
  auto random = [&seed]() {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(seed >> 11) / static_cast<double>(1ull << 53);
  };
  std::vector<OsmWay> ways;
  for (int i = 0; i < 600; ++i) {
    OsmWay w;
    double lat = 46.95 + 0.2 * random();
    double lon = 10.95 + 0.2 * random();
    if (i % 4 == 0) {
      w.feature = kAreas[i % 4 == 0 ? (i / 4) % 4 : 0];
      const double size = 0.0005 + 0.004 * random();
      w.points = {{lat, lon}, {lat + size, lon + size * 0.3}, {lat + size * 0.8, lon + size},
                  {lat, lon}};
      w.area = true;
    } else {
      w.feature = kLines[i % 5];
      for (int k = 0; k < 20; ++k) {
        w.points.push_back({lat, lon});
        lat += 0.0008 * (random() - 0.5);
        lon += 0.0008 * (random() - 0.2);
      }
      w.bridge = i % 11 == 0;
      w.tunnel = i % 13 == 0;
    }
    if (i % 3 == 0) w.name = "Gasse " + std::to_string(i);
    ways.push_back(std::move(w));
  }
  return ways;
}

std::vector<OsmWay> readRealMap() {
  const std::string path = sharedTestDataDir("osm") + "north-bayreuth.osm";
  if (FILE* file = std::fopen(path.c_str(), "r")) {
    std::fclose(file);
    return readOsmMap(path);
  }
  return {};
}

// An image as the engine prepares the cache's: 3W x 3H, cleared.
struct CacheImage {
  cairo_surface_t* surface;
  explicit CacheImage(const ViewParameters& view) {
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(3 * view.width),
                                         static_cast<int>(3 * view.height));
    cairo_t* cr = cairo_create(surface);
    prepareMapCacheContext(cr, view.width, view.height);
    cairo_destroy(cr);
  }
  ~CacheImage() { cairo_surface_destroy(surface); }
  CacheImage(const CacheImage&) = delete;
  CacheImage& operator=(const CacheImage&) = delete;
};

// The image drawn in one go on this thread.
std::unique_ptr<CacheImage> drawnAtOnce(const std::vector<OsmWay>& ways,
                                        const ViewParameters& view) {
  auto image = std::make_unique<CacheImage>(view);
  cairo_t* cr = cairo_create(image->surface);
  prepareMapCacheContext(cr, view.width, view.height);
  const ViewProjection projection(view);
  drawMapGeometry(cr, ways, projection, view.zoom, 0);
  drawMapLabels(cr, ways, projection, view.zoom, 0, view.width, view.height);
  cairo_destroy(cr);
  cairo_surface_flush(image->surface);
  return image;
}

// Pixels in which two images of one size differ.
long differingPixels(cairo_surface_t* a, cairo_surface_t* b) {
  cairo_surface_flush(a);
  cairo_surface_flush(b);
  const int width = cairo_image_surface_get_width(a);
  const int height = cairo_image_surface_get_height(a);
  const int stride = cairo_image_surface_get_stride(a);
  const auto* pa = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(a));
  const auto* pb = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(b));
  long differing = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) differing += pa[y * stride / 4 + x] != pb[y * stride / 4 + x];
  }
  return differing;
}

long inkedPixels(cairo_surface_t* image) {
  cairo_surface_flush(image);
  const int width = cairo_image_surface_get_width(image);
  const int height = cairo_image_surface_get_height(image);
  const int stride = cairo_image_surface_get_stride(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  long inked = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) inked += data[y * stride + x * 4 + 3] != 0;
  }
  return inked;
}

// Waits (at most 20 s) until `done` holds, placing finished tiles.
template <typename Done>
bool placeUntil(MapCacheTiles& tiles, Done done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    if (tiles.placeFinished() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

struct ThreadedCase {
  const char* name;
  int workers;
  double zoom;
  int angleZ;
  bool finishInBackground;  // placeFinished() while idle, else drawNext()
};

class MapCacheTilesOnWorkers : public ::testing::TestWithParam<ThreadedCase> {};

TEST_P(MapCacheTilesOnWorkers, TheFinishedImageIsTheImageDrawnInOneGo) {
  const ThreadedCase& c = GetParam();
  const std::vector<OsmWay> ways = namedTown();
  const ViewParameters view = townView(c.zoom, c.angleZ);
  const auto once = drawnAtOnce(ways, view);
  ASSERT_GT(inkedPixels(once->surface), 10000) << "the town must show";

  CacheImage tiled(view);
  MapCacheTiles tiles;
  tiles.setWorkers(c.workers);
  ASSERT_EQ(tiles.workers(), c.workers);
  tiles.start(tiled.surface, ways, view, 0, static_cast<int>(view.width),
              static_cast<int>(view.height));
  EXPECT_EQ(tiles.drawVisible(0, 0), 1);
  EXPECT_TRUE(tiles.tileDrawn(1, 1));
  if (c.finishInBackground) {
    ASSERT_TRUE(placeUntil(tiles, [&] { return tiles.complete(); })) << "the workers never finished";
  } else {
    int more = 0;
    while (tiles.drawNext()) ++more;
    EXPECT_EQ(more, 8);
  }
  EXPECT_TRUE(tiles.complete());
  EXPECT_EQ(differingPixels(once->surface, tiled.surface), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Views, MapCacheTilesOnWorkers,
    ::testing::Values(ThreadedCase{"no_workers", 0, 3.0, 37, false},
                      ThreadedCase{"no_workers_turned", 0, 2.5, 120, false},
                      ThreadedCase{"one_worker_waited_for", 1, 1.0, 0, false},
                      ThreadedCase{"two_workers_waited_for", 2, 3.0, 37, false},
                      ThreadedCase{"two_workers_in_background", 2, 1.0, 0, true},
                      ThreadedCase{"four_workers_in_background_turned", 4, 2.5, 120, true}),
    [](const ::testing::TestParamInfo<ThreadedCase>& info) { return info.param.name; });

TEST(MapCacheTilesThreads, TheRealMapDrawnByWorkersIsTheMapDrawnAtOnce) {
  const std::vector<OsmWay> ways = readRealMap();
  if (ways.empty()) GTEST_SKIP() << "shared test data not found: north-bayreuth.osm";
  ViewParameters view = testviews::waysView(ways, 400, 300);
  view.zoom = 2.5;
  view.angleZ = 20;
  const auto once = drawnAtOnce(ways, view);
  CacheImage tiled(view);
  MapCacheTiles tiles;
  tiles.setWorkers(2);
  tiles.start(tiled.surface, ways, view, 0, 400, 300);
  // Panned so that four tiles show: two workers and this thread share them.
  EXPECT_EQ(tiles.drawVisible(-200, -60), 4);
  ASSERT_TRUE(placeUntil(tiles, [&] { return tiles.complete(); }));
  EXPECT_EQ(differingPixels(once->surface, tiled.surface), 0);
}

TEST(MapCacheTilesThreads, ANewViewDropsTheTilesOfTheOldOne) {
  const std::vector<OsmWay> ways = namedTown();
  const ViewParameters first = townView(1, 0), second = townView(2, 45);
  const auto once = drawnAtOnce(ways, second);
  CacheImage image(second);
  MapCacheTiles tiles;
  tiles.setWorkers(2);
  // Several views in a row, as a wheel spun fast asks for: each new start
  // drops what the last one had not drawn, and tiles still being drawn
  // for it must not land in the new image.
  for (int round = 0; round < 5; ++round) {
    CacheImage old(first);
    tiles.start(old.surface, ways, round % 2 ? first : townView(1.5, 10 * round), 0, 200, 180);
    tiles.drawVisible(0, 0);
  }
  tiles.start(image.surface, ways, second, 0, 200, 180);
  ASSERT_TRUE(placeUntil(tiles, [&] { return tiles.complete(); }));
  EXPECT_EQ(differingPixels(once->surface, image.surface), 0);
}

TEST(MapCacheTilesThreads, AfterStopTheWaysMayGo) {
  // The ways live on the heap and are freed right after stop(): a worker
  // still reading them would be caught by the sanitizers.
  auto ways = std::make_unique<std::vector<OsmWay>>(namedTown());
  const ViewParameters view = townView(2, 30);
  CacheImage image(view);
  MapCacheTiles tiles;
  tiles.setWorkers(2);
  tiles.start(image.surface, *ways, view, 0, 200, 180);
  tiles.stop();
  EXPECT_TRUE(tiles.complete()) << "a stopped image is left alone";
  EXPECT_EQ(tiles.placeFinished(), 0);
  ways.reset();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(tiles.drawNext());
}

TEST(MapCacheTilesThreads, FinishedTilesWakeTheWindowOnceUntilTaken) {
  const std::vector<OsmWay> ways = namedTown();
  const ViewParameters view = townView(1, 0);
  CacheImage image(view);
  MapCacheTiles tiles;
  std::atomic<int> wakes{0};
  tiles.setWakeHook([&wakes] { ++wakes; });
  tiles.setWorkers(2);
  tiles.start(image.surface, ways, view, 0, 200, 180);
  // Nothing is taken while the workers draw all nine tiles: one wake.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (wakes.load() == 0 && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(wakes.load(), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(wakes.load(), 1) << "further tiles wait for the window to take the first";
  int placed = tiles.placeFinished();
  EXPECT_GE(placed, 1);
  if (!tiles.complete()) {
    // Tiles finished after the taking wake the window again.
    ASSERT_TRUE(placeUntil(tiles, [&] { return tiles.complete(); }));
  }
  EXPECT_TRUE(tiles.complete());
  EXPECT_EQ(differingPixels(drawnAtOnce(ways, view)->surface, image.surface), 0);
}

TEST(MapCacheTilesThreads, AWakeLeftUnansweredByAForgottenImageDoesNotSilenceTheNext) {
  const std::vector<OsmWay> ways = namedTown();
  const ViewParameters view = townView(1, 0);
  CacheImage first(view), second(view);
  MapCacheTiles tiles;
  std::atomic<int> wakes{0};
  tiles.setWakeHook([&wakes] { ++wakes; });
  tiles.setWorkers(2);
  auto waitForWakes = [&](int count) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (wakes.load() < count && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return wakes.load() >= count;
  };
  tiles.start(first.surface, ways, view, 0, 200, 180);
  ASSERT_TRUE(waitForWakes(1));
  tiles.forget();  // the map was hidden before the window took the tiles
  tiles.start(second.surface, ways, view, 0, 200, 180);
  EXPECT_TRUE(waitForWakes(2)) << "the new image's tiles wake the window";
  ASSERT_TRUE(placeUntil(tiles, [&] { return tiles.complete(); }));
}

TEST(MapTileWorkersTest, CancelAllDropsWaitingJobsAndWaitsForRunningOnes) {
  MapTileWorkers workers(2);
  std::atomic<int> started{0}, finished{0};
  std::atomic<bool> release{false};
  for (int i = 0; i < 10; ++i) {
    workers.post([&] {
      ++started;
      while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ++finished;
    });
  }
  while (started.load() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    release = true;
  });
  workers.cancelAll();
  EXPECT_EQ(finished.load(), 2) << "the two running jobs ended before cancelAll returned";
  EXPECT_EQ(started.load(), 2) << "the eight waiting jobs never ran";
  releaser.join();
  std::atomic<int> after{0};
  workers.post([&] { ++after; });
  workers.cancelAll();  // may drop it or wait for it
  workers.post([&] { ++after; });
  while (after.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_GE(after.load(), 1) << "the workers go on after a cancel";
}

// Under a thread limit: the threads that started end again and the
// error reaches the caller, which draws without workers; the program is
// not ended (as it would be by threads left joinable).
TEST(MapTileWorkersTest, ThreadsThatCannotStartAreReportedAndThoseStartedEnd) {
  for (int allowed : {0, 1, 3}) {
    SCOPED_TRACE(allowed);
    testthreads::ThreadStartLimit limit(allowed);
    EXPECT_THROW(MapTileWorkers workers(4), std::system_error);
    EXPECT_EQ(limit.refused(), 1);
  }
  // The cached image goes on with the calling thread alone.
  MapCacheTiles tiles;
  {
    testthreads::ThreadStartLimit limit(1);
    EXPECT_THROW(tiles.setWorkers(2), std::system_error);
  }
  EXPECT_EQ(tiles.workers(), 0);
  const std::vector<OsmWay> ways = namedTown();
  const ViewParameters view = townView(1.0, 0);
  CacheImage image(view);
  tiles.start(image.surface, ways, view, 0, 200, 180);
  while (tiles.drawNext()) {
  }
  EXPECT_TRUE(tiles.complete());
  EXPECT_EQ(differingPixels(drawnAtOnce(ways, view)->surface, image.surface), 0);
}

TEST(MapTileWorkersTest, AJobThatThrowsIsDroppedAndTheThreadGoesOn) {
  MapTileWorkers workers(1);
  std::atomic<int> done{0};
  testing::internal::CaptureStderr();
  workers.post([] { throw std::bad_alloc(); });
  workers.post([] { throw 7; });
  workers.post([&] { ++done; });
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (done.load() == 0 && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  workers.cancelAll();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(done.load(), 1) << "the job after them ran on the same thread";
  EXPECT_NE(log.find("A map drawing thread dropped a tile: std::bad_alloc\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find("A map drawing thread dropped a tile: unknown error\n"), std::string::npos)
      << log;
}

// Cairo's text functions on their own contexts from several threads at
// once: the labels come out as drawn on one thread (cairo's font caches
// and fontconfig are shared between the threads).
TEST(MapLabelsOnThreads, TextDrawnOnFourThreadsAtOnceIsTheTextDrawnOnOne) {
  const std::vector<OsmWay> ways = namedTown();
  const ViewParameters view = townView(2, 15);
  const ViewProjection projection(view);
  auto draw = [&](cairo_surface_t* target) {
    cairo_t* cr = cairo_create(target);
    prepareMapCacheContext(cr, view.width, view.height);
    drawMapLabels(cr, ways, projection, view.zoom, 0, view.width, view.height);
    cairo_destroy(cr);
    cairo_surface_flush(target);
  };
  CacheImage reference(view);
  draw(reference.surface);
  ASSERT_GT(inkedPixels(reference.surface), 2000) << "labels must show";
  constexpr int kThreads = 4, kRounds = 3;
  std::vector<long> differing(kThreads * kRounds, -1);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        CacheImage mine(view);
        draw(mine.surface);
        differing[t * kRounds + round] = differingPixels(reference.surface, mine.surface);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (size_t i = 0; i < differing.size(); ++i) EXPECT_EQ(differing[i], 0) << "drawing " << i;
}

}  // namespace
