// One frame of the track view: the track canvas (520 x 522) and the
// statistics graph (520 x 130), the sizes of the main window at 1100 x 720,
// for tracks of 10k, 100k and 1M points.
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cmath>
#include <memory>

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
  view.minLatitude = view.maxLatitude = track.getWayPoint(0)->getLatitude();
  view.minLongitude = view.maxLongitude = track.getWayPoint(0)->getLongitude();
  for (long i = 1; i < track.getWayPointCount(); ++i) {
    const WayPoint* p = track.getWayPoint(i);
    view.minLatitude = std::min(view.minLatitude, p->getLatitude());
    view.maxLatitude = std::max(view.maxLatitude, p->getLatitude());
    view.minLongitude = std::min(view.minLongitude, p->getLongitude());
    view.maxLongitude = std::max(view.maxLongitude, p->getLongitude());
  }
  view.baseElevation = track.getWayPoint(0)->getElevation();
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

}  // namespace

BENCHMARK(BM_TrackFrame)
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({1000000, 0})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
