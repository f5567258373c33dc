// Writes a realistic OpenStreetMap XML file of about a given size for the
// benchmarks: all nodes first, then ways with highway, landuse and
// building tags, one element per line, as the OSM API and osmium write.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace bench {

// Returns the number of ways written, or -1 when the file cannot be written.
inline long writeOsmMap(const std::string& path, double megabytes) {
  FILE* out = fopen(path.c_str(), "w");
  if (!out) return -1;
  const long nodeCount = static_cast<long>(megabytes * 1e6 * 0.6 / 160);
  fprintf(out,
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<osm version=\"0.6\" generator=\"Trelvano benchmark\">\n"
          "  <bounds minlat=\"47.2000000\" minlon=\"11.2000000\" maxlat=\"47.4000000\" "
          "maxlon=\"11.5000000\"/>\n");
  // Nodes on a jittered grid.
  const long side = static_cast<long>(std::sqrt(static_cast<double>(nodeCount))) + 1;
  for (long i = 0; i < nodeCount; ++i) {
    const double lat = 47.2 + 0.2 * (i / side) / side + 1e-5 * std::sin(i * 1.7);
    const double lon = 11.2 + 0.3 * (i % side) / side + 1e-5 * std::cos(i * 2.3);
    fprintf(out,
            "  <node id=\"%ld\" version=\"%ld\" timestamp=\"2019-06-%02ldT10:22:33Z\" "
            "changeset=\"%ld\" uid=\"%ld\" user=\"mapper%ld\" lat=\"%.7f\" lon=\"%.7f\"/>\n",
            1000000 + i, 1 + i % 7, 1 + i % 28, 70000000 + i / 13, 4000 + i % 977, i % 977, lat,
            lon);
  }
  static const char* const kKinds[][2] = {
      {"highway", "residential"}, {"highway", "service"},   {"highway", "footway"},
      {"highway", "primary"},     {"building", "yes"},      {"building", "house"},
      {"landuse", "forest"},      {"landuse", "residential"}, {"landuse", "meadow"},
      {"highway", "track"},
  };
  long way = 0;
  long written = ftell(out);
  const long target = static_cast<long>(megabytes * 1e6);
  uint64_t seed = 12345;
  while (written < target) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    const long start = static_cast<long>((seed >> 33) % static_cast<uint64_t>(nodeCount - 20));
    const auto& kind = kKinds[way % 10];
    const bool closed = kind[0][0] != 'h';
    const int length = closed ? 5 : 3 + static_cast<int>((seed >> 20) % 9);
    fprintf(out, "  <way id=\"%ld\" version=\"2\" timestamp=\"2020-03-04T05:06:07Z\" "
                 "changeset=\"81234567\" uid=\"4711\" user=\"mapper\">\n", 5000000 + way);
    for (int k = 0; k < length; ++k) {
      const long node = closed && k == length - 1 ? start : start + (k % 2 ? side : 0) + k / 2;
      fprintf(out, "    <nd ref=\"%ld\"/>\n", 1000000 + std::min(node, nodeCount - 1));
    }
    fprintf(out, "    <tag k=\"%s\" v=\"%s\"/>\n", kind[0], kind[1]);
    if (way % 3 == 0) fprintf(out, "    <tag k=\"name\" v=\"Weg %ld\"/>\n", way);
    if (way % 17 == 0) fprintf(out, "    <tag k=\"surface\" v=\"asphalt\"/>\n");
    fprintf(out, "  </way>\n");
    ++way;
    written = ftell(out);
  }
  fprintf(out, "</osm>\n");
  return fclose(out) == 0 ? way : -1;
}

}  // namespace bench
