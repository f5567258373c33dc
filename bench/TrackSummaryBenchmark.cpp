// All analyses of a recording (distance, climbing, moving time, top speed,
// sensor averages) for 10k, 100k and 1M points: what the statistics panel
// and --info compute for a track.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "Geodesy.h"
#include "Track.h"
#include "TrackSummary.h"
#include "WayPoint.h"

namespace {

// A ride sampled every second with wandering heading, rolling heights,
// stops, heart rate and cadence.
std::unique_ptr<Track> makeRide(long points) {
  auto track = std::make_unique<Track>();
  double lat = 47.3, lon = 11.2;
  for (long i = 0; i < points; ++i) {
    const double heading = 0.7 * std::sin(i / 900.0) + 0.3 * std::sin(i / 97.0);
    const bool standing = (i / 3000) % 10 == 9;
    const double metres = standing ? 0.0 : 6.0 + 2 * std::sin(i / 60.0);
    lat += metres / geodesy::kMetresPerDegree * std::cos(heading);
    lon += metres / 71500.0 * std::sin(heading);
    auto* point = new WayPoint();
    point->setLatitude(lat + 1.5e-5 * std::sin(i * 12.9898));  // GPS jitter
    point->setLongitude(lon);
    point->setElevation(600 + 80 * std::sin(i / 1500.0) + 2 * std::sin(i * 78.233));
    point->setSecond(1625292000 + i);
    point->setHeartRate(130 + 20 * std::sin(i / 400.0));
    if (i % 2) point->setCadence(85 + 5 * std::sin(i / 50.0));
    track->addWayPoint(point);
  }
  return track;
}

void BM_SummarizeTrack(benchmark::State& state) {
  const std::unique_ptr<Track> track = makeRide(state.range(0));
  for (auto _ : state) {
    TrackSummary summary = summarizeTrack(*track);
    benchmark::DoNotOptimize(summary);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SummarizeTrack)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The floor: one pass that only reads each point's position, height and
// time (the points are objects of their own on the heap).
void BM_ReadPointsOnly(benchmark::State& state) {
  const std::unique_ptr<Track> track = makeRide(state.range(0));
  for (auto _ : state) {
    double sum = 0;
    for (long i = 0; i < track->getWayPointCount(); ++i) {
      const WayPoint* p = track->getWayPoint(i);
      sum += p->getLatitude() + p->getLongitude() + p->getElevation() + p->getSecond();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadPointsOnly)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
