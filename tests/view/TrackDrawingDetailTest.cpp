// The fast drawing of the track canvas (kept image, levels of detail, runs
// outside the view passed over) against the exact drawing of every point:
// on real tracks at several zooms and turns, and while panning.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "CairoPixels.h"
#include "Gpx.h"
#include "GpxAnalyzer.h"
#include "SharedTestData.h"
#include "Track.h"
#include "TrackRenderer.h"
#include "WayPoint.h"

using testing_cairo::Canvas;
using testing_cairo::describe;
using testing_cairo::near;

namespace {

constexpr int kW = 420, kH = 360;

ViewParameters fitted(const Track& track) {
  ViewParameters view;
  view.width = kW;
  view.height = kH;
  fitToTrack(view, track);
  return view;
}

// Pans the view so that way point `index` sits in the middle of the canvas.
void centreOn(ViewParameters& view, const Track& track, long index, bool heights) {
  view.panX = view.panY = 0;
  const WayPoint* p = track.getWayPoint(index);
  double x, y;
  ViewProjection(view).project(p->getLatitude(), p->getLongitude(),
                               heights && p->hasElevation() ? p->getElevation() : view.baseElevation,
                               x, y);
  view.panX = std::round(kW / 2.0 - x);
  view.panY = std::round(kH / 2.0 - y);
}

// Pixels whose largest channel difference exceeds 32, and the largest.
std::pair<long, int> difference(const Canvas& a, const Canvas& b) {
  long count = 0;
  int largest = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const auto p = a.at(x, y), q = b.at(x, y);
      const int d = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
      largest = std::max(largest, d);
      if (d > 32) ++count;
    }
  }
  return {count, largest};
}

// Pixels that show the track line's blue (or the section's red).
long inked(const Canvas& canvas) {
  long count = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const auto c = canvas.at(x, y);
      if (c.b - c.r > 60 || c.r - c.b > 60) ++count;
    }
  }
  return count;
}

struct RealView {
  const char* file;
  double zoom;
  int angleX, angleY, angleZ;
  double rotation;
  bool heights;
  bool marks;
};

std::string caseName(const RealView& v) {
  std::string name = v.file;
  name = name.substr(0, name.find('.'));
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name + "_zoom" + std::to_string(static_cast<int>(v.zoom)) + "_x" +
         std::to_string(v.angleX) + "_y" + std::to_string(v.angleY) + "_z" +
         std::to_string(v.angleZ) + (v.rotation != 0 ? "_turned" : "") +
         (v.heights ? "_heights" : "") + (v.marks ? "_marks" : "");
}

class RealTrackPictures : public ::testing::TestWithParam<RealView> {};

std::unique_ptr<Gpx> readShared(const std::string& file) {
  const std::string path = sharedTestDataDir("gpx") + file;
  return std::unique_ptr<Gpx>(AnalyzeXmlFile(path.c_str()));
}

}  // namespace

// The fast drawing looks like the exact one: fewer than 0.2 % of the
// pixels differ by more than antialiasing noise, and the line covers as
// much of the canvas.
TEST_P(RealTrackPictures, FastDrawingMatchesTheExactOne) {
  const RealView& v = GetParam();
  const std::unique_ptr<Gpx> gpx = readShared(v.file);
  if (!gpx) GTEST_SKIP() << "shared test data missing: " << sharedTestDataDir("gpx") << v.file;
  const Track* track = nullptr;
  for (long t = 0; t < gpx->getTrackCount(); ++t) {
    const Track* candidate = gpx->getTrack(t);
    if (!track || candidate->getWayPointCount() > track->getWayPointCount()) track = candidate;
  }
  ASSERT_TRUE(track && track->getWayPointCount() > 100) << v.file;
  const long n = track->getWayPointCount();

  ViewParameters view = fitted(*track);
  view.zoom = v.zoom;
  view.angleX = v.angleX;
  view.angleY = v.angleY;
  view.angleZ = v.angleZ;
  view.rotation = v.rotation;
  centreOn(view, *track, n / 3, v.heights);
  TrackScene scene;
  scene.track = track;
  scene.showHeight = v.heights;
  scene.cursor = static_cast<int>(n / 3);
  if (v.marks) {
    scene.markA = static_cast<int>(n / 4);
    scene.markB = static_cast<int>(n / 2);
    scene.showDirect = true;
  }

  Canvas exact(kW, kH), fast(kW, kH);
  TrackRenderer renderer;
  renderer.exact = true;
  renderer.drawTrackCanvas(exact.cr, kW, kH, scene, ViewProjection(view));
  renderer.exact = false;
  renderer.drawTrackCanvas(fast.cr, kW, kH, scene, ViewProjection(view));
  const std::string name = caseName(v);
  exact.save(::testing::TempDir() + "real-" + name + "-exact.png");
  fast.save(::testing::TempDir() + "real-" + name + "-fast.png");

  EXPECT_EQ(renderer.lastFrame().kind, TrackRenderer::TrackFrame::Direct);
  const auto [count, largest] = difference(exact, fast);
  EXPECT_LT(count, kW * kH / 500) << name << ": largest difference " << largest;
  const long inkExact = inked(exact), inkFast = inked(fast);
  EXPECT_GT(inkExact, 200) << name << ": the view shows the track";
  EXPECT_NEAR(inkFast, inkExact, inkExact / 50 + 20) << name;

  // The same view once more: now through the kept image.
  Canvas kept(kW, kH);
  renderer.drawTrackCanvas(kept.cr, kW, kH, scene, ViewProjection(view));
  EXPECT_EQ(renderer.lastFrame().kind, TrackRenderer::TrackFrame::ImageMade);
  const auto [keptCount, keptLargest] = difference(exact, kept);
  EXPECT_LT(keptCount, kW * kH / 500) << name << " (kept image): largest difference " << keptLargest;

  // The graph, its curves kept from a frame with the cursor elsewhere.
  Canvas graphExact(kW, 130), graphFast(kW, 130);
  renderer.exact = true;
  renderer.drawStatisticsCanvas(graphExact.cr, kW, 130, *track, StatisticMode::HeightAndSpeed,
                                scene.cursor);
  renderer.exact = false;
  renderer.drawStatisticsCanvas(graphFast.cr, kW, 130, *track, StatisticMode::HeightAndSpeed,
                                static_cast<int>(n - 1));
  renderer.drawStatisticsCanvas(graphFast.cr, kW, 130, *track, StatisticMode::HeightAndSpeed,
                                scene.cursor);
  graphFast.save(::testing::TempDir() + "real-" + name + "-graph.png");
  long graphDiffering = 0;
  for (int y = 0; y < 130; ++y) {
    for (int x = 0; x < kW; ++x) {
      const auto p = graphExact.at(x, y), q = graphFast.at(x, y);
      if (std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)}) > 32) {
        ++graphDiffering;
      }
    }
  }
  EXPECT_LT(graphDiffering, kW * 130 / 20) << name << ": graph";
  const auto oldCursor = graphFast.at(kW - 12, 60);
  EXPECT_FALSE(near(oldCursor, 230, 140, 13, 30))
      << "the cursor line of the frame before is gone " << describe(oldCursor);
  if (v.zoom == 1 && n > 5000) {
    EXPECT_LT(renderer.lastFrame().linePoints, n / 2)
        << name << ": the whole track in view is drawn from a coarser level";
  }
}

INSTANTIATE_TEST_SUITE_P(
    SharedTracks, RealTrackPictures,
    ::testing::Values(RealView{"Connected_20240520_103549_Uddevalla.gpx", 1, 0, 0, 0, 0, false, false},
                      RealView{"Connected_20240520_103549_Uddevalla.gpx", 6, 0, 0, 35, 0, false, true},
                      RealView{"Connected_20240520_103549_Uddevalla.gpx", 40, 0, 0, 0, 0, false, false},
                      RealView{"via-aurelia.gpx", 1, 0, 0, 90, 0, false, false},
                      RealView{"via-aurelia.gpx", 3, 45, 0, 0, 0.4, true, true},
                      RealView{"blue_hills.gpx", 1, 60, 20, 10, 0, true, false},
                      RealView{"blue_hills.gpx", 8, 0, 0, 0, 1.2, false, true},
                      RealView{"garmin_with_extensions.gpx", 2, 30, 0, 200, 0, false, true},
                      RealView{"run_gpxtpx.gpx", 1, 0, 0, 0, 0, false, true},
                      RealView{"run_gpxtpx.gpx", 16, 75, 0, 0, 0, true, false}),
    [](const auto& info) { return caseName(info.param); });

namespace {

// A track across the canvas and beyond, with a flag image.
std::unique_ptr<Track> longTrack() {
  auto track = std::make_unique<Track>();
  for (long i = 0; i < 4000; ++i) {
    auto* point = new WayPoint();
    point->setLatitude(47.0 + 0.2 * std::sin(i / 600.0) + 0.00005 * (i % 3));
    point->setLongitude(11.0 + 0.0001 * i);
    point->setElevation(500 + i % 50);
    point->setSecond(i);
    track->addWayPoint(point);
  }
  return track;
}

cairo_surface_t* solidFlag() {
  cairo_surface_t* flag = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 12);
  cairo_t* cr = cairo_create(flag);
  cairo_set_source_rgb(cr, 0, 0.8, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  return flag;
}

}  // namespace

// Panning moves the kept image instead of drawing the track again: the
// picture equals the exact drawing at the new pan, the cursor and the flags
// stand exactly on their points. While the view changes (zoom, turn, other
// options or markers) the track is drawn straight onto the canvas; the
// first frame with the same view makes the image, as does a pan beyond
// its margin. The cursor moves over the image.
TEST(TrackDrawingDetail, PanningMovesTheKeptImage) {
  const auto track = longTrack();
  cairo_surface_t* flag = solidFlag();
  TrackScene scene;
  scene.track = track.get();
  scene.cursor = 1500;
  scene.flagA = flag;
  scene.markA = 1200;
  scene.markB = 1900;
  ViewParameters view = fitted(*track);
  view.zoom = 4;
  centreOn(view, *track, 1500, false);
  TrackRenderer renderer;
  Canvas first(kW, kH);
  using Frame = TrackRenderer::TrackFrame;
  renderer.drawTrackCanvas(first.cr, kW, kH, scene, ViewProjection(view));
  EXPECT_EQ(renderer.lastFrame().kind, Frame::Direct) << "a new view is drawn straight away";

  struct Step {
    const char* what;
    double panX, panY;
    Frame kind;
  };
  const Step steps[] = {{"the same view again", 0, 0, Frame::ImageMade},
                        {"pan right and up", 37, -21, Frame::ImageMoved},
                        {"pan to the far left, within the margin", -0.8 * kW, 0, Frame::ImageMoved},
                        {"pan beyond the margin", -0.8 * kW - 1, 0, Frame::ImageMade},
                        {"pan back", 5, 9, Frame::ImageMade},
                        {"pan a little", 9, 9, Frame::ImageMoved},
                        {"pan by half a pixel: drawn anew, not blurred", 9.5, 9, Frame::ImageMade},
                        {"and on by whole pixels", 12.5, 9, Frame::ImageMoved}};
  for (const Step& step : steps) {
    ViewParameters moved = view;
    moved.panX += step.panX;
    moved.panY += step.panY;
    Canvas fast(kW, kH), exact(kW, kH);
    renderer.exact = false;
    renderer.drawTrackCanvas(fast.cr, kW, kH, scene, ViewProjection(moved));
    EXPECT_EQ(renderer.lastFrame().kind, step.kind) << step.what;
    TrackRenderer reference;
    reference.exact = true;
    reference.drawTrackCanvas(exact.cr, kW, kH, scene, ViewProjection(moved));
    const auto [count, largest] = difference(exact, fast);
    EXPECT_LT(count, kW * kH / 500) << step.what << ": largest difference " << largest;
    fast.save(::testing::TempDir() + "pan-fast.png");
  }

  // The cursor ring and the marker flag on their points after a pan.
  ViewParameters moved = view;
  moved.panX += 30;
  moved.panY += 20;
  renderer.exact = false;
  Canvas canvas(kW, kH);
  renderer.drawTrackCanvas(canvas.cr, kW, kH, scene, ViewProjection(moved));
  canvas.save(::testing::TempDir() + "pan-cursor.png");
  double cx, cy, ax, ay;
  const ViewProjection projection(moved);
  projection.project(track->getWayPoint(1500)->getLatitude(), track->getWayPoint(1500)->getLongitude(),
                     view.baseElevation, cx, cy);
  projection.project(track->getWayPoint(1200)->getLatitude(), track->getWayPoint(1200)->getLongitude(),
                     view.baseElevation, ax, ay);
  const auto ring = canvas.at(static_cast<int>(std::lround(cx + 7)), static_cast<int>(std::lround(cy)));
  EXPECT_TRUE(near(ring, 255, 184, 13, 40)) << "cursor ring right of the point " << describe(ring);
  const auto flagPixel = canvas.at(static_cast<int>(std::lround(ax)), static_cast<int>(std::lround(ay - 6)));
  EXPECT_TRUE(near(flagPixel, 0, 204, 0, 3)) << "flag A above its point " << describe(flagPixel);

  // What makes the image anew, and what does not.
  struct Change {
    const char* what;
    std::function<void(TrackScene&, ViewParameters&)> apply;
    Frame kind;
  };
  const Change changes[] = {
      {"cursor moved", [](TrackScene& s, ViewParameters&) { s.cursor = 1700; }, Frame::ImageMoved},
      {"free cursor", [](TrackScene& s, ViewParameters&) { s.freeCursorMode = true; }, Frame::ImageMoved},
      {"zoom", [](TrackScene&, ViewParameters& v) { v.zoom = 4.5; }, Frame::Direct},
      {"turn", [](TrackScene&, ViewParameters& v) { v.angleZ = 10; }, Frame::Direct},
      {"follow direction", [](TrackScene&, ViewParameters& v) { v.rotation = 0.1; }, Frame::Direct},
      {"marker B", [](TrackScene& s, ViewParameters&) { s.markB = 2000; }, Frame::Direct},
      {"dots", [](TrackScene& s, ViewParameters&) { s.showWaypoints = true; }, Frame::Direct},
      {"height curtain", [](TrackScene& s, ViewParameters&) { s.showHeight = true; }, Frame::Direct},
      {"direct line", [](TrackScene& s, ViewParameters&) { s.showDirect = true; }, Frame::Direct},
  };
  for (const Change& change : changes) {
    TrackScene changedScene = scene;
    ViewParameters changedView = moved;
    renderer.drawTrackCanvas(canvas.cr, kW, kH, scene, ViewProjection(moved));
    renderer.drawTrackCanvas(canvas.cr, kW, kH, scene, ViewProjection(moved));
    ASSERT_NE(renderer.lastFrame().kind, Frame::Direct) << "the view has settled";
    change.apply(changedScene, changedView);
    renderer.drawTrackCanvas(canvas.cr, kW, kH, changedScene, ViewProjection(changedView));
    EXPECT_EQ(renderer.lastFrame().kind, change.kind) << change.what;
  }

  // Another track of the same length is not drawn from the first one's image.
  const auto other = longTrack();
  TrackScene otherScene = scene;
  otherScene.track = other.get();
  renderer.drawTrackCanvas(canvas.cr, kW, kH, scene, ViewProjection(moved));
  renderer.drawTrackCanvas(canvas.cr, kW, kH, otherScene, ViewProjection(moved));
  EXPECT_EQ(renderer.lastFrame().kind, Frame::Direct) << "another track";
  cairo_surface_destroy(flag);
}

// The graph passes over points without a height instead of dropping to
// zero there, in the fast and the exact drawing alike.
TEST(TrackDrawingDetail, GraphPassesOverPointsWithoutHeight) {
  auto track = std::make_unique<Track>();
  for (long i = 0; i < 3000; ++i) {
    auto* point = new WayPoint();
    point->setLatitude(47 + i * 1e-5);
    point->setLongitude(11);
    if (i < 1400 || i > 1600) point->setElevation(1000 + 100 * std::sin(i / 500.0));
    point->setSecond(i);
    track->addWayPoint(point);
  }
  for (bool exact : {true, false}) {
    Canvas canvas(520, 130);
    TrackRenderer renderer;
    renderer.exact = exact;
    renderer.drawStatisticsCanvas(canvas.cr, 520, 130, *track, StatisticMode::Height, 1500);
    canvas.save(::testing::TempDir() + (exact ? "graph-gap-exact.png" : "graph-gap-fast.png"));
    EXPECT_EQ(renderer.lastGraphLabels().maximumText, "Max: 1100 m");
    EXPECT_EQ(renderer.lastGraphLabels().cursorText, "-") << "the cursor's point has no height";
    // Over the gap (x about 255) nothing reaches the bottom line.
    for (int x = 240; x < 270; ++x) {
      const auto c = canvas.at(x, 118);
      EXPECT_FALSE(c.b - c.r > 60) << (exact ? "exact" : "fast") << " curve at the bottom, x " << x;
    }
  }
}
