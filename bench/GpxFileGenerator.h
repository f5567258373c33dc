// Writes realistic GPX recordings of a given size for the benchmarks: one
// track of a device-style file, every point with height and time, indented
// as GPS receivers and phone apps write them.
#pragma once

#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

namespace bench {

inline bool writeGpxRecording(const std::string& path, long points) {
  FILE* out = fopen(path.c_str(), "w");
  if (!out) return false;
  fprintf(out,
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<gpx version=\"1.1\" creator=\"Trelvano benchmark\" "
          "xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
          "  <metadata>\n    <time>2021-07-03T06:00:00Z</time>\n  </metadata>\n"
          "  <trk>\n    <name>Long ride</name>\n    <trkseg>\n");
  double lat = 47.3, lon = 11.2, ele = 600;
  const time_t start = 1625292000;  // 2021-07-03T06:00:00Z
  for (long i = 0; i < points; ++i) {
    // A meandering ride at about 20 km/h, one point per second.
    const double heading = 0.7 * std::sin(i / 900.0) + 0.3 * std::sin(i / 97.0);
    lat += 5.0e-5 * std::cos(heading);
    lon += 7.4e-5 * std::sin(heading);
    ele += 0.4 * std::sin(i / 300.0);
    const time_t when = start + i;
    tm utc{};
    gmtime_r(&when, &utc);
    char stamp[32];
    strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    fprintf(out,
            "      <trkpt lat=\"%.7f\" lon=\"%.7f\">\n        <ele>%.1f</ele>\n"
            "        <time>%s</time>\n      </trkpt>\n",
            lat, lon, ele, stamp);
  }
  fprintf(out, "    </trkseg>\n  </trk>\n</gpx>\n");
  return fclose(out) == 0;
}

}  // namespace bench
