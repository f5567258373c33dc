// The image of an earlier view shown in the current one: it lands where
// the current view draws the same map, and a view that shows the map edge
// on paints nothing.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <string>
#include <vector>

#include "CairoPixels.h"
#include "MapCacheTiles.h"
#include "MapPreview.h"
#include "MapRenderer.h"
#include "TestViews.h"

using testing_cairo::pixel;

namespace {

// The shown canvas size; each cache image is three canvases wide and high.
constexpr int kWidth = 300, kHeight = 240;

// Two motorways crossing in an X over the view's box.
std::vector<OsmWay> crossing() {
  // Only feature and points are set; the other fields keep their defaults. The roads run corner to
  // corner across the 47.0..47.1 N, 11.0..11.1 E box.
  std::vector<OsmWay> ways(2);
  ways[0].feature = ways[1].feature = OsmFeature::Motorway;
  ways[0].points = {{47.0, 11.0}, {47.1, 11.1}};
  ways[1].points = {{47.1, 11.0}, {47.0, 11.1}};
  return ways;
}

// The cache's image of `ways` in `view` (3W x 3H, complete), owned by the
// caller.
cairo_surface_t* cacheImage(const std::vector<OsmWay>& ways, const ViewParameters& view) {
  // The prepared context only clears and sets up the surface and is destroyed before any drawing;
  // the tiles then draw onto the surface itself.
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3 * kWidth, 3 * kHeight);
  cairo_t* cr = cairo_create(image);
  prepareMapCacheContext(cr, kWidth, kHeight);
  cairo_destroy(cr);
  MapCacheTiles tiles;
  tiles.start(image, ways, view, 0, kWidth, kHeight);
  // drawNext returns false once no tile is left, so this loop leaves every one of the nine tiles
  // drawn.
  while (tiles.drawNext()) {
  }
  return image;
}

cairo_surface_t* emptyCanvas() {
  return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
}

// Rounds to the nearest pixel rather than truncating: a point at x = 12.6 reads column 13.
int alphaAt(cairo_surface_t* surface, double x, double y) {
  return pixel(surface, static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))).a;
}

}  // namespace

TEST(MapPreview, InTheSameViewItIsTheImageItself) {
  const ViewParameters view = testviews::boxView(kWidth, kHeight);
  MapPreview preview;
  preview.keep(cacheImage(crossing(), view), view, 0);
  cairo_surface_t* shown = emptyCanvas();
  cairo_t* cr = cairo_create(shown);
  // Painting must succeed for a flat view that equals the kept one.
  ASSERT_TRUE(preview.paint(cr, view, 0));
  cairo_destroy(cr);
  // The canvas shows the image's middle, pixel for pixel.
  cairo_surface_t* image = cacheImage(crossing(), view);
  long differing = 0, inked = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // The canvas pixel (x, y) is held against the image's middle canvas, which starts one canvas
      // width and height in.
      const auto a = pixel(shown, x, y), b = pixel(image, x + kWidth, y + kHeight);
      differing += a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a;
      inked += a.a > 0;
    }
  }
  // Guards against a pass where both images are blank.
  EXPECT_GT(inked, 1000);
  EXPECT_EQ(differing, 0);
  cairo_surface_destroy(image);
  cairo_surface_destroy(shown);
}

TEST(MapPreview, TheMapLandsWhereTheNewViewDrawsIt) {
  // Zoomed, turned, panned and tilted: the earlier image's roads come to
  // lie on the roads as the new view projects them, and nowhere else.
  const ViewParameters before = testviews::boxView(kWidth, kHeight, 47.0, 11.0, 0.1, 1.0);
  MapPreview preview;
  preview.keep(cacheImage(crossing(), before), before, 0);
  struct Case {
    double zoom;
    int angleZ, angleX;
    double panX, panY;
  };
  // Each case changes zoom, turn, tilt and pan together, starting from the view the image was kept
  // in.
  for (const Case& c : {Case{1.6, 0, 0, 0, 0}, Case{0.7, 35, 0, 20, -15},
                        Case{1.3, 200, 30, -40, 10}}) {
    ViewParameters after = before;
    after.zoom = c.zoom;
    after.angleZ = c.angleZ;
    after.angleX = c.angleX;
    after.panX = c.panX;
    after.panY = c.panY;
    const std::string what = "zoom " + std::to_string(c.zoom) + ", turned " +
                             std::to_string(c.angleZ) + ", tilted " + std::to_string(c.angleX);
    cairo_surface_t* shown = emptyCanvas();
    cairo_t* cr = cairo_create(shown);
    ASSERT_TRUE(preview.paint(cr, after, 0)) << what;
    cairo_destroy(cr);
    const ViewProjection projection(after);
    int onRoad = 0, offRoad = 0, samples = 0;
    for (const OsmWay& road : crossing()) {
      // The bound 0.91 rather than 0.9 keeps the ninth sample, which summing 0.1 nine times lands
      // just below 0.9.
      for (double t = 0.1; t <= 0.91; t += 0.1) {
        // Skips t = 0.4, 0.5 and 0.6, where the other road's ink lies beside this one and would
        // count as off-road.
        if (std::fabs(t - 0.5) < 0.15) continue;  // the crossing itself
        const double lat = road.points[0].latitude +
                           t * (road.points[1].latitude - road.points[0].latitude);
        const double lon = road.points[0].longitude +
                           t * (road.points[1].longitude - road.points[0].longitude);
        double x, y;
        projection.project(lat, lon, 0, x, y);
        // The 20 px margin keeps the sample 12 px to the side inside the canvas.
        if (x < 20 || y < 20 || x > kWidth - 20 || y > kHeight - 20) continue;
        ++samples;
        onRoad += alphaAt(shown, x, y) > 128;
        // Beside the road, across it by 12 pixels.
        double x2, y2;
        projection.project(road.points[1].latitude, road.points[1].longitude, 0, x2, y2);
        double x1, y1;
        projection.project(road.points[0].latitude, road.points[0].longitude, 0, x1, y1);
        const double length = std::hypot(x2 - x1, y2 - y1);
        // The unit normal: the road's on-screen direction turned by 90 degrees.
        const double nx = -(y2 - y1) / length, ny = (x2 - x1) / length;
        // Any ink 12 px across the road fails, so the painted motorway must be narrower than 24 px
        // and sit on the projected line.
        offRoad += alphaAt(shown, x + 12 * nx, y + 12 * ny) > 0;
      }
    }
    // Without this, a view that pushed every sample past the margins would pass with nothing
    // checked.
    EXPECT_GE(samples, 6) << what;
    EXPECT_EQ(onRoad, samples) << what;
    EXPECT_EQ(offRoad, 0) << what;
    cairo_surface_destroy(shown);
  }
}

TEST(MapPreview, AViewOfTheMapEdgeOnPaintsNothing) {
  const ViewParameters flat = testviews::boxView(kWidth, kHeight);
  ViewParameters edgeOn = flat;
  edgeOn.angleX = 90;
  // The edge-on view is tried both as the kept view and as the view painted into.
  for (const bool edgeOnBefore : {true, false}) {
    MapPreview preview;
    const ViewParameters before = edgeOnBefore ? edgeOn : flat;
    preview.keep(cacheImage(crossing(), before), before, 0);
    cairo_surface_t* shown = emptyCanvas();
    cairo_t* cr = cairo_create(shown);
    EXPECT_FALSE(preview.paint(cr, edgeOnBefore ? flat : edgeOn, 0));
    cairo_destroy(cr);
    long inked = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) inked += pixel(shown, x, y).a > 0;
    }
    EXPECT_EQ(inked, 0) << (edgeOnBefore ? "from an edge-on view" : "into an edge-on view");
    cairo_surface_destroy(shown);
  }
  // A preview that has kept nothing is empty and paints nothing.
  MapPreview none;
  EXPECT_TRUE(none.empty());
  cairo_surface_t* shown = emptyCanvas();
  cairo_t* cr = cairo_create(shown);
  EXPECT_FALSE(none.paint(cr, flat, 0));
  cairo_destroy(cr);
  cairo_surface_destroy(shown);
}
