// A tilted view (angle X 45 degrees) of a track whose first point has no
// height while the others lie near 800 m: the normal drawing (levels of
// detail), its kept image, the exact drawing and the map all stand on the
// same base height, the first height the track has. A drawing that stood
// on 0 m instead would show the track some 120 pixels lower.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "CairoPixels.h"
#include "EngineFixture.h"
#include "Geodesy.h"

using apptest::EngineTest;
using testing_cairo::Canvas;
using testing_cairo::describe;
using testing_cairo::near;

namespace {

constexpr int kW = 520, kH = 522;  // the engine's canvas without a window

// A zigzag of nine points west to east over 0.02 x 0.008 degrees; point 0
// and point 5 without a height.
Track* zigzagWithoutFirstHeight() {
  auto* track = new Track();
  track->setTrackName("Ridge");
  for (int i = 0; i < 9; ++i) {
    auto* point = new WayPoint();
    point->setLatitude(47.0 + (i % 2 ? 0.008 : 0.0));
    point->setLongitude(11.0 + 0.0025 * i);
    if (i != 0 && i != 5) point->setElevation(800 + 5 * i);
    point->setSecond(1000 + 60 * i);
    track->addWayPoint(point);
  }
  return track;
}

bool trackBlue(const testing_cairo::Rgba& c) { return near(c, 20, 97, 179, 24); }

// Whether the track line's blue lies within `reach` pixels of (x, y).
bool blueNear(const Canvas& canvas, double x, double y, int reach) {
  const int cx = static_cast<int>(std::lround(x)), cy = static_cast<int>(std::lround(y));
  for (int dy = -reach; dy <= reach; ++dy) {
    for (int dx = -reach; dx <= reach; ++dx) {
      const int px = cx + dx, py = cy + dy;
      if (px < 0 || py < 0 || px >= kW || py >= kH) continue;
      if (trackBlue(canvas.at(px, py))) return true;
    }
  }
  return false;
}

// Pixels whose largest channel difference exceeds 32.
long differing(const Canvas& a, const Canvas& b) {
  long count = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const auto p = a.at(x, y), q = b.at(x, y);
      if (std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)}) > 32) ++count;
    }
  }
  return count;
}

}  // namespace

class EngineTiltedView : public EngineTest, public ::testing::WithParamInterface<bool> {
 protected:
  Track* track = nullptr;

  void SetUp() override {
    track = zigzagWithoutFirstHeight();
    show({track});
    engine.mAngleX = 45;
    engine.mShowHeightEnabled = GetParam();
    // A primary road leaving the track's ground at point 2 to the south.
    OsmWay road;
    road.feature = OsmFeature::PrimaryRoad;
    road.points = {{47.0, 11.005}, {46.996, 11.005}};
    engine.mMapWays = {road};
    ++engine.mMapRevision;
    engine.mShowMapEnabled = true;
  }

  // Where the engine's projection puts a position at the base height.
  std::pair<double, double> onTheBase(double latitude, double longitude) {
    double x, y;
    engine.project(track, latitude, longitude, geodesy::baseElevation(*track), x, y, true);
    return {x, y};
  }
};

TEST_P(EngineTiltedView, EveryDrawingStandsOnTheFirstHeightTheTrackHas) {
  const bool heights = GetParam();
  const std::string name = heights ? "heights" : "flat";
  ASSERT_EQ(geodesy::baseElevation(*track), 805) << "point 1 has the first height";

  // The normal drawing: the first frame of a view from the levels of
  // detail, the next from the image made of them.
  Canvas direct(kW, kH), kept(kW, kH), exact(kW, kH);
  engine.drawTrackCanvas(direct.cr, kW, kH);
  ASSERT_EQ(engine.trackRenderer().lastFrame().kind, TrackRenderer::TrackFrame::Direct);
  engine.drawTrackCanvas(kept.cr, kW, kH);
  ASSERT_EQ(engine.trackRenderer().lastFrame().kind, TrackRenderer::TrackFrame::ImageMade);
  // Every point exactly, in the engine's view and over the engine's map.
  TrackScene scene;
  scene.track = track;
  scene.cursor = engine.mCursor;
  scene.showHeight = heights;
  scene.drawMap = [this](cairo_t* cr) {
    engine.drawCachedMap(cr, track);
    engine.drawMapLegend(cr);
  };
  TrackRenderer exactRenderer;
  exactRenderer.exact = true;
  exactRenderer.drawTrackCanvas(exact.cr, kW, kH, scene, ViewProjection(engine.viewParameters(track)));
  const std::pair<const char*, const Canvas*> drawings[] = {
      {"levels of detail", &direct}, {"kept image", &kept}, {"exact drawing", &exact}};
  for (const auto& [what, canvas] : drawings) {
    canvas->save(::testing::TempDir() + "tilted-" + name + "-" + what + ".png");
  }

  // The line passes through the projected middle of every step, the steps
  // to and from the points without a height included.
  double lowest = -1e9, highest = 1e9;
  for (long i = 0; i < track->getWayPointCount(); ++i) {
    double x, y;
    engine.project(track, track->getWayPoint(i), x, y, true);
    lowest = std::max(lowest, y);
    highest = std::min(highest, y);
  }
  for (long i = 1; i < track->getWayPointCount(); ++i) {
    double ax, ay, bx, by;
    engine.project(track, track->getWayPoint(i - 1), ax, ay, true);
    engine.project(track, track->getWayPoint(i), bx, by, true);
    for (const auto& [what, canvas] : drawings) {
      EXPECT_TRUE(blueNear(*canvas, (ax + bx) / 2, (ay + by) / 2, 2))
          << name << ", " << what << ": the step to point " << i << " at "
          << (ax + bx) / 2 << ", " << (ay + by) / 2;
    }
  }
  // Nothing of the line below its lowest point, where a drawing on 0 m
  // would lie, nor above its highest.
  for (const auto& [what, canvas] : drawings) {
    long below = 0, above = 0;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        if (!trackBlue(canvas->at(x, y))) continue;
        below += y > lowest + 4;
        above += y < highest - 4;
      }
    }
    EXPECT_EQ(below, 0) << name << ", " << what << ": track ink below y " << lowest;
    EXPECT_EQ(above, 0) << name << ", " << what << ": track ink above y " << highest;
  }

  // The map lies on the same base: the road leaves the track's line at
  // point 2 and shows half way along where the projection puts it.
  for (const auto& [what, canvas] : drawings) {
    const auto [roadX, roadY] = onTheBase(46.998, 11.005);
    const auto road = canvas->at(static_cast<int>(std::lround(roadX)),
                                 static_cast<int>(std::lround(roadY)));
    EXPECT_TRUE(near(road, 234, 174, 108, 30))
        << name << ", " << what << ": the road at " << roadX << ", " << roadY << " "
        << describe(road);
    if (!heights) {
      const auto [joinX, joinY] = onTheBase(47.0, 11.005);
      EXPECT_TRUE(blueNear(*canvas, joinX, joinY, 2))
          << name << ", " << what << ": the track over the road's end at point 2";
    }
  }

  // And the three drawings are one picture.
  EXPECT_LT(differing(direct, exact), kW * kH / 500) << name << ": levels against exact";
  EXPECT_LT(differing(kept, exact), kW * kH / 500) << name << ": kept image against exact";
}

INSTANTIATE_TEST_SUITE_P(FlatAndWithHeights, EngineTiltedView, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Heights" : "Flat"); });
