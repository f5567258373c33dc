// Frames of the track view: the track canvas (520 x 522) and the
// statistics graph (520 x 130), the sizes of the main window at 1100 x 720.
//
// - BM_TrackFrame: the same frame again and again (10k, 100k, 1M points).
// - BM_TrackZoomTurn: every frame turns or zooms the view a little, so the
//   track is drawn anew (canvas and graph), the whole track in view (zoom 1)
//   or a part of it (zoom 16); a recorded multi-day track with GPS noise.
// - BM_TrackPanFrame: every frame pans the view by a few pixels over a map
//   of 100k ways (its image made beforehand, as the map cache holds it);
//   canvas and graph are drawn, as a frame after a pan does.
// - BM_GraphCurves: the graph's curves drawn anew every frame (another
//   mode), for 100k and 1M points.
//
// The benchmarks use only the renderer's drawing calls, on views fitted to
// the track as the program fits them (fitToTrack).
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "MapRenderer.h"
#include "OsmMapReader.h"
#include "Track.h"
#include "TrackRenderer.h"
#include "WayPoint.h"

namespace {

std::unique_ptr<Track> makeTrack(long points) {
  auto track = std::make_unique<Track>();
  double lat = 47.3, lon = 11.2, ele = 600;
  for (long i = 0; i < points; ++i) {
    const double heading = 0.7 * std::sin(i / 900.0) + 0.3 * std::sin(i / 97.0);
    lat += 5.0e-5 * std::cos(heading) * 10000.0 / points * 10;
    lon += 7.4e-5 * std::sin(heading) * 10000.0 / points * 10;
    ele += 0.4 * std::sin(i / 300.0);
    auto* point = new WayPoint();
    point->setLatitude(lat);
    point->setLongitude(lon);
    point->setElevation(ele);
    point->setSecond(1625292000 + i);
    track->addWayPoint(point);
  }
  return track;
}

ViewParameters viewOf(const Track& track, double width, double height) {
  ViewParameters view;
  view.width = width;
  view.height = height;
  fitToTrack(view, track);
  return view;
}

// range(0): points; range(1): 0 defaults, 1 with dots and height curtain.
void BM_TrackFrame(benchmark::State& state) {
  const std::unique_ptr<Track> track = makeTrack(state.range(0));
  cairo_surface_t* canvas = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 520, 522);
  cairo_surface_t* graph = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 520, 130);
  cairo_t* cr = cairo_create(canvas);
  cairo_t* graphCr = cairo_create(graph);
  TrackRenderer renderer;
  TrackScene scene;
  scene.track = track.get();
  scene.cursor = static_cast<int>(state.range(0) / 3);
  scene.markA = static_cast<int>(state.range(0) / 4);
  scene.markB = static_cast<int>(state.range(0) / 2);
  scene.showWaypoints = scene.showHeight = state.range(1) != 0;
  const ViewProjection view(viewOf(*track, 520, 522));
  // What is prepared once per track is not part of a frame.
  renderer.drawTrackCanvas(cr, 520, 522, scene, view);
  renderer.drawStatisticsCanvas(graphCr, 520, 130, *track, StatisticMode::HeightAndSpeed,
                                scene.cursor);
  for (auto _ : state) {
    renderer.drawTrackCanvas(cr, 520, 522, scene, view);
    renderer.drawStatisticsCanvas(graphCr, 520, 130, *track, StatisticMode::HeightAndSpeed,
                                  scene.cursor);
    cairo_surface_flush(canvas);
    cairo_surface_flush(graph);
  }
  state.SetLabel(state.range(1) ? "dots and curtain" : "default options");
  cairo_destroy(graphCr);
  cairo_destroy(cr);
  cairo_surface_destroy(graph);
  cairo_surface_destroy(canvas);
}

// A recording of `points` points over several days: a wandering route of
// about 600 km (however many points) with GPS noise of a few metres,
// heights climbing and falling with noise, one point a second.
std::unique_ptr<Track> makeRecording(long points) {
  auto track = std::make_unique<Track>();
  double lat = 47.3, lon = 11.2, ele = 600;
  uint64_t seed = 2024;
  auto noise = [&seed] {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(seed >> 11) / static_cast<double>(1ull << 53) - 0.5;
  };
  const double step = 5.4e-6 * 100000.0 / points * 10;  // degrees per second
  for (long i = 0; i < points; ++i) {
    const double heading = 2.0 * std::sin(i * 1e-4 * 1e6 / points) + 0.8 * std::sin(i / 613.0);
    lat += step * std::cos(heading);
    lon += step * 1.4 * std::sin(heading);
    ele += 0.05 * std::sin(i / 2000.0) + 0.3 * noise();
    auto* point = new WayPoint();
    point->setLatitude(lat + 3e-5 * noise());
    point->setLongitude(lon + 4e-5 * noise());
    point->setElevation(ele);
    point->setSecond(1625292000 + i);
    track->addWayPoint(point);
  }
  return track;
}

// The view zoomed by `zoom` around the track's middle point.
ViewParameters zoomedView(const Track& track, double zoom) {
  ViewParameters view = viewOf(track, 520, 522);
  view.zoom = zoom;
  const WayPoint* middle = track.getWayPoint(track.getWayPointCount() / 2);
  double x, y;
  ViewProjection(view).project(middle->getLatitude(), middle->getLongitude(), view.baseElevation,
                               x, y);
  view.panX = std::round(260 - x);
  view.panY = std::round(261 - y);
  return view;
}

struct Canvases {
  cairo_surface_t* canvas = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 520, 522);
  cairo_surface_t* graph = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 520, 130);
  cairo_t* cr = cairo_create(canvas);
  cairo_t* graphCr = cairo_create(graph);
  ~Canvases() {
    cairo_destroy(graphCr);
    cairo_destroy(cr);
    cairo_surface_destroy(graph);
    cairo_surface_destroy(canvas);
  }
};

// range(0): points; range(1): zoom.
void BM_TrackZoomTurn(benchmark::State& state) {
  const std::unique_ptr<Track> track = makeRecording(state.range(0));
  Canvases c;
  TrackRenderer renderer;
  TrackScene scene;
  scene.track = track.get();
  scene.cursor = static_cast<int>(state.range(0) / 3);
  const ViewParameters base = zoomedView(*track, static_cast<double>(state.range(1)));
  // What is prepared once per track is not part of a frame.
  renderer.drawTrackCanvas(c.cr, 520, 522, scene, ViewProjection(base));
  renderer.drawStatisticsCanvas(c.graphCr, 520, 130, *track, StatisticMode::Height, scene.cursor);
  long frame = 0;
  for (auto _ : state) {
    ViewParameters view = base;
    // Turn by a degree, or zoom by one per cent, in turns.
    if (frame % 2 == 0) {
      view.angleZ = static_cast<int>(frame / 2 % 360);
    } else {
      view.zoom = base.zoom * (1 + 0.01 * (frame / 2 % 8));
    }
    ++frame;
    renderer.drawTrackCanvas(c.cr, 520, 522, scene, ViewProjection(view));
    renderer.drawStatisticsCanvas(c.graphCr, 520, 130, *track, StatisticMode::Height,
                                  scene.cursor);
    cairo_surface_flush(c.canvas);
    cairo_surface_flush(c.graph);
  }
  // Points of the level the line was drawn from in the last frame.
  state.counters["line_points"] = static_cast<double>(renderer.lastFrame().linePoints);
}

// The graph drawn anew every frame (its mode changes, as a resize or
// another mode makes it): range(0) points.
void BM_GraphCurves(benchmark::State& state) {
  const std::unique_ptr<Track> track = makeRecording(state.range(0));
  Canvases c;
  TrackRenderer renderer;
  const int cursor = static_cast<int>(state.range(0) / 3);
  renderer.drawStatisticsCanvas(c.graphCr, 520, 130, *track, StatisticMode::HeightAndSpeed, cursor);
  long frame = 0;
  for (auto _ : state) {
    const StatisticMode mode = frame++ % 2 ? StatisticMode::Height : StatisticMode::Speed;
    renderer.drawStatisticsCanvas(c.graphCr, 520, 130, *track, mode, cursor);
    cairo_surface_flush(c.graph);
  }
}

// A made-up town of `count` ways over the track's area: buildings, roads,
// paths, forests and meadows.
std::vector<OsmWay> makeTown(const ViewParameters& area, int count) {
  static const OsmFeature kMix[] = {OsmFeature::Building, OsmFeature::Building,
                                    OsmFeature::Building, OsmFeature::LocalRoad,
                                    OsmFeature::Path,     OsmFeature::Forest,
                                    OsmFeature::Grass,    OsmFeature::SecondaryRoad};
  std::vector<OsmWay> ways;
  ways.reserve(count);
  uint64_t seed = 42;
  auto random = [&seed] {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(seed >> 11) / static_cast<double>(1ull << 53);
  };
  const double latSpan = area.maxLatitude - area.minLatitude;
  const double lonSpan = area.maxLongitude - area.minLongitude;
  for (int i = 0; i < count; ++i) {
    OsmWay way;
    way.feature = kMix[i % 8];
    const double lat = area.minLatitude + latSpan * random();
    const double lon = area.minLongitude + lonSpan * random();
    if (isOsmAreaFeature(way.feature)) {
      const double size = way.feature == OsmFeature::Building ? latSpan * 2e-4 : latSpan * 3e-3;
      way.points = {{lat, lon}, {lat + size, lon}, {lat + size, lon + size * 1.3},
                    {lat, lon + size * 1.3}, {lat, lon}};
      way.area = true;
    } else {
      double a = lat, b = lon;
      for (int k = 0; k < 8; ++k) {
        way.points.push_back({a, b});
        a += latSpan * 2e-3 * (random() - 0.5);
        b += lonSpan * 2e-3 * (random() - 0.3);
      }
    }
    ways.push_back(std::move(way));
  }
  return ways;
}

// range(0): points; range(1): map ways.
void BM_TrackPanFrame(benchmark::State& state) {
  const std::unique_ptr<Track> track = makeRecording(state.range(0));
  const ViewParameters base = zoomedView(*track, 1);
  // The map's image, three canvases wide and high, as the map cache keeps it.
  const std::vector<OsmWay> ways = makeTown(base, static_cast<int>(state.range(1)));
  cairo_surface_t* map = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3 * 520, 3 * 522);
  {
    cairo_t* cr = cairo_create(map);
    cairo_translate(cr, 520, 522);
    drawMapGeometry(cr, ways, ViewProjection(base), base.zoom, base.baseElevation);
    cairo_destroy(cr);
  }
  Canvases c;
  TrackRenderer renderer;
  TrackScene scene;
  scene.track = track.get();
  scene.cursor = static_cast<int>(state.range(0) / 3);
  double panX = 0, panY = 0;
  scene.drawMap = [&](cairo_t* cr) {
    cairo_set_source_surface(cr, map, -520 + panX, -522 + panY);
    cairo_paint(cr);
    drawMapLegend(cr, 520, 522);
  };
  renderer.drawTrackCanvas(c.cr, 520, 522, scene, ViewProjection(base));
  renderer.drawStatisticsCanvas(c.graphCr, 520, 130, *track, StatisticMode::Height, scene.cursor);
  long frame = 0;
  for (auto _ : state) {
    // Back and forth over 40 pixels, a few pixels a frame, as a drag does.
    const long phase = frame++ % 20;
    panX = 4.0 * (phase < 10 ? phase : 20 - phase);
    panY = 2.0 * (phase < 10 ? phase : 20 - phase);
    ViewParameters view = base;
    view.panX += panX;
    view.panY += panY;
    renderer.drawTrackCanvas(c.cr, 520, 522, scene, ViewProjection(view));
    renderer.drawStatisticsCanvas(c.graphCr, 520, 130, *track, StatisticMode::Height,
                                  scene.cursor);
    cairo_surface_flush(c.canvas);
    cairo_surface_flush(c.graph);
  }
  cairo_surface_destroy(map);
}

}  // namespace

BENCHMARK(BM_TrackZoomTurn)
    ->Args({100000, 1})
    ->Args({1000000, 1})
    ->Args({100000, 16})
    ->Args({1000000, 16})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GraphCurves)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackPanFrame)->Args({1000000, 100000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackFrame)
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({1000000, 0})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
