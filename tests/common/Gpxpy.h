// Asks gpxpy (Debian's python3-gpxpy, through the system python) about the
// first track of a GPX file, for tests that compare with it.
#pragma once

#include <cstdio>
#include <string>

namespace gpxpytest {

struct TrackSummary {
  bool ok = false;       // false when gpxpy is not installed or cannot read the file
  double seconds = 0;    // last point's time minus the first's
  double metres = 0;     // haversine along all points, on a sphere of 6378137 m
  long points = 0;
};

inline TrackSummary summarizeFirstTrack(const std::string& path) {
  const std::string command =
      "/usr/bin/python3 -c \"import gpxpy, gpxpy.geo as g\n"
      "t = gpxpy.parse(open('" + path + "')).tracks[0]\n"
      "p = [q for s in t.segments for q in s.points]\n"
      "d = (p[-1].time - p[0].time).total_seconds() if p[0].time and p[-1].time else 0\n"
      "print(d, sum(g.haversine_distance(a.latitude, a.longitude, b.latitude, b.longitude) "
      "for a, b in zip(p, p[1:])), len(p))\" 2>/dev/null";
  TrackSummary summary;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return summary;
  summary.ok = std::fscanf(pipe, "%lf %lf %ld", &summary.seconds, &summary.metres,
                           &summary.points) == 3;
  pclose(pipe);
  return summary;
}

}  // namespace gpxpytest
