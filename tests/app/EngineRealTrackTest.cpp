// The engine on a real recording from the shared test data: distances
// against gpxpy's haversine, the free cursor's inversion of the projection,
// and pictures of the canvas and the graph.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <memory>
#include <string>

#include "CairoPixels.h"
#include "EngineFixture.h"
#include "GpxAnalyzer.h"
#include "Gpxpy.h"
#include "LogCapture.h"
#include "SharedTestData.h"

using apptest::EngineTest;

namespace {

// File name of the recording, joined to the shared gpx directory; every test skips when it cannot
// be loaded.
const char* kRecording = "run_gpxtpx.gpx";

}  // namespace

// Fixture that puts the real recording into the engine in place of a hand-made track.
class EngineRealTrack : public EngineTest {
 protected:
  // Parses the file under a LogCapture so the parser's log output is held, returns nullptr when
  // there is no document or no track (callers turn that into a skip), and otherwise hands
  // ownership of the Gpx to the engine.
  Track* loadRecording() {
    const std::string path = sharedTestDataDir("gpx") + kRecording;
    LogCapture quiet;
    std::unique_ptr<Gpx> gpx(AnalyzeXmlFile(path.c_str()));
    if (!gpx || gpx->getTrackCount() == 0) return nullptr;
    // The document, path and selected track are set before setCursor(0) and currentTrack() so both
    // act on this recording.
    engine.mGpx = std::move(gpx);
    engine.mPath = path;
    engine.mSelectedTrack = 0;
    engine.setCursor(0);
    return engine.currentTrack();
  }
};

// Sums the engine's distance over every point, 0 to count - 1, and compares it with gpxpy's total
// after scaling by the ratio of the radii: 10000 m of ours becomes about 10011.2 m, which must
// match within a billionth of their value.
TEST_F(EngineRealTrack, DistanceAgreesWithGpxpysHaversine) {
  Track* track = loadRecording();
  if (!track) GTEST_SKIP() << "no shared test data (" << kRecording << ")";
  const gpxpytest::TrackSummary summary =
      gpxpytest::summarizeFirstTrack(sharedTestDataDir("gpx") + kRecording);
  if (!summary.ok) GTEST_SKIP() << "gpxpy is not installed";
  const double theirs = summary.metres;
  const double ours =
      TrelvanoEngine::trackDistance(track, 0, static_cast<int>(track->getWayPointCount() - 1));
  // The same formula on spheres of 6371 km (ours) and 6378.137 km (gpxpy).
  EXPECT_NEAR(ours * 6378137.0 / 6371000.0, theirs, theirs * 1e-9);
  // Both sums being zero would pass the comparison above, so the distance must also be
  // substantial.
  EXPECT_GT(ours, 1000) << "a run of some kilometres";
}

// Checks the first point, one a third of the way in and the last, under zoom 2.5 and pan (31,
// -17). Each is projected, the free cursor is placed on the rounded window pixel (canvas offset
// added), and its latitude and longitude must come back within half a pixel, the most that
// rounding can move it.
TEST_F(EngineRealTrack, FreeCursorInvertsTheProjection) {
  Track* track = loadRecording();
  if (!track) GTEST_SKIP() << "no shared test data (" << kRecording << ")";
  engine.mZoom = 2.5;
  engine.mPanX = 31;
  engine.mPanY = -17;
  for (long i : {0L, track->getWayPointCount() / 3, track->getWayPointCount() - 1}) {
    WayPoint* point = track->getWayPoint(i);
    double x, y;
    engine.project(track, point, x, y, true);
    // Whole window pixels: within half a pixel of the point.
    engine.setFreeCursorMode(true);
    engine.setFreeCursorPosition(engine.canvasLeft() + static_cast<int>(std::lround(x)),
                                 engine.canvasTop() + static_cast<int>(std::lround(y)));
    // Half a pixel expressed in degrees: 0.5 divided by the scale of the projection the engine
    // uses for this track.
    const double pixelInDegrees = 0.5 / ViewProjection(engine.viewParameters(track)).scale();
    EXPECT_NEAR(engine.mFreeCursorLatitude, point->getLatitude(), pixelInDegrees) << "point " << i;
    EXPECT_NEAR(engine.mFreeCursorLongitude, point->getLongitude(), pixelInDegrees) << "point " << i;
    // Puts the cursor back on point 0 before the next point is checked.
    engine.setCursor(0);
  }
}

// Marks a section and tilts the view, draws the canvas at 520 x 522 and the graph at 520 x 130 in
// statistic mode 2, saves both as PNGs in the test temp directory, then counts pixels of known
// colours.
TEST_F(EngineRealTrack, PicturesOfCanvasAndGraph) {
  Track* track = loadRecording();
  if (!track) GTEST_SKIP() << "no shared test data (" << kRecording << ")";
  const int n = static_cast<int>(track->getWayPointCount());
  // With 800 points, for example, the section runs from point 400 (first setMark call) to point
  // 500 (second call).
  engine.setCursor(n / 2);
  engine.setMark(true);
  engine.setCursor(n / 2 + n / 8);
  engine.setMark(false);
  engine.mShowHeightEnabled = true;
  engine.mAngleX = 35;
  testing_cairo::Canvas canvas(520, 522);
  engine.drawTrackCanvas(canvas.cr, 520, 522);
  canvas.save(::testing::TempDir() + "engine-real-track.png");
  testing_cairo::Canvas graph(520, 130);
  engine.mStatisticMode = 2;
  engine.drawStatisticsCanvas(graph.cr, 520, 130);
  graph.save(::testing::TempDir() + "engine-real-graph.png");

  int trackBlue = 0, marked = 0;
  // Only every second pixel in each direction is sampled, a quarter of the canvas, so the
  // thresholds of 100 and 20 apply to that grid.
  for (int y = 0; y < 522; y += 2) {
    for (int x = 0; x < 520; x += 2) {
      const auto c = canvas.at(x, y);
      trackBlue += testing_cairo::near(c, 20, 97, 179, 20);
      marked += c.r > 150 && c.g < 140 && c.b < 140;  // the marked section's red
    }
  }
  EXPECT_GT(trackBlue, 100) << "the track line";
  EXPECT_GT(marked, 20) << "the marked section";
  int speedPixels = 0;
  for (int x = 0; x < 520; ++x) {
    // The graph is scanned in full, looking for the speed curve's orange within a tolerance of 25.
    for (int y = 0; y < 130; ++y) speedPixels += testing_cairo::near(graph.at(x, y), 209, 77, 31, 25);
  }
  EXPECT_GT(speedPixels, 100) << "the speed curve of the combined graph";
}
