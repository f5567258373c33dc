// Map drawing: rebuilding the 3 x 3 canvas cache (geometry and labels) for
// maps of 10k and 100k ways, and the per-frame cost of painting the cached
// image while panning. A rebuild is timed three ways: drawn in one go,
// until the canvas shows it (what zooming waits for), and until all nine
// tiles are drawn (the counter gives the longest tile); the last two also
// with the tiles drawn on worker threads, at zoom 1 to 4 (wall time, so
// that the workers' time counts).
//
// Two kinds of 100k-way maps: a made-up dense town (a third of its ways
// buildings, everything else packed as tightly), and a real map, the
// north of Bayreuth from the shared test data (7,270 ways), alone and laid
// out 14 times side by side (real class mix: six in ten ways are
// buildings, which show from zoom 1.25 on). The real map skips when the
// shared test data is absent.
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <map>
#include <cstdint>
#include <string>
#include <vector>

#include "MapCacheTiles.h"
#include "MapPreview.h"
#include "MapRenderer.h"
#include "MapTileWorkers.h"
#include "OsmMapReader.h"

namespace {

constexpr double kCanvasWidth = 520;
constexpr double kCanvasHeight = 522;

// A town-like map over a 0.1 x 0.1 degree area: five in sixteen ways are
// buildings, the rest roads, paths, land use, water; a third of those
// carry names.
std::vector<OsmWay> makeMap(int count) {
  static const OsmFeature kMix[] = {
      OsmFeature::Building, OsmFeature::Building,   OsmFeature::Building,   OsmFeature::Building,
      OsmFeature::Building, OsmFeature::LocalRoad,  OsmFeature::ServiceRoad, OsmFeature::Path,
      OsmFeature::Forest,   OsmFeature::Grass,      OsmFeature::SecondaryRoad, OsmFeature::Waterway,
      OsmFeature::ResidentialArea, OsmFeature::PrimaryRoad, OsmFeature::Railway, OsmFeature::Parking,
  };
  std::vector<OsmWay> ways;
  ways.reserve(count);
  uint64_t seed = 42;
  auto random = [&seed]() {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(seed >> 11) / static_cast<double>(1ull << 53);
  };
  for (int i = 0; i < count; ++i) {
    OsmWay way;
    way.feature = kMix[i % 16];
    const double lat = 47.30 + 0.1 * random();
    const double lon = 11.30 + 0.1 * random();
    if (isOsmAreaFeature(way.feature)) {
      const double size = way.feature == OsmFeature::Building ? 0.0001 : 0.001;
      way.points = {{lat, lon}, {lat + size, lon}, {lat + size, lon + size * 1.3},
                    {lat, lon + size * 1.3}, {lat, lon}};
      way.area = true;
    } else {
      double a = lat, b = lon;
      for (int k = 0; k < 8; ++k) {
        way.points.push_back({a, b});
        a += 0.0004 * (random() - 0.5);
        b += 0.0006 * (random() - 0.3);
      }
    }
    way.bridge = i % 97 == 0;
    way.tunnel = i % 89 == 0;
    if (i % 3 == 0 && way.feature != OsmFeature::Building) way.name = "Street " + std::to_string(i);
    ways.push_back(std::move(way));
  }
  return ways;
}

// The real map copied `copies` times onto a square grid of its own size,
// and the view that shows the whole grid.
struct TiledMap {
  std::vector<OsmWay> ways;
  ViewParameters view;
};

TiledMap tileRealMap(int copies) {
  TiledMap tiled;
  std::vector<OsmWay> base;
  try {
    base = readOsmMap(TRELVANO_SHARED_TESTDATA "/osm/north-bayreuth.osm");
  } catch (const std::exception&) {
    return tiled;
  }
  double minLat = 90, maxLat = -90, minLon = 180, maxLon = -180;
  for (const OsmWay& way : base) {
    for (const OsmPoint& p : way.points) {
      minLat = std::min(minLat, p.latitude);
      maxLat = std::max(maxLat, p.latitude);
      minLon = std::min(minLon, p.longitude);
      maxLon = std::max(maxLon, p.longitude);
    }
  }
  int side = 1;
  while (side * side < copies) ++side;
  for (int copy = 0; copy < copies; ++copy) {
    for (OsmWay way : base) {
      for (OsmPoint& p : way.points) {
        p.latitude += (copy / side) * (maxLat - minLat);
        p.longitude += (copy % side) * (maxLon - minLon);
      }
      tiled.ways.push_back(std::move(way));
    }
  }
  tiled.view.width = kCanvasWidth;
  tiled.view.height = kCanvasHeight;
  tiled.view.minLatitude = minLat;
  tiled.view.maxLatitude = minLat + side * (maxLat - minLat);
  tiled.view.minLongitude = minLon;
  tiled.view.maxLongitude = minLon + side * (maxLon - minLon);
  return tiled;
}

ViewParameters viewOfMap(double zoom) {
  ViewParameters view;
  view.width = kCanvasWidth;
  view.height = kCanvasHeight;
  view.zoom = zoom;
  view.minLatitude = 47.30;
  view.maxLatitude = 47.40;
  view.minLongitude = 11.30;
  view.maxLongitude = 11.40;
  return view;
}

// How much of a rebuild is timed: all of it drawn in one go (as the
// image was drawn before it was drawn in tiles), until the canvas shows
// it (labels placed and the middle tile drawn), or all nine tiles; the
// last two also with the tiles drawn on worker threads (one per
// processor) while this thread draws the middle one.
enum class Rebuild { AtOnce, Shown, Complete, ShownOnWorkers, CompleteOnWorkers };

// Returns the longest time one tile took after the first (ms).
double rebuildCache(const std::vector<OsmWay>& ways, const ViewParameters& view, Rebuild how) {
  cairo_surface_t* cache = cairo_image_surface_create(
      CAIRO_FORMAT_ARGB32, static_cast<int>(3 * kCanvasWidth), static_cast<int>(3 * kCanvasHeight));
  cairo_t* cr = cairo_create(cache);
  prepareMapCacheContext(cr, kCanvasWidth, kCanvasHeight);
  double longestTile = 0;
  if (how == Rebuild::AtOnce) {
    const ViewProjection projection(view);
    drawMapGeometry(cr, ways, projection, view.zoom, 0);
    drawMapLabels(cr, ways, projection, view.zoom, 0, kCanvasWidth, kCanvasHeight);
  } else {
    MapCacheTiles tiles;
    const bool onWorkers = how == Rebuild::ShownOnWorkers || how == Rebuild::CompleteOnWorkers;
    if (onWorkers) tiles.setWorkers(MapTileWorkers::suitableCount());
    tiles.start(cache, ways, view, 0, static_cast<int>(kCanvasWidth),
                static_cast<int>(kCanvasHeight));
    tiles.drawVisible(0, 0);
    while (how == Rebuild::Complete || how == Rebuild::CompleteOnWorkers) {
      const auto begin = std::chrono::steady_clock::now();
      if (!tiles.drawNext()) break;
      longestTile = std::max(longestTile, std::chrono::duration<double, std::milli>(
                                              std::chrono::steady_clock::now() - begin)
                                              .count());
    }
  }
  cairo_destroy(cr);
  cairo_surface_destroy(cache);
  return longestTile;
}

void runRebuild(benchmark::State& state, const std::vector<OsmWay>& ways,
                const ViewParameters& view, Rebuild how, const std::string& label) {
  double longestTile = 0;
  for (auto _ : state) longestTile = std::max(longestTile, rebuildCache(ways, view, how));
  if (how == Rebuild::Complete) state.counters["longest_tile_ms"] = longestTile;
  if (how == Rebuild::ShownOnWorkers || how == Rebuild::CompleteOnWorkers) {
    state.counters["workers"] = MapTileWorkers::suitableCount();
  }
  state.SetLabel(label + ", zoom " + std::to_string(view.zoom).substr(0, 4));
}

// The made-up town of `count` ways, made once.
const std::vector<OsmWay>& syntheticMap(int count) {
  static std::map<int, std::vector<OsmWay>> maps;
  if (!maps.count(count)) maps[count] = makeMap(count);
  return maps[count];
}

// The real map laid out range(0) times, seen at zoom range(1) / 100, made
// once; null, with the benchmark skipped, without the shared test data.
const TiledMap* realMapAtZoom(benchmark::State& state, ViewParameters& view) {
  static std::map<int, TiledMap> maps;
  const int copies = static_cast<int>(state.range(0));
  if (!maps.count(copies)) maps[copies] = tileRealMap(copies);
  const TiledMap& tiled = maps[copies];
  if (tiled.ways.empty()) {
    state.SkipWithError("shared test data not found: north-bayreuth.osm");
    return nullptr;
  }
  view = tiled.view;
  view.zoom = state.range(1) / 100.0;
  return &tiled;
}

void BM_MapCacheRebuild(benchmark::State& state, Rebuild how) {
  const int count = static_cast<int>(state.range(0));
  runRebuild(state, syntheticMap(count), viewOfMap(state.range(1) / 100.0), how,
             std::to_string(count) + " ways");
}

void BM_RealMapCacheRebuild(benchmark::State& state, Rebuild how) {
  ViewParameters view;
  const TiledMap* tiled = realMapAtZoom(state, view);
  if (!tiled) return;
  runRebuild(state, tiled->ways, view, how, std::to_string(tiled->ways.size()) + " real ways");
}

void BM_MapGeometryOnly(benchmark::State& state) {
  const std::vector<OsmWay> ways = makeMap(static_cast<int>(state.range(0)));
  const ViewProjection projection(viewOfMap(1.5));
  cairo_surface_t* cache = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1560, 1566);
  cairo_t* cr = cairo_create(cache);
  prepareMapCacheContext(cr, kCanvasWidth, kCanvasHeight);
  for (auto _ : state) drawMapGeometry(cr, ways, projection, 1.5, 0);
  cairo_destroy(cr);
  cairo_surface_destroy(cache);
}

// What the window waits for when a zoom or turn over a large map changes
// the view while the workers draw: a new image started (its ways listed
// and labels placed, the workers set going), the earlier image painted
// into the new view where tiles are missing, and the new image painted
// over it. Each iteration turns the view by a degree, so that every frame
// starts a new image while the workers are still busy with the last one.
void zoomFramesWithPreview(benchmark::State& state, const std::vector<OsmWay>& ways,
                           ViewParameters view) {
  const int width = static_cast<int>(kCanvasWidth), height = static_cast<int>(kCanvasHeight);
  auto newImage = [&] {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3 * width, 3 * height);
    cairo_t* cr = cairo_create(image);
    prepareMapCacheContext(cr, kCanvasWidth, kCanvasHeight);
    cairo_destroy(cr);
    return image;
  };
  MapCacheTiles tiles;
  tiles.setWorkers(MapTileWorkers::suitableCount());
  // The earlier view's image, complete.
  MapPreview preview;
  {
    cairo_surface_t* earlier = newImage();
    tiles.start(earlier, ways, view, 0, width, height);
    while (tiles.drawNext()) {
    }
    tiles.forget();
    preview.keep(earlier, view, 0);
  }
  cairo_surface_t* canvas = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_surface_t* image = nullptr;
  int turn = 0;
  for (auto _ : state) {
    view.angleZ = ++turn % 360;
    tiles.forget();
    if (image) cairo_surface_destroy(image);
    image = newImage();
    tiles.start(image, ways, view, 0, width, height);
    tiles.placeFinished();
    cairo_t* cr = cairo_create(canvas);
    cairo_rectangle(cr, 0, 0, kCanvasWidth, kCanvasHeight);
    cairo_clip(cr);
    if (!tiles.tileDrawn(1, 1)) preview.paint(cr, view, 0);
    cairo_reset_clip(cr);
    cairo_set_source_surface(cr, image, -kCanvasWidth, -kCanvasHeight);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(canvas);
  }
  tiles.stop();
  if (image) cairo_surface_destroy(image);
  cairo_surface_destroy(canvas);
  state.counters["workers"] = MapTileWorkers::suitableCount();
}

void BM_MapZoomFrameWithPreview(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const ViewParameters view = viewOfMap(state.range(1) / 100.0);
  zoomFramesWithPreview(state, syntheticMap(count), view);
  state.SetLabel(std::to_string(count) + " ways, zoom " + std::to_string(view.zoom).substr(0, 4));
}

void BM_RealMapZoomFrameWithPreview(benchmark::State& state) {
  ViewParameters view;
  const TiledMap* tiled = realMapAtZoom(state, view);
  if (!tiled) return;
  zoomFramesWithPreview(state, tiled->ways, view);
  state.SetLabel(std::to_string(tiled->ways.size()) + " real ways, zoom " +
                 std::to_string(view.zoom).substr(0, 4));
}

// What a frame costs while the pan stays within the cached area: one blit
// of the cache onto the canvas, plus the legend.
void BM_MapPanFrame(benchmark::State& state) {
  cairo_surface_t* cache = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1560, 1566);
  cairo_surface_t* canvas = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 520, 522);
  cairo_t* cr = cairo_create(canvas);
  double pan = 0;
  for (auto _ : state) {
    pan = std::fmod(pan + 7, 400);
    cairo_set_source_surface(cr, cache, -kCanvasWidth + pan, -kCanvasHeight + pan / 2);
    cairo_paint(cr);
    drawMapLegend(cr, kCanvasWidth, kCanvasHeight);
    cairo_surface_flush(canvas);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(canvas);
  cairo_surface_destroy(cache);
}

}  // namespace

void syntheticSizes(benchmark::internal::Benchmark* b) {
  b->Args({10000, 100})->Args({100000, 100})->Args({100000, 150})->Args({100000, 400});
  b->Unit(benchmark::kMillisecond);
}

void realSizes(benchmark::internal::Benchmark* b) {
  b->Args({1, 100})->Args({1, 400})->Args({14, 100})->Args({14, 150})->Args({14, 400});
  b->Unit(benchmark::kMillisecond);
}

// Zoom 1 to 4 for the rebuild on one thread against the workers.
void syntheticZooms(benchmark::internal::Benchmark* b) {
  for (const int ways : {10000, 100000}) {
    for (const int zoom : {100, 200, 300, 400}) b->Args({ways, zoom});
  }
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

void realZooms(benchmark::internal::Benchmark* b) {
  for (const int zoom : {100, 200, 300, 400}) b->Args({14, zoom});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK_CAPTURE(BM_MapCacheRebuild, at_once, Rebuild::AtOnce)->Apply(syntheticSizes);
BENCHMARK_CAPTURE(BM_MapCacheRebuild, shown, Rebuild::Shown)->Apply(syntheticSizes);
BENCHMARK_CAPTURE(BM_MapCacheRebuild, complete, Rebuild::Complete)->Apply(syntheticSizes);
BENCHMARK_CAPTURE(BM_RealMapCacheRebuild, at_once, Rebuild::AtOnce)->Apply(realSizes);
BENCHMARK_CAPTURE(BM_RealMapCacheRebuild, shown, Rebuild::Shown)->Apply(realSizes);
BENCHMARK_CAPTURE(BM_RealMapCacheRebuild, complete, Rebuild::Complete)->Apply(realSizes);
BENCHMARK_CAPTURE(BM_MapCacheRebuild, complete_one_thread, Rebuild::Complete)->Apply(syntheticZooms);
BENCHMARK_CAPTURE(BM_MapCacheRebuild, shown_on_workers, Rebuild::ShownOnWorkers)->Apply(syntheticZooms);
BENCHMARK_CAPTURE(BM_MapCacheRebuild, complete_on_workers, Rebuild::CompleteOnWorkers)->Apply(syntheticZooms);
BENCHMARK_CAPTURE(BM_RealMapCacheRebuild, complete_one_thread, Rebuild::Complete)->Apply(realZooms);
BENCHMARK_CAPTURE(BM_RealMapCacheRebuild, shown_on_workers, Rebuild::ShownOnWorkers)->Apply(realZooms);
BENCHMARK_CAPTURE(BM_RealMapCacheRebuild, complete_on_workers, Rebuild::CompleteOnWorkers)->Apply(realZooms);
BENCHMARK(BM_MapZoomFrameWithPreview)->Apply(syntheticZooms);
BENCHMARK(BM_RealMapZoomFrameWithPreview)->Apply(realZooms);
BENCHMARK(BM_MapGeometryOnly)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapPanFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
