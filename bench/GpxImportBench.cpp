// Import speed and memory of the GPX reader, side by side with gpxpy and
// gpsbabel on the same generated recordings.
//
//   gpx_import_bench [--dir DIR] [--points 10000,200000,1000000] [--runs 3]
//
// Every import runs in a process of its own so that its peak memory (the
// maximum resident set size) can be read; times are the best of the runs,
// wall clock, whole process. `--import FILE` is the child mode.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Gpx.h"
#include "GpxAnalyzer.h"
#include "GpxFileGenerator.h"
#include "ProcessRun.h"
#include "Track.h"
#include "sorvexc.h"

using bench::exists;
using bench::fileMiB;

namespace {

int importOnly(const char* file) {
  sxSetDebugFilter(SX_ERROR);
  std::unique_ptr<Gpx> gpx(AnalyzeXmlFile(file));
  if (!gpx || gpx->getTrackCount() == 0) return 1;
  printf("%ld points\n", gpx->getTrack(0)->getWayPointCount());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--import") == 0) return importOnly(argv[2]);

  std::string dir = "/tmp/trelvano-bench";
  std::vector<long> sizes = {10000, 200000, 1000000};
  int runs = 3;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--dir") == 0) dir = argv[i + 1];
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--points") == 0) {
      sizes.clear();
      std::stringstream list(argv[i + 1]);
      for (std::string item; std::getline(list, item, ',');) sizes.push_back(atol(item.c_str()));
    }
  }
  mkdir(dir.c_str(), 0755);
  const std::string self = bench::selfPath();
  const bool haveGpxpy = system("/usr/bin/python3 -c 'import gpxpy' >/dev/null 2>&1") == 0;
  const bool haveGpsbabel = exists("/usr/bin/gpsbabel");

  printf("%9s %7s | %8s %7s %10s %8s %5s | %8s %8s | %8s %8s | %7s %7s\n", "points", "MiB",
         "ours s", "MB/s", "points/s", "peak MiB", "xfile", "gpxpy s", "peak MiB", "babel s",
         "peak MiB", "vs py", "vs babel");
  for (long points : sizes) {
    const std::string file = dir + "/recording-" + std::to_string(points) + ".gpx";
    if (!exists(file) && !bench::writeGpxRecording(file, points)) {
      fprintf(stderr, "cannot write %s\n", file.c_str());
      return 1;
    }
    const double mib = fileMiB(file);
    const bench::ProcessRun ours = bench::bestOf({self, "--import", file}, runs);
    bench::ProcessRun py, babel;
    if (haveGpxpy) {
      py = bench::bestOf({"/usr/bin/python3", "-c",
                   "import sys, gpxpy\nwith open(sys.argv[1]) as f: gpxpy.parse(f)", file},
                  points >= 1000000 ? 1 : runs);
    }
    if (haveGpsbabel) {
      babel = bench::bestOf({"/usr/bin/gpsbabel", "-i", "gpx", "-f", file, "-o", "unicsv", "-F",
                      "/dev/null"},
                     runs);
    }
    printf("%9ld %7.1f | %8.3f %7.1f %10.0f %8.1f %5.2f | %8.3f %8.1f | %8.3f %8.1f | %7.1f %7.2f\n",
           points, mib, ours.seconds, mib * 1.048576 / ours.seconds, points / ours.seconds,
           ours.peakMiB, ours.peakMiB / mib, py.ok ? py.seconds : 0, py.ok ? py.peakMiB : 0,
           babel.ok ? babel.seconds : 0, babel.ok ? babel.peakMiB : 0,
           py.ok ? py.seconds / ours.seconds : 0, babel.ok ? babel.seconds / ours.seconds : 0);
    fflush(stdout);
  }
  return 0;
}
