// Reading a FIT recording, side by side with the GPX reader on the same
// track and with gpsbabel converting the same FIT file, in one run.
//
//   fit_import_bench [--dir DIR] [--points 1000000] [--runs 3]
//
// The FIT file holds one record message a point (position, time, height,
// heart rate, cadence, power, temperature, with a compressed-timestamp
// record every other point, as watches write them); the GPX file is that
// track as our GPX writer saves it. Every import runs in a process of its
// own; times are the best of the runs, wall clock, whole process, with the
// peak memory. `--import FILE` is the child mode (any format, by content).
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FitFileBuilder.h"
#include "Gpx.h"
#include "GpxWriter.h"
#include "ProcessRun.h"
#include "Track.h"
#include "TrackFileReader.h"
#include "sorvexc.h"

using bench::exists;
using bench::fileMiB;

namespace {

int importOnly(const char* file) {
  sxSetDebugFilter(SX_ERROR);
  const TrackReadResult result = loadTrackFile(file);
  if (!result.gpx || result.gpx->getTrackCount() == 0) return 1;
  printf("%ld points\n", result.gpx->getTrack(0)->getWayPointCount());
  return 0;
}

bool writeFit(const std::string& path, long points) {
  FitFileBuilder fit;
  fit.define(0, 20, FitFileBuilder::recordFields());
  // Local type 1: a record without its own timestamp, behind compressed
  // headers.
  std::vector<FitFileBuilder::Field> compact = FitFileBuilder::recordFields();
  compact.erase(compact.begin());
  fit.define(1, 20, compact);
  const long start = 1714550400;
  for (long i = 0; i < points; ++i) {
    const double t = i * 0.0005;
    std::vector<uint64_t> values = fit.record(start + i, 49.9 + 0.01 * std::sin(t), 11.5 + 0.01 * std::cos(t * 1.3),
                                              350 + 40 * std::sin(t * 0.7), 110 + i % 60, 80 + i % 20,
                                              150 + i % 200, 18 + i % 5);
    if (i % 2 == 1) {
      values.erase(values.begin());
      fit.compressed(1, static_cast<int>(FitFileBuilder::fitTime(start + i) & 0x1F), values);
    } else {
      fit.data(0, values);
    }
  }
  const std::vector<uint8_t> bytes = fit.bytes();
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--import") == 0) return importOnly(argv[2]);
  std::string dir = "/tmp/trelvano-bench";
  long points = 1000000;
  int runs = 3;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--dir") == 0) dir = argv[i + 1];
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--points") == 0) points = std::max(1L, atol(argv[i + 1]));
  }
  mkdir(dir.c_str(), 0755);
  const std::string fit = dir + "/recording-" + std::to_string(points) + ".fit";
  const std::string gpx = dir + "/recording-" + std::to_string(points) + "-from-fit.gpx";
  if (!exists(fit) && !writeFit(fit, points)) {
    fprintf(stderr, "cannot write %s\n", fit.c_str());
    return 1;
  }
  if (!exists(gpx)) {
    const TrackReadResult read = loadTrackFile(fit);
    std::string error;
    if (!read.gpx || !WriteGpxFile(gpx, *read.gpx->getTrack(0), 0, points - 1, error)) {
      fprintf(stderr, "cannot write %s: %s %s\n", gpx.c_str(), read.message.c_str(), error.c_str());
      return 1;
    }
  }
  const std::string self = bench::selfPath();
  const bench::ProcessRun fitRun = bench::bestOf({self, "--import", fit}, runs);
  const bench::ProcessRun gpxRun = bench::bestOf({self, "--import", gpx}, runs);
  bench::ProcessRun babel;
  if (exists("/usr/bin/gpsbabel")) {
    babel = bench::bestOf({"/usr/bin/gpsbabel", "-i", "garmin_fit", "-f", fit, "-o", "unicsv", "-F",
                           "/dev/null"},
                          runs);
  }
  printf("%9s | %-34s %8s %8s %10s %9s\n", "points", "reading", "MiB", "s", "points/s", "peak MiB");
  auto row = [&](const char* what, const std::string& file, const bench::ProcessRun& run) {
    printf("%9ld | %-34s %8.1f %8.3f %10.0f %9.1f%s\n", points, what, fileMiB(file), run.seconds,
           run.ok ? points / run.seconds : 0, run.peakMiB, run.ok ? "" : "  (failed)");
  };
  row("FIT, our reader", fit, fitRun);
  row("GPX of the same track, our reader", gpx, gpxRun);
  if (babel.ok || exists("/usr/bin/gpsbabel")) row("FIT, gpsbabel to unicsv", fit, babel);
  printf("FIT vs GPX reader: %.2fx faster; vs gpsbabel: %.2fx faster\n",
         fitRun.ok && gpxRun.ok ? gpxRun.seconds / fitRun.seconds : 0,
         fitRun.ok && babel.ok ? babel.seconds / fitRun.seconds : 0);
  return fitRun.ok ? 0 : 1;
}
