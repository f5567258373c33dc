// The map geometry drawn with its shortcuts (ways outside the surface left
// out, vertices closer than a fraction of a pixel merged, coarser round
// caps) must look like the plain drawing of every way and every vertex,
// and the cached image's fast antialiasing like cairo's full one.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "CairoPixels.h"
#include "MapCacheTiles.h"
#include "MapRenderer.h"
#include "SharedTestData.h"
#include "TestViews.h"

using testing_cairo::Canvas;
using testing_cairo::describe;
using testing_cairo::near;

namespace {

ViewParameters mapView(double zoom = 1, int angleZ = 0) {
  return testviews::boxView(200, 200, 47.0, 11.0, 0.1, zoom, angleZ);
}

OsmWay way(OsmFeature feature, std::vector<OsmPoint> points) {
  OsmWay w;
  w.feature = feature;
  w.points = std::move(points);
  w.area = w.points.size() > 2 && w.points.front().latitude == w.points.back().latitude &&
           w.points.front().longitude == w.points.back().longitude;
  return w;
}

// The drawing as the map's rules have it, one way after the other, every
// vertex, no shortcut: what the optimised drawing is held against.
void drawReference(cairo_t* cr, const std::vector<OsmWay>& ways, const ViewProjection& view,
                   double zoom) {
  const double dash[] = {kOsmDashOn, kOsmDashOff};
  for (const OsmWay* w : sortMapWaysForDrawing(ways)) {
    if (w->points.size() < 2 || (isOsmAreaFeature(w->feature) && !w->area) ||
        minimumOsmGeometryZoom(w->feature) > zoom) {
      continue;
    }
    for (size_t i = 0; i < w->points.size(); ++i) {
      double x, y;
      view.project(w->points[i].latitude, w->points[i].longitude, 0, x, y);
      if (i == 0) cairo_move_to(cr, x, y);
      else cairo_line_to(cr, x, y);
    }
    if (w->area) cairo_close_path(cr);
    if (isOsmAreaFeature(w->feature)) {
      const OsmAreaStyle s = osmAreaStyle(w->feature, w->boundary, zoom);
      cairo_set_source_rgba(cr, s.fill.r, s.fill.g, s.fill.b, s.fill.a);
      cairo_fill_preserve(cr);
      cairo_set_dash(cr, dash, s.outlineDashed ? 2 : 0, 0);
      cairo_set_source_rgba(cr, s.outline.r, s.outline.g, s.outline.b, s.outline.a);
      cairo_set_line_width(cr, s.outlineWidth);
      cairo_stroke(cr);
      cairo_set_dash(cr, nullptr, 0, 0);
      continue;
    }
    const OsmLineStyle s = osmLineStyle(w->feature, w->tunnel, w->bridge, zoom);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (s.casing) {
      cairo_set_source_rgba(cr, s.casingColor.r, s.casingColor.g, s.casingColor.b, s.casingColor.a);
      cairo_set_line_width(cr, s.casingWidth);
      cairo_stroke_preserve(cr);
    }
    cairo_set_dash(cr, dash, s.dashed ? 2 : 0, 0);
    cairo_set_source_rgba(cr, s.color.r, s.color.g, s.color.b, s.color.a);
    cairo_set_line_width(cr, s.width);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
  }
}

struct PixelDifference {
  int largest = 0;       // largest channel difference of any pixel
  long above16 = 0;      // pixels differing by more than 16 in a channel
  long differing = 0;    // pixels differing at all
  long pixels = 0;
  double mean = 0;       // mean of the largest channel difference per pixel
};

PixelDifference compare(cairo_surface_t* a, cairo_surface_t* b) {
  cairo_surface_flush(a);
  cairo_surface_flush(b);
  PixelDifference d;
  const int width = cairo_image_surface_get_width(a);
  const int height = cairo_image_surface_get_height(a);
  const int stride = cairo_image_surface_get_stride(a);
  const unsigned char* pa = cairo_image_surface_get_data(a);
  const unsigned char* pb = cairo_image_surface_get_data(b);
  double sum = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int largest = 0;
      for (int c = 0; c < 4; ++c) {
        const size_t at = static_cast<size_t>(y) * stride + x * 4 + c;
        largest = std::max(largest, std::abs(pa[at] - pb[at]));
      }
      d.largest = std::max(d.largest, largest);
      d.above16 += largest > 16;
      d.differing += largest > 0;
      sum += largest;
    }
  }
  d.pixels = static_cast<long>(width) * height;
  d.mean = sum / d.pixels;
  return d;
}

std::string describe(const PixelDifference& d) {
  return "largest " + std::to_string(d.largest) + ", " + std::to_string(d.above16) +
         " pixels above 16, " + std::to_string(d.differing) + " differing of " +
         std::to_string(d.pixels) + ", mean " + std::to_string(d.mean);
}

// A surface as the map cache has it: three canvases wide and high, user
// space moved by one canvas so that it equals canvas coordinates.
struct CacheCanvas {
  cairo_surface_t* surface;
  cairo_t* cr;
  CacheCanvas(double width, double height) {
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(3 * width),
                                         static_cast<int>(3 * height));
    cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_translate(cr, width, height);
  }
  ~CacheCanvas() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  CacheCanvas(const CacheCanvas&) = delete;
  CacheCanvas& operator=(const CacheCanvas&) = delete;
};

// A made-up town: winding streets with vertices a fraction of a pixel to a
// few pixels apart, dashed paths, bridges and tunnels on layers, areas of
// all sizes (some below a pixel, some larger than the whole surface),
// boundaries, and ways far outside the surface.
std::vector<OsmWay> fixtureTown() {
  static const OsmFeature kLines[] = {
      OsmFeature::Motorway, OsmFeature::PrimaryRoad, OsmFeature::SecondaryRoad,
      OsmFeature::LocalRoad, OsmFeature::ServiceRoad, OsmFeature::Path,
      OsmFeature::Railway,  OsmFeature::Waterway,    OsmFeature::Boundary};
  static const OsmFeature kAreas[] = {OsmFeature::WaterArea, OsmFeature::Forest,
                                      OsmFeature::Grass,     OsmFeature::ResidentialArea,
                                      OsmFeature::Parking,   OsmFeature::Building};
  uint64_t seed = 7;
  auto random = [&seed]() {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(seed >> 11) / static_cast<double>(1ull << 53);
  };
  std::vector<OsmWay> ways;
  ways.push_back(way(OsmFeature::Forest, {{46.0, 10.0}, {48.0, 10.0}, {48.0, 12.0}, {46.0, 12.0},
                                          {46.0, 10.0}}));
  for (int i = 0; i < 400; ++i) {
    // Spread over three times the track's box, so that some lie outside
    // the cache surface of a zoomed view.
    double lat = 46.95 + 0.2 * random();
    double lon = 10.95 + 0.2 * random();
    if (i % 3 == 0) {
      const double size = (i % 4 == 0 ? 0.00002 : 0.0005) + 0.004 * random();
      ways.push_back(way(kAreas[i % 6], {{lat, lon}, {lat + size, lon + size * 0.3},
                                         {lat + size * 0.8, lon + size * 1.2},
                                         {lat - size * 0.2, lon + size}, {lat, lon}}));
      ways.back().boundary = i % 7 == 0;
    } else {
      OsmWay w = way(kLines[i % 9], {});
      const double step = i % 5 == 0 ? 0.00003 : 0.0003;
      for (int k = 0; k < 30; ++k) {
        w.points.push_back({lat, lon});
        lat += step * (random() - 0.5);
        lon += step * (random() - 0.2);
      }
      w.bridge = i % 11 == 0;
      w.tunnel = i % 13 == 0;
      w.layer = i % 17 == 0 ? 1 : 0;
      ways.push_back(std::move(w));
    }
  }
  return ways;
}

// A real map from the shared test data (north of Bayreuth, 7,270 ways).
std::string realMapPath() { return sharedTestDataDir("osm") + "north-bayreuth.osm"; }

// Its ways, or none when the shared test data is absent.
std::vector<OsmWay> readRealMap() {
  if (FILE* file = fopen(realMapPath().c_str(), "r")) {
    fclose(file);
    return readOsmMap(realMapPath());
  }
  return {};
}

// A 520 x 522 canvas showing all of the ways at zoom 1.
ViewParameters viewOfAll(const std::vector<OsmWay>& ways) {
  return testviews::waysView(ways, 520, 522);
}

// The views the real map is drawn in: all of it, and zoomed in and turned.
std::vector<ViewParameters> realMapViews(const std::vector<OsmWay>& ways) {
  ViewParameters whole = viewOfAll(ways);
  ViewParameters turned = whole;
  turned.zoom = 4;
  turned.angleZ = 30;
  return {whole, turned};
}

void expectLooksAlike(const PixelDifference& d, const std::string& what) {
  // Merged vertices and coarser caps move the ink by a fraction of a pixel:
  // some edge pixels change a little, none much, and very few noticeably.
  EXPECT_LE(d.largest, 64) << what << ": " << describe(d);
  EXPECT_LT(d.above16, d.pixels / 2000) << what << ": " << describe(d);
  EXPECT_LT(d.mean, 0.05) << what << ": " << describe(d);
}

}  // namespace

TEST(MapDetail, ExactDrawingMatchesTheReferencePixelForPixel) {
  const std::vector<OsmWay> ways = fixtureTown();
  for (const int angle : {0, 37}) {
    for (const double zoom : {1.0, 3.0}) {
      const ViewProjection view(mapView(zoom, angle));
      CacheCanvas reference(200, 200), exact(200, 200);
      drawReference(reference.cr, ways, view, zoom);
      drawMapGeometry(exact.cr, ways, view, zoom, 0, MapGeometryDetail::exact());
      const PixelDifference d = compare(reference.surface, exact.surface);
      EXPECT_EQ(d.differing, 0) << "zoom " << zoom << ", angle " << angle << ": " << describe(d);
    }
  }
}

TEST(MapDetail, ShortcutsLookLikeTheExactDrawing) {
  const std::vector<OsmWay> ways = fixtureTown();
  for (const int angle : {0, 37, 200}) {
    for (const double zoom : {0.3, 1.0, 3.0, 12.0}) {
      const ViewProjection view(mapView(zoom, angle));
      CacheCanvas exact(200, 200), fast(200, 200);
      drawMapGeometry(exact.cr, ways, view, zoom, 0, MapGeometryDetail::exact());
      drawMapGeometry(fast.cr, ways, view, zoom, 0);
      const std::string what = "zoom " + std::to_string(zoom) + ", angle " + std::to_string(angle);
      expectLooksAlike(compare(exact.surface, fast.surface), what);
      if (zoom == 3.0 && angle == 37) {
        cairo_surface_write_to_png(exact.surface, (::testing::TempDir() + "map-exact.png").c_str());
        cairo_surface_write_to_png(fast.surface, (::testing::TempDir() + "map-fast.png").c_str());
      }
    }
  }
}

TEST(MapDetail, RealMapLooksLikeTheExactDrawing) {
  const std::vector<OsmWay> ways = readRealMap();
  if (ways.empty()) GTEST_SKIP() << "shared test data not found: " << realMapPath();
  for (const ViewParameters& view : realMapViews(ways)) {
    const double zoom = view.zoom;
    const ViewProjection projection(view);
    CacheCanvas exact(520, 522), fast(520, 522);
    drawMapGeometry(exact.cr, ways, projection, zoom, 0, MapGeometryDetail::exact());
    drawMapGeometry(fast.cr, ways, projection, zoom, 0);
    expectLooksAlike(compare(exact.surface, fast.surface), "zoom " + std::to_string(zoom));
  }
}

namespace {

// The map's cached image as the engine prepares it, or the same with one
// other antialiasing mode.
struct PreparedCache {
  cairo_surface_t* surface;
  cairo_t* cr;
  PreparedCache(double width, double height, cairo_antialias_t antialias) {
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(3 * width),
                                         static_cast<int>(3 * height));
    cr = cairo_create(surface);
    prepareMapCacheContext(cr, width, height);
    if (antialias != CAIRO_ANTIALIAS_FAST) cairo_set_antialias(cr, antialias);
  }
  ~PreparedCache() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  PreparedCache(const PreparedCache&) = delete;
  PreparedCache& operator=(const PreparedCache&) = delete;
};

// How far two drawings differ where the eye looks: both averaged over
// 2 x 2 pixel blocks, the mean and the largest difference of any channel.
struct BlockDifference {
  double mean = 0;
  int largest = 0;
};

BlockDifference compareBlocks(cairo_surface_t* a, cairo_surface_t* b) {
  cairo_surface_flush(a);
  cairo_surface_flush(b);
  const int width = cairo_image_surface_get_width(a);
  const int height = cairo_image_surface_get_height(a);
  const int stride = cairo_image_surface_get_stride(a);
  const unsigned char* pa = cairo_image_surface_get_data(a);
  const unsigned char* pb = cairo_image_surface_get_data(b);
  BlockDifference d;
  double sum = 0;
  long blocks = 0;
  for (int y = 0; y + 1 < height; y += 2) {
    for (int x = 0; x + 1 < width; x += 2) {
      for (int c = 0; c < 4; ++c) {
        int difference = 0;
        for (int dy = 0; dy < 2; ++dy) {
          for (int dx = 0; dx < 2; ++dx) {
            const size_t at = static_cast<size_t>(y + dy) * stride + (x + dx) * 4 + c;
            difference += pa[at] - pb[at];
          }
        }
        const int largest = std::abs(difference) / 4;
        d.largest = std::max(d.largest, largest);
        sum += largest;
      }
      ++blocks;
    }
  }
  d.mean = sum / (4.0 * blocks);
  return d;
}

std::string describe(const BlockDifference& d) {
  return "blocks: largest " + std::to_string(d.largest) + ", mean " + std::to_string(d.mean);
}

// Fast antialiasing shades edge pixels in 17 steps instead of 256: single
// pixels (the stems of small letters above all) may differ by up to half
// the range, but averaged over 2 x 2 blocks, as the eye sees them, the
// drawing stays close.
// Drawing without antialiasing (jagged edges) fails these bounds.
bool antialiasingLooksAlike(cairo_surface_t* full, cairo_surface_t* other, std::string* report) {
  const PixelDifference pixels = compare(full, other);
  const BlockDifference blocks = compareBlocks(full, other);
  *report = describe(pixels) + "; " + describe(blocks);
  return pixels.largest <= 128 && blocks.largest <= 64 && blocks.mean < 1.5;
}

void expectFastAntialiasingLooksAlike(const std::vector<OsmWay>& ways, ViewParameters view,
                                      const std::string& what) {
  const ViewProjection projection(view);
  PreparedCache full(view.width, view.height, CAIRO_ANTIALIAS_DEFAULT);
  PreparedCache fast(view.width, view.height, CAIRO_ANTIALIAS_FAST);
  PreparedCache jagged(view.width, view.height, CAIRO_ANTIALIAS_NONE);
  for (cairo_t* cr : {full.cr, fast.cr, jagged.cr}) {
    drawMapGeometry(cr, ways, projection, view.zoom, 0);
    drawMapLabels(cr, ways, projection, view.zoom, 0, view.width, view.height);
  }
  std::string report;
  EXPECT_TRUE(antialiasingLooksAlike(full.surface, fast.surface, &report)) << what << ": " << report;
  EXPECT_FALSE(antialiasingLooksAlike(full.surface, jagged.surface, &report))
      << what << ", the measure must tell jagged edges apart: " << report;
}

}  // namespace

TEST(MapDetail, FastAntialiasingOfTheCacheLooksLikeFullAntialiasing) {
  std::vector<OsmWay> town = fixtureTown();
  for (OsmWay& w : town) w.name = "Lindenstraße";
  for (const int angle : {0, 37}) {
    for (const double zoom : {1.0, 3.0, 12.0}) {
      expectFastAntialiasingLooksAlike(town, mapView(zoom, angle),
                                       "made-up town, zoom " + std::to_string(zoom) +
                                           ", angle " + std::to_string(angle));
    }
  }
}

TEST(MapDetail, FastAntialiasingOfTheRealMapLooksLikeFullAntialiasing) {
  const std::vector<OsmWay> ways = readRealMap();
  if (ways.empty()) GTEST_SKIP() << "shared test data not found: " << realMapPath();
  for (const ViewParameters& view : realMapViews(ways)) {
    expectFastAntialiasingLooksAlike(ways, view,
                                     "north-bayreuth, zoom " + std::to_string(view.zoom));
  }
}

// Each case: one way, where its ink lies relative to a 200 x 200 surface,
// and whether it must reach cairo.
struct CullCase {
  const char* name;
  OsmWay way;
  int angle;
  bool drawn;
};

class MapCulling : public ::testing::TestWithParam<CullCase> {};

TEST_P(MapCulling, OnlyWaysWhollyOutsideAreLeftOut) {
  const CullCase& c = GetParam();
  const std::vector<OsmWay> ways = {c.way};
  const ViewProjection view(mapView(1, c.angle));
  Canvas exact(200, 200), fast(200, 200);
  EXPECT_EQ(drawMapGeometry(exact.cr, ways, view, 1, 0, MapGeometryDetail::exact()), 1u) << c.name;
  EXPECT_EQ(drawMapGeometry(fast.cr, ways, view, 1, 0), c.drawn ? 1u : 0u) << c.name;

  // Whatever is left out changes no pixel.
  const PixelDifference d = compare(exact.surface, fast.surface);
  EXPECT_LE(d.largest, 32) << c.name << ": " << describe(d);
}

// The canvas shows 47.0..47.1 N, 11.0..11.1 E at 1440 px per degree with
// its centre (100, 100) at 47.05 N, 11.05 E; 0.0694 degrees are 100 px.
INSTANTIATE_TEST_SUITE_P(
    Edges, MapCulling,
    ::testing::Values(
        CullCase{"a line far left", way(OsmFeature::Motorway, {{47.05, 10.5}, {47.06, 10.6}}), 0,
                 false},
        CullCase{"a line crossing with all vertices outside",
                 way(OsmFeature::LocalRoad, {{47.05, 10.8}, {47.05, 11.3}}), 0, true},
        CullCase{"a diagonal across a corner, vertices outside",
                 way(OsmFeature::LocalRoad, {{47.05, 10.95}, {47.13, 11.0}}), 0, true},
        CullCase{"an area holding the whole surface",
                 way(OsmFeature::Forest, {{46.0, 10.0}, {48.0, 10.0}, {48.0, 12.0}, {46.0, 12.0},
                                          {46.0, 10.0}}),
                 0, true},
        CullCase{"an area holding the whole surface, turned view",
                 way(OsmFeature::WaterArea, {{46.5, 10.5}, {47.6, 10.5}, {47.6, 11.6},
                                             {46.5, 11.6}, {46.5, 10.5}}),
                 45, true},
        // The motorway's centre runs 1.4 px above the top edge; its 4.2 px
        // wide ink reaches into the first row.
        CullCase{"a wide line just above the top edge",
                 way(OsmFeature::Motorway, {{47.1204, 11.02}, {47.1204, 11.08}}), 0, true},
        CullCase{"a thin line 3 px above the top edge",
                 way(OsmFeature::Path, {{47.1215, 11.02}, {47.1215, 11.08}}), 0, false},
        // 110 px east of the centre lies outside; the view turned by 45
        // degrees brings it to (178, 178).
        CullCase{"a line brought in by turning the view",
                 way(OsmFeature::PrimaryRoad, {{47.049, 11.1264}, {47.051, 11.1264}}), 45, true},
        // 95 px left of and above the centre lies inside; turned by 45
        // degrees it lands 34 px above the surface.
        CullCase{"a line turned out of the surface",
                 way(OsmFeature::PrimaryRoad, {{47.11597, 10.9840}, {47.11597, 10.9845}}), 45,
                 false}),
    [](const ::testing::TestParamInfo<CullCase>& info) {
      std::string name = info.param.name;
      for (char& ch : name) {
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

TEST(MapDetail, AFirstLineLeftOutStillRoundsTheOutlinesAfterIt) {
  // The line lies a layer below the area, so the area comes after it in
  // drawing order: the corners of its outline are round from the line on,
  // whether the line is drawn or left out.
  std::vector<OsmWay> ways = {
      way(OsmFeature::Railway, {{47.05, 10.5}, {47.06, 10.6}}),
      way(OsmFeature::Building,
          {{47.049, 11.0495}, {47.051, 11.05}, {47.049, 11.0505}, {47.049, 11.0495}})};
  ways[0].layer = -1;
  Canvas exact(200, 200), fast(200, 200);
  cairo_set_miter_limit(exact.cr, 50);
  cairo_set_miter_limit(fast.cr, 50);
  EXPECT_EQ(drawMapGeometry(exact.cr, ways, ViewProjection(mapView(12)), 12, 0,
                            MapGeometryDetail::exact()), 2u);
  EXPECT_EQ(drawMapGeometry(fast.cr, ways, ViewProjection(mapView(12)), 12, 0), 1u);
  const PixelDifference d = compare(exact.surface, fast.surface);
  EXPECT_EQ(d.differing, 0) << describe(d);
}

TEST(MapDetail, DashedWaysKeepEveryVertex) {
  // A railway zigzagging by a tenth of a pixel: merging its vertices would
  // shorten the path and shift every dash after them.
  OsmWay rail = way(OsmFeature::Railway, {});
  for (int k = 0; k <= 400; ++k) {
    rail.points.push_back({47.02 + (k % 2) * 0.00007, 11.01 + k * 0.0002});
  }
  OsmWay boundary = rail;
  boundary.feature = OsmFeature::Boundary;
  for (OsmPoint& p : boundary.points) p.latitude += 0.03;
  const std::vector<OsmWay> ways = {rail, boundary};
  Canvas exact(200, 200), fast(200, 200);
  drawMapGeometry(exact.cr, ways, ViewProjection(mapView()), 1, 0, MapGeometryDetail::exact());
  drawMapGeometry(fast.cr, ways, ViewProjection(mapView()), 1, 0, {true, 0.35, 0});
  const PixelDifference d = compare(exact.surface, fast.surface);
  EXPECT_EQ(d.differing, 0) << describe(d);
}

TEST(MapDetail, WaysSmallerThanAPixelStayVisible) {
  // A street of 20 vertices within a tenth of a pixel still shows as a dot
  // as wide as the street; an area of a fifth of a pixel keeps its outline.
  OsmWay street = way(OsmFeature::LocalRoad, {});
  for (int k = 0; k < 20; ++k) street.points.push_back({47.05 + k * 1e-6, 11.05 + (k % 3) * 1e-6});
  const OsmWay house = way(OsmFeature::Parking, {{47.03, 11.03}, {47.03014, 11.03}, {47.03014, 11.03014},
                                                 {47.03, 11.03014}, {47.03, 11.03}});
  const std::vector<OsmWay> ways = {street, house};
  Canvas exact(200, 200), fast(200, 200);
  drawMapGeometry(exact.cr, ways, ViewProjection(mapView()), 1, 0, MapGeometryDetail::exact());
  drawMapGeometry(fast.cr, ways, ViewProjection(mapView()), 1, 0);
  EXPECT_FALSE(near(fast.at(100, 100), 255, 255, 255, 40)) << describe(fast.at(100, 100));
  const int houseX = static_cast<int>(std::floor(100 - 0.02 * 1440));  // 71.2
  const int houseY = static_cast<int>(std::floor(100 + 0.02 * 1440));  // 128.8
  EXPECT_FALSE(near(fast.at(houseX, houseY), 255, 255, 255, 8)) << describe(fast.at(houseX, houseY));
  const PixelDifference d = compare(exact.surface, fast.surface);
  EXPECT_LE(d.largest, 40) << describe(d);
}

TEST(MapDetail, TheContextKeepsItsCurveTolerance) {
  Canvas canvas(50, 50);
  cairo_set_tolerance(canvas.cr, 0.1);
  const std::vector<OsmWay> ways = {way(OsmFeature::Motorway, {{47.05, 11.0}, {47.05, 11.1}})};
  drawMapGeometry(canvas.cr, ways, ViewProjection(mapView()), 1, 0, {true, 0.35, 0.5});
  EXPECT_DOUBLE_EQ(cairo_get_tolerance(canvas.cr), 0.1) << "labels are drawn with it afterwards";
}

TEST(MapDetail, TheCacheContextIsClearedMovedAndFast) {
  Canvas canvas(30, 30);  // 3 x 3 canvases of 10 x 10
  cairo_set_source_rgb(canvas.cr, 0.2, 0.4, 0.6);
  cairo_paint(canvas.cr);
  cairo_surface_flush(canvas.surface);
  cairo_t* cr = cairo_create(canvas.surface);
  prepareMapCacheContext(cr, 10, 10);
  EXPECT_EQ(cairo_get_antialias(cr), CAIRO_ANTIALIAS_FAST);
  EXPECT_EQ(cairo_get_operator(cr), CAIRO_OPERATOR_OVER);
  double x = 0, y = 0;
  cairo_user_to_device(cr, &x, &y);
  EXPECT_DOUBLE_EQ(x, 10);
  EXPECT_DOUBLE_EQ(y, 10);
  cairo_destroy(cr);
  EXPECT_EQ(canvas.at(0, 0).a, 0) << describe(canvas.at(0, 0));
  EXPECT_EQ(canvas.at(29, 29).a, 0) << describe(canvas.at(29, 29));
}

namespace {

// The image a map cache holds for `view` when drawn in one go, and when
// drawn tile by tile.
struct OnceAndTiled {
  PreparedCache once, tiled;
  MapCacheTiles tiles;
  OnceAndTiled(const std::vector<OsmWay>& ways, const ViewParameters& view)
      : once(view.width, view.height, CAIRO_ANTIALIAS_FAST),
        tiled(view.width, view.height, CAIRO_ANTIALIAS_FAST) {
    const ViewProjection projection(view);
    drawMapGeometry(once.cr, ways, projection, view.zoom, 0);
    drawMapLabels(once.cr, ways, projection, view.zoom, 0, view.width, view.height);
    tiles.start(tiled.surface, ways, view, 0, static_cast<int>(view.width),
                static_cast<int>(view.height));
  }
};

}  // namespace

TEST(MapCacheTiles, TheImageDrawnInTilesIsTheImageDrawnAtOnce) {
  std::vector<OsmWay> town = fixtureTown();
  for (size_t i = 0; i < town.size(); i += 3) town[i].name = "Weg " + std::to_string(i);
  for (const int angle : {0, 37}) {
    for (const double zoom : {1.0, 3.0, 12.0}) {
      OnceAndTiled images(town, mapView(zoom, angle));
      int tiles = 0;
      while (images.tiles.drawNext()) ++tiles;
      EXPECT_EQ(tiles, 9);
      EXPECT_TRUE(images.tiles.complete());
      const PixelDifference d = compare(images.once.surface, images.tiled.surface);
      EXPECT_EQ(d.differing, 0) << "zoom " << zoom << ", angle " << angle << ": " << describe(d);
    }
  }
}

TEST(MapCacheTiles, TheRealMapDrawnInTilesIsTheMapDrawnAtOnce) {
  const std::vector<OsmWay> ways = readRealMap();
  if (ways.empty()) GTEST_SKIP() << "shared test data not found: " << realMapPath();
  ViewParameters view = viewOfAll(ways);
  view.zoom = 2.5;
  view.angleZ = 20;
  view.panX = 100;
  OnceAndTiled images(ways, view);
  // Panned half a canvas to the left and a fifth up: the canvas shows
  // parts of the middle, right, lower and lower right tiles.
  EXPECT_EQ(images.tiles.drawVisible(-260, -104), 4);
  for (const auto& [column, row] : {std::pair{1, 1}, {2, 1}, {1, 2}, {2, 2}}) {
    EXPECT_TRUE(images.tiles.tileDrawn(column, row)) << column << ", " << row;
  }
  EXPECT_FALSE(images.tiles.complete());
  while (images.tiles.drawNext()) {
  }
  const PixelDifference d = compare(images.once.surface, images.tiled.surface);
  EXPECT_EQ(d.differing, 0) << describe(d);
}

// Which tiles a 100 x 100 canvas needs when the image is painted moved by
// (dx, dy): numbered row by row, 0 to 8, the middle is 4.
struct VisibleTilesCase {
  double dx, dy;
  std::vector<int> tiles;
};

class MapCacheVisibleTiles : public ::testing::TestWithParam<VisibleTilesCase> {};

TEST_P(MapCacheVisibleTiles, OnlyTheTilesTheCanvasShowsAreDrawn) {
  const VisibleTilesCase& c = GetParam();
  ViewParameters view = mapView();
  view.width = view.height = 100;
  const std::vector<OsmWay> none;
  PreparedCache image(100, 100, CAIRO_ANTIALIAS_FAST);
  MapCacheTiles tiles;
  tiles.start(image.surface, none, view, 0, 100, 100);
  EXPECT_EQ(tiles.drawVisible(c.dx, c.dy), static_cast<int>(c.tiles.size()));
  std::vector<int> drawn;
  for (int tile = 0; tile < 9; ++tile) {
    if (tiles.tileDrawn(tile % 3, tile / 3)) drawn.push_back(tile);
  }
  EXPECT_EQ(drawn, c.tiles) << "moved by " << c.dx << ", " << c.dy;
  EXPECT_EQ(tiles.drawVisible(c.dx, c.dy), 0) << "drawn tiles stay drawn";
}

INSTANTIATE_TEST_SUITE_P(
    Pans, MapCacheVisibleTiles,
    ::testing::Values(VisibleTilesCase{0, 0, {4}}, VisibleTilesCase{0.5, 0, {3, 4}},
                      VisibleTilesCase{-0.5, 0, {4, 5}}, VisibleTilesCase{0, 80, {1, 4}},
                      VisibleTilesCase{-80, -80, {4, 5, 7, 8}},
                      VisibleTilesCase{30, -1, {3, 4, 6, 7}},
                      VisibleTilesCase{std::nan(""), 0, {4}}));

TEST(MapCacheTiles, ACanvasWithoutAreaDrawsNothing) {
  const std::vector<OsmWay> ways = {way(OsmFeature::Motorway, {{47.05, 11.0}, {47.05, 11.1}})};
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 30, 30);
  for (const auto& [width, height] : {std::pair{0, 10}, {10, 0}, {-80, 10}}) {
    ViewParameters view = mapView();
    view.width = width;
    view.height = height;
    MapCacheTiles tiles;
    tiles.start(image, ways, view, 0, width, height);
    EXPECT_TRUE(tiles.complete()) << width << " x " << height;
    EXPECT_EQ(tiles.drawVisible(0, 0), 0) << width << " x " << height;
    EXPECT_FALSE(tiles.drawNext()) << width << " x " << height;
  }
  cairo_surface_destroy(image);
}
