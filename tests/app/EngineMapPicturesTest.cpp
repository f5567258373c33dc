// Pictures of a real map under a real track, as the track canvas shows
// them at several zooms and turned, written to the temporary folder for a
// look. No recording of the shared test data lies inside one of its maps,
// so a mountain hike is moved, shape unchanged, onto the map of northern
// Bayreuth.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "CairoPixels.h"
#include "EngineFixture.h"
#include "GpxAnalyzer.h"
#include "LogCapture.h"
#include "SharedTestData.h"

using apptest::EngineTest;

namespace {

const char* kHike = "garmin_with_extensions.gpx";
const char* kMap = "north-bayreuth.osm";
// The middle of the map's bounds.
constexpr double kMapLatitude = (49.9721 + 50.047) / 2;
constexpr double kMapLongitude = (11.4807 + 11.6053) / 2;

bool exists(const std::string& path) {
  FILE* file = fopen(path.c_str(), "r");
  if (file) fclose(file);
  return file != nullptr;
}

}  // namespace

class EngineMapPictures : public EngineTest {
 protected:
  // The hike with its box centred on the map, or null without the data.
  Track* loadHikeOverMap() {
    const std::string hike = sharedTestDataDir("gpx") + kHike;
    const std::string map = sharedTestDataDir("osm") + kMap;
    if (!exists(hike) || !exists(map)) return nullptr;
    LogCapture quiet;
    std::unique_ptr<Gpx> gpx(AnalyzeXmlFile(hike.c_str()));
    if (!gpx || gpx->getTrackCount() == 0) return nullptr;
    engine.mGpx = std::move(gpx);
    engine.mPath = hike;
    engine.mSelectedTrack = 0;
    Track* track = engine.currentTrack();
    double minLat = 90, maxLat = -90, minLon = 180, maxLon = -180;
    for (long i = 0; i < track->getWayPointCount(); ++i) {
      const WayPoint* p = track->getWayPoint(i);
      minLat = std::min(minLat, p->getLatitude());
      maxLat = std::max(maxLat, p->getLatitude());
      minLon = std::min(minLon, p->getLongitude());
      maxLon = std::max(maxLon, p->getLongitude());
    }
    const double dLat = kMapLatitude - (minLat + maxLat) / 2;
    const double dLon = kMapLongitude - (minLon + maxLon) / 2;
    for (long i = 0; i < track->getWayPointCount(); ++i) {
      WayPoint* p = track->getWayPoint(i);
      p->setLatitude(p->getLatitude() + dLat);
      p->setLongitude(p->getLongitude() + dLon);
    }
    engine.setCursor(0);
    engine.loadMap(map);
    return track;
  }
};

TEST_F(EngineMapPictures, HikeOverTheMapAtSeveralZoomsAndTurned) {
  Track* track = loadHikeOverMap();
  if (!track) GTEST_SKIP() << "no shared test data (" << kHike << ", " << kMap << ")";
  ASSERT_GT(engine.mMapWays.size(), 5000u);
  const int n = static_cast<int>(track->getWayPointCount());
  engine.setCursor(n / 3);
  engine.setMark(true);
  engine.setCursor(n / 2);
  engine.setMark(false);

  struct View {
    const char* name;
    double zoom;
    int angleZ;
    int angleX;
    double panX, panY;
  };
  const View views[] = {
      {"zoom-0.3", 0.3, 0, 0, 0, 0},       {"zoom-1", 1, 0, 0, 0, 0},
      {"zoom-2.5", 2.5, 0, 0, 0, 0},
      // The same cached image panned: the left and lower parts of the
      // canvas come from tiles drawn for this pan.
      {"zoom-2.5-panned", 2.5, 0, 0, 300, -200},
      {"zoom-6", 6, 0, 0, 60, -40},
      {"zoom-20", 20, 0, 0, 0, 0},         {"turned-35", 2, 35, 0, 0, 0},
      {"tilted-40", 1.5, 200, 40, 0, 0},
  };
  for (const View& v : views) {
    engine.mZoom = v.zoom;
    engine.mAngleZ = v.angleZ;
    engine.mAngleX = v.angleX;
    engine.mPanX = v.panX;
    engine.mPanY = v.panY;
    if (v.zoom == 20) engine.centerOnCursor();
    testing_cairo::Canvas canvas(520, 522);
    engine.drawTrackCanvas(canvas.cr, 520, 522);
    canvas.save(::testing::TempDir() + "trelvano-map-" + v.name + ".png");

    int trackBlue = 0, mapInk = 0, mapInkLeft = 0;
    for (int y = 0; y < 522; y += 2) {
      for (int x = 0; x < 520; x += 2) {
        const auto c = canvas.at(x, y);
        trackBlue += testing_cairo::near(c, 20, 97, 179, 20);
        const bool ink = !testing_cairo::near(c, 245, 247, 250, 6);
        mapInk += ink;
        mapInkLeft += ink && x < 260;
      }
    }
    EXPECT_GT(mapInkLeft, 260 * 522 / 4 / 10) << v.name << ": map on the left half too";
    EXPECT_GT(trackBlue, 50) << v.name << ": the track line";
    EXPECT_GT(mapInk, 520 * 522 / 4 / 10) << v.name << ": map drawn over a tenth of the canvas";
    EXPECT_GT(canvas.at(16, 506).r, 200) << v.name << ": the legend box, left of its swatches";
  }
}
