// Differential test of the track summary against gpxpy (an independent
// implementation) on the shared real recordings: climbing, moving time and
// top speed side by side. Differences over 15 % must be among the known
// ones below, each with its reason; the table is printed for the record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "Gpx.h"
#include "GpxAnalyzer.h"
#include "SharedTestData.h"
#include "Track.h"
#include "TrackSummary.h"

namespace {

struct Theirs {
  long points = 0;
  double up = 0, down = 0, moving = 0, stopped = 0, movingMetres = 0, maxSpeed = 0;
};

// "file#track" -> gpxpy's figures.
std::map<std::string, Theirs> askGpxpy(const std::string& dir, const std::vector<std::string>& files) {
  std::string command = "/usr/bin/python3 " TRELVANO_SOURCE_DIR "/tests/track/gpxpy_analyses.py";
  for (const std::string& file : files) command += " '" + dir + file + "'";
  command += " 2>/dev/null";
  std::map<std::string, Theirs> result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe)) {
    char name[512];
    int index = 0;
    Theirs t;
    if (std::sscanf(line, "TRK %511s %d %ld %lf %lf %lf %lf %lf %lf", name, &index, &t.points, &t.up,
                    &t.down, &t.moving, &t.stopped, &t.movingMetres, &t.maxSpeed) == 9) {
      result[std::string(name) + "#" + std::to_string(index)] = t;
    }
  }
  pclose(pipe);
  return result;
}

// Differences over 15 % that are understood: which figure and why.
// gpxpy sums the height differences of its 3-point smoothed heights per
// segment; Trelvano joins a track's segments and counts a climb only once it
// has turned by 5 m.
const std::map<std::string, std::string> kExplained = {
    {"Friday-Evening-Run.gpx#0",
     "moving: three segments with gaps of 3.5 and 1 minutes in which the runner moved on; the "
     "joined track counts them, gpxpy leaves the time between segments out"},
    {"blue_hills.gpx#0",
     "descent: nine segments; the 53 m the height drops between them count in the joined track, "
     "gpxpy sums within segments only"},
    {"cerknicko-without-times.gpx#1",
     "ascent descent: heights from a terrain model rising and falling by 1-3 m between most "
     "points; gpxpy sums every such rise, the 5 m hysteresis does not"},
    {"cerknicko-without-times.gpx#7", "ascent: as track 1, small rises of 1-3 m"},
    {"garmin-activity.gpx#0",
     "ascent descent: 169 steps of 1-3 m and 801 under 1 m; gpxpy sums the small rises"},
    {"outdooractive-export.gpx#0",
     "ascent descent: nine points hundreds of metres apart; gpxpy's smoothing averages the peaks "
     "with their distant neighbours, Trelvano smooths only within 30 m and keeps the peaks"},
    {"viking_GH137_FitoTrack.gpx#0",
     "moving: a point every 5 m; a slow winding stretch of 1.2-2.3 km/h steps makes less than "
     "1 km/h of straight-line progress over 30 s; gpxpy judges each step alone"},
};

// Whether two figures agree within 15 %, or are both small (`floor`).
bool agree(double ours, double theirs, double floor) {
  if (std::fabs(ours) < floor && std::fabs(theirs) < floor) return true;
  return std::fabs(ours - theirs) <= 0.15 * std::max(std::fabs(ours), std::fabs(theirs));
}

}  // namespace

TEST(GpxpyAnalyses, ClimbingAndMovingTimeAgreeOrAreExplained) {
  const std::string dir = sharedTestDataDir("gpx");
  const std::vector<std::string> files = filesWithExtension(dir, ".gpx");
  if (files.empty()) GTEST_SKIP() << "no shared test data in " << dir;
  const std::map<std::string, Theirs> theirs = askGpxpy(dir, files);
  if (theirs.empty()) GTEST_SKIP() << "gpxpy is not installed (/usr/bin/python3 -c 'import gpxpy')";

  std::ostringstream table;
  table << std::fixed << std::setprecision(0);
  table << "track | points | ascent ours/gpxpy | descent ours/gpxpy | moving s ours/gpxpy | "
           "max km/h ours/gpxpy\n";
  int compared = 0;
  for (const std::string& file : files) {
    std::unique_ptr<Gpx> gpx(AnalyzeXmlFile((dir + file).c_str()));
    if (!gpx) continue;
    for (long i = 0; i < gpx->getTrackCount(); ++i) {
      const std::string key = file + "#" + std::to_string(i);
      const auto found = theirs.find(key);
      if (found == theirs.end()) continue;  // a way point or route, or gpxpy refused the file
      const Theirs& t = found->second;
      const Track& track = *gpx->getTrack(i);
      if (track.getWayPointCount() != t.points || t.points < 2) continue;
      const TrackSummary s = summarizeTrack(track);
      ++compared;
      const double up = s.ascentMetres.value_or(0), down = s.descentMetres.value_or(0);
      const double moving = s.movingSeconds.value_or(0), top = s.maxSpeed.value_or(0);
      table << key << " | " << t.points << " | " << up << "/" << t.up << " | " << down << "/"
            << t.down << " | " << moving << "/" << t.moving << " | " << top << "/" << t.maxSpeed
            << "\n";
      const auto explained = kExplained.find(key);
      const std::string why = explained == kExplained.end() ? "" : explained->second;
      auto check = [&](const char* figure, double ours, double gpxpy, double floor) {
        if (agree(ours, gpxpy, floor)) return;
        EXPECT_NE(why.find(figure), std::string::npos)
            << key << ": " << figure << " ours " << ours << ", gpxpy " << gpxpy
            << " differ by more than 15 % without a known reason";
      };
      check("ascent", up, t.up, 20);
      check("descent", down, t.down, 20);
      if (t.moving + t.stopped > 0) check("moving", moving, t.moving, 120);
    }
  }
  std::cout << table.str();
  EXPECT_GT(compared, 10) << "too few tracks compared";
}
