// Loading a large .osm file, side by side with osmium reading the same file.
//
//   osm_load_bench [--dir DIR] [--megabytes 50] [--runs 3]
//
// Each load runs in a process of its own for its peak memory; times are the
// best of the runs. `--load FILE` is the child mode.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "OsmFileGenerator.h"
#include "OsmMapReader.h"
#include "ProcessRun.h"

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--load") == 0) {
    const std::vector<OsmWay> ways = readOsmMap(argv[2]);
    printf("%zu ways\n", ways.size());
    return ways.empty() ? 1 : 0;
  }
  std::string dir = "/tmp/trelvano-bench";
  double megabytes = 50;
  int runs = 3;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--dir") == 0) dir = argv[i + 1];
    if (std::strcmp(argv[i], "--megabytes") == 0) megabytes = atof(argv[i + 1]);
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, atoi(argv[i + 1]));
  }
  mkdir(dir.c_str(), 0755);
  const std::string file = dir + "/map-" + std::to_string(static_cast<int>(megabytes)) + "mb.osm";
  struct stat info{};
  if (stat(file.c_str(), &info) != 0) {
    if (bench::writeOsmMap(file, megabytes) < 0) {
      fprintf(stderr, "cannot write %s\n", file.c_str());
      return 1;
    }
    stat(file.c_str(), &info);
  }
  const double mib = info.st_size / (1024.0 * 1024.0);
  const bench::ProcessRun ours = bench::bestOf({bench::selfPath(), "--load", file}, runs);
  const bench::ProcessRun osmium =
      bench::bestOf({"/usr/bin/osmium", "cat", file, "-f", "opl", "-o", "/dev/null", "--overwrite"}, runs);
  printf("file %.1f MiB\n", mib);
  printf("ours:   %.3f s (%.1f MiB/s), peak %.1f MiB\n", ours.seconds, mib / ours.seconds, ours.peakMiB);
  if (osmium.ok) {
    printf("osmium: %.3f s (%.1f MiB/s), peak %.1f MiB\n", osmium.seconds, mib / osmium.seconds,
           osmium.peakMiB);
    printf("time ratio ours/osmium %.2f, memory ratio %.2f\n", ours.seconds / osmium.seconds,
           ours.peakMiB / osmium.peakMiB);
  } else {
    printf("osmium: not available\n");
  }
  return ours.ok ? 0 : 1;
}
