// The GPX reader on texts in memory: the direct path and the Tidy path.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "Gpx.h"
#include "GpxAnalyzer.h"
#include "GpxFileGenerator.h"
#include "sorvexc.h"

namespace {

// Keeps the text of one generated recording between calls; a different point count regenerates it,
// so an earlier returned reference then shows the new text. The text passes through a temporary
// file in /tmp that is removed once read.
const std::string& recordingText(long points) {
  static std::string cachedText;
  static long cachedPoints = -1;
  if (cachedPoints != points) {
    const std::string path = "/tmp/trelvano-bench-reader-" + std::to_string(points) + ".gpx";
    bench::writeGpxRecording(path, points);
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    cachedText = text.str();
    cachedPoints = points;
    std::remove(path.c_str());
  }
  return cachedText;
}

void readVia(benchmark::State& state, GpxReadPath path) {
  sxSetDebugFilter(SX_ERROR);
  // Reading the text before the timed loop keeps file generation out of the measurement.
  const std::string& text = recordingText(state.range(0));
  for (auto _ : state) {
    std::unique_ptr<Gpx> gpx(AnalyzeXmlBufVia(text.c_str(), path));
    benchmark::DoNotOptimize(gpx.get());
  }
  // Totals are per-iteration amounts times the iteration count, e.g. range 10000 counts 10000
  // points per iteration.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ReadDirect(benchmark::State& state) { readVia(state, GpxReadPath::Direct); }
void BM_ReadThroughTidy(benchmark::State& state) { readVia(state, GpxReadPath::Tidy); }

}  // namespace

BENCHMARK(BM_ReadDirect)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond);
// The Tidy path runs at 10000 points only.
BENCHMARK(BM_ReadThroughTidy)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
