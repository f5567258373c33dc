// Reads every GPX file of the shared test data (files written by devices,
// phone apps, web services and other programs) and compares the documents
// with gpxpy, an independent reader, and the direct reading path with the
// Tidy path and the tree reader.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Gpx.h"
#include "GpxAnalyzer.h"
#include "GpxCompare.h"
#include "GpxTreeRead.h"
#include "LogCapture.h"
#include "SharedTestData.h"
#include "Track.h"
#include "WayPoint.h"

namespace {

// sharedTestDataDir and filesWithExtension come from SharedTestData.h. Names from gpxFiles are
// joined to this directory by plain concatenation, both here and in the command built by runGpxpy.
std::string testDataDir() { return sharedTestDataDir("gpx"); }
std::vector<std::string> gpxFiles() { return filesWithExtension(testDataDir(), ".gpx"); }

// Files on which Trelvano deliberately reads something else than gpxpy.
const std::map<std::string, std::string> kDeliberateDifferences = {
    {"fastgpx_odd-values.gpx",
     "gpxpy refuses the whole file for one coordinate \"abc\"; Trelvano reads every point and "
     "takes unreadable numbers as 0"},
    {"togeojson_bad.gpx",
     "gpxpy refuses lat=\"undefined\"; Trelvano keeps the points (at 0, 0) and the route"},
    {"fastgpx_truncated.gpx",
     "gpxpy refuses a file cut off in the middle; Trelvano repairs it with Tidy and reads the "
     "complete points"},
};

// gpxpy's account of one file. error is empty only when gpxpy read the file. rows keep the
// script's output order and are paired by index with the Gpx tracks, so the script must list
// tracks, routes and way points in that same order.
struct Summary {
  std::string error;
  long tracks = 0, routes = 0, waypoints = 0;
  std::vector<std::vector<std::string>> rows;  // TRK/RTE/WPT lines split into fields
};

// Runs the helper script once for all files and parses its line output. A FILE line starts a new
// summary, and lines before the first FILE are ignored. ERROR, COUNTS and every other kind of line
// fill in the current summary. If popen fails the map is empty, and AgreesWithGpxpy then fails on
// the size check.
std::map<std::string, Summary> runGpxpy(const std::vector<std::string>& files) {
  std::string command = "/usr/bin/python3 " + std::string(TRELVANO_TEST_SCRIPTS) + "/gpxpy_summary.py";
  // Each path is wrapped in single quotes so that blanks in file names reach the script as one
  // argument.
  for (const std::string& file : files) command += " '" + testDataDir() + file + "'";
  // gpxpy's own messages on stderr are dropped; only stdout is parsed.
  command += " 2>/dev/null";
  std::map<std::string, Summary> summaries;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return summaries;
  char line[4096];
  Summary* current = nullptr;
  while (fgets(line, sizeof line, pipe)) {
    std::istringstream in(line);
    std::string kind;
    in >> kind;
    if (kind == "FILE") {
      std::string name;
      in >> name;
      // std::map keeps the address of an element valid across later insertions, so current stays
      // usable.
      current = &summaries[name];
    } else if (!current) {
      continue;
    } else if (kind == "ERROR") {
      // getline keeps the rest of the line after "ERROR", including its leading blank.
      std::getline(in, current->error);
      // A bare ERROR line would leave the text empty, which would read as success, so a
      // placeholder is put in its place.
      if (current->error.empty()) current->error = "error";
    } else if (kind == "COUNTS") {
      in >> current->tracks >> current->routes >> current->waypoints;
    } else {
      // The kind is kept as field 0. In TRK and RTE rows, fields 2 to 10 are the point count, the
      // first point's lat, lon and ele, the last point's lat, lon and ele, and the first and last
      // times; WPT rows give lat and lon in fields 2 and 3.
      std::vector<std::string> fields{kind};
      for (std::string field; in >> field;) fields.push_back(field);
      current->rows.push_back(fields);
    }
  }
  pclose(pipe);
  return summaries;
}

// Compares one number of gpxpy's ("-" for none) with ours; a missing height
// is 0 in Trelvano's model.
void expectNumber(const std::string& theirs, double ours, const std::string& what) {
  if (theirs == "-") {
    EXPECT_EQ(ours, 0) << what << ": gpxpy has none";
    return;
  }
  const double value = std::strtod(theirs.c_str(), nullptr);
  // The tolerance is relative with a floor: for 48.1351253 it is about 4.8e-8, and for 0.5 it is
  // 1e-9.
  EXPECT_NEAR(ours, value, 1e-9 * std::max(1.0, std::fabs(value))) << what;
}

void expectSecond(const std::string& theirs, long ours, const std::string& what) {
  if (theirs == "-") {
    // Both 0 (no time) and -1 (malformed time) are accepted as "none".
    EXPECT_LE(ours, 0) << what << ": gpxpy has no time";
    return;
  }
  EXPECT_EQ(ours, std::stol(theirs)) << what << " (UTC seconds)";
}

void compareWithGpxpy(const Gpx& gpx, const Summary& theirs) {
  // gpxpy counts tracks, routes and way points apart; the model turns every one of them into a
  // Track.
  ASSERT_EQ(gpx.getTrackCount(), theirs.tracks + theirs.routes + theirs.waypoints)
      << "gpxpy: " << theirs.tracks << " tracks, " << theirs.routes << " routes, "
      << theirs.waypoints << " way points";
  ASSERT_EQ(theirs.rows.size(), static_cast<size_t>(gpx.getTrackCount()));
  for (long i = 0; i < gpx.getTrackCount(); ++i) {
    const std::vector<std::string>& row = theirs.rows[i];
    const Track* track = gpx.getTrack(i);
    const std::string what = row[0] + " " + row[1];
    if (row[0] == "WPT") {
      // Way points are compared by position only, since their heights are not read.
      ASSERT_EQ(track->getWayPointCount(), 1) << what;
      expectNumber(row[2], track->getWayPoint(0)->getLatitude(), what + " lat");
      expectNumber(row[3], track->getWayPoint(0)->getLongitude(), what + " lon");
      continue;
    }
    ASSERT_EQ(track->getWayPointCount(), std::stol(row[2])) << what << " points";
    // With no points there is no first or last point to compare.
    if (track->getWayPointCount() == 0) continue;
    const WayPoint* first = track->getWayPoint(0);
    const WayPoint* last = track->getWayPoint(track->getWayPointCount() - 1);
    expectNumber(row[3], first->getLatitude(), what + " first lat");
    expectNumber(row[4], first->getLongitude(), what + " first lon");
    expectNumber(row[5], first->getElevation(), what + " first ele");
    expectNumber(row[6], last->getLatitude(), what + " last lat");
    expectNumber(row[7], last->getLongitude(), what + " last lon");
    expectNumber(row[8], last->getElevation(), what + " last ele");
    if (row[0] == "TRK") {  // route point times are not read
      expectSecond(row[9], first->getSecond(), what + " first time");
      expectSecond(row[10], last->getSecond(), what + " last time");
    }
  }
}

bool gpxpyAvailable() {
  // The exit status is 0 only if python3 exists and can import gpxpy.
  return system("/usr/bin/python3 -c 'import gpxpy' >/dev/null 2>&1") == 0;
}

}  // namespace

TEST(GpxRealData, AgreesWithGpxpy) {
  const std::vector<std::string> files = gpxFiles();
  if (files.empty()) GTEST_SKIP() << "no shared GPX test data in " << testDataDir();
  if (!gpxpyAvailable()) GTEST_SKIP() << "gpxpy is not installed (Debian: python3-gpxpy)";
  const std::map<std::string, Summary> summaries = runGpxpy(files);
  // Also catches a script that failed to start or stopped early.
  ASSERT_EQ(summaries.size(), files.size()) << "gpxpy summarised every file";

  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    // The reader's progress lines are captured so that they do not flood the test output.
    LogCapture quiet;  // the reader's progress lines are not of interest here
    std::unique_ptr<Gpx> gpx(AnalyzeXmlFile((testDataDir() + name).c_str()));
    const Summary& theirs = summaries.at(name);
    const auto deliberate = kDeliberateDifferences.find(name);
    if (deliberate != kDeliberateDifferences.end()) {
      // Fails as soon as gpxpy starts to read one of these files, so the entry can be revisited.
      EXPECT_FALSE(theirs.error.empty()) << "gpxpy now reads it: " << deliberate->second;
      EXPECT_TRUE(gpx) << deliberate->second;
      continue;
    }
    // For every other file, gpxpy must succeed and so must the reader.
    ASSERT_TRUE(theirs.error.empty()) << "gpxpy: " << theirs.error;
    ASSERT_TRUE(gpx);
    compareWithGpxpy(*gpx, theirs);
  }
}

TEST(GpxRealData, DirectAndTidyPathsGiveTheSameDocument) {
  const std::vector<std::string> files = gpxFiles();
  if (files.empty()) GTEST_SKIP() << "no shared GPX test data in " << testDataDir();
  int direct = 0;
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    LogCapture quiet;
    const std::string path = testDataDir() + name;
    std::unique_ptr<Gpx> viaDirect(AnalyzeXmlFileVia(path.c_str(), GpxReadPath::Direct));
    std::unique_ptr<Gpx> viaTidy(AnalyzeXmlFileVia(path.c_str(), GpxReadPath::Tidy));
    // Files refused here are counted out of the comparison; only the Tidy path reads them.
    if (!viaDirect) continue;  // refused by Mini-XML: only the Tidy path reads it
    ++direct;
    EXPECT_EQ(testing_gpx::firstDifference(viaDirect.get(), viaTidy.get()), "") << "direct vs Tidy";
    std::unique_ptr<Gpx> viaTree(testing_gpx::readThroughTree(testing_gpx::readFileText(path)));
    EXPECT_EQ(testing_gpx::firstDifference(viaDirect.get(), viaTree.get()), "") << "stream vs tree";
  }
  // At most five files may need the repair pass: for 40 files, at least 35 must read directly.
  EXPECT_GE(direct, static_cast<int>(files.size()) - 5) << "most real files are well-formed";
}
