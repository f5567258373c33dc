/*
 * Exercises the map renderer on a real Cairo canvas: drawing order, filled areas and stroked
 * lines, classes hidden below their zoom, label anchors and scales, label placement without
 * overlap, and the legend layout. Every test builds its ways through the local way helper and
 * projects them through the fixed view from mapView, so the pixel rows quoted below follow from
 * its 1440 px per degree. Results are checked on returned structures or on pixels read back, and
 * images are saved to the test temporary directory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CairoPixels.h"
#include "MapRenderer.h"
#include "TestViews.h"

using testing_cairo::Canvas;
using testing_cairo::describe;
using testing_cairo::near;

namespace {

// A 200 x 200 canvas showing 47.0..47.1 N, 11.0..11.1 E at 1440 px per
// degree (144 px for the box): (47.05, 11.05) is the centre (100, 100).
ViewParameters mapView(double zoom = 1) {
  return testviews::boxView(200, 200, 47.0, 11.0, 0.1, zoom);
}

// Marks a way as an area only when it has more than two points and its first and last points match
// exactly. centreSquare's five closed points make an area; the three-point open forest below does
// not.
OsmWay way(OsmFeature feature, std::vector<OsmPoint> points, const char* name = "") {
  OsmWay w;
  w.feature = feature;
  w.points = std::move(points);
  w.area = w.points.size() > 2 && w.points.front().latitude == w.points.back().latitude &&
           w.points.front().longitude == w.points.back().longitude;
  w.name = name;
  return w;
}

// A square of about 29 px around the canvas centre.
std::vector<OsmPoint> centreSquare() {
  return {{47.04, 11.04}, {47.06, 11.04}, {47.06, 11.06}, {47.04, 11.06}, {47.04, 11.04}};
}

}  // namespace

TEST(MapRenderer, DrawingOrderByLayerBridgeTunnelAndClass) {
  std::vector<OsmWay> ways;
  // All ways share one diagonal, so only layer, bridge, tunnel and class can decide where each one
  // lands.
  auto add = [&ways](const char* name, int layer, bool bridge, bool tunnel, OsmFeature feature) {
    OsmWay w = way(feature, {{47, 11}, {47.1, 11.1}}, name);
    w.layer = layer;
    w.bridge = bridge;
    w.tunnel = tunnel;
    ways.push_back(w);
  };
  add("bridge1", 1, true, false, OsmFeature::LocalRoad);
  add("plain1", 1, false, false, OsmFeature::LocalRoad);
  add("tunnel1", 1, false, true, OsmFeature::LocalRoad);
  add("bridge0", 0, true, false, OsmFeature::LocalRoad);
  add("road0", 0, false, false, OsmFeature::Motorway);
  add("forest0", 0, false, false, OsmFeature::Forest);
  add("road0b", 0, false, false, OsmFeature::LocalRoad);
  std::vector<std::string> order;
  for (const OsmWay* w : sortMapWaysForDrawing(ways)) order.push_back(w->name);
  // Layer 0 comes wholly before layer 1. Within layer 1 the tunnel, plain and bridge ways come out
  // in reverse of the order they were added. forest0 is added after road0 yet is drawn first.
  const std::vector<std::string> expected = {"forest0", "road0",   "road0b", "bridge0",
                                             "tunnel1", "plain1", "bridge1"};
  EXPECT_EQ(order, expected);
}

TEST(MapRenderer, AreasAndLines) {
  Canvas canvas(200, 200);
  std::vector<OsmWay> ways = {
      way(OsmFeature::WaterArea, centreSquare()),
      way(OsmFeature::Motorway, {{47.02, 11.0}, {47.02, 11.1}}),
  };
  OsmWay openForest = way(OsmFeature::Forest, {{47.08, 11.0}, {47.09, 11.05}, {47.08, 11.1}});
  ways.push_back(openForest);
  const ViewProjection view(mapView());
  drawMapGeometry(canvas.cr, ways, view, 1, 0);
  canvas.save(::testing::TempDir() + "map-geometry.png");

  // Water fill (0.48, 0.74, 0.89) at alpha 0.82 over white.
  const auto water = canvas.at(100, 100);
  // Worked for red: 0.48 x 255 = 122.4, and 0.82 x 122.4 + 0.18 x 255 = 146.3. Green and blue give
  // 200.6 and 232.0 the same way.
  EXPECT_TRUE(near(water, 146, 201, 232, 4)) << describe(water);
  // The motorway along 47.02 N: y = 100 + 0.03 * 1440 = 143.2.
  const auto motorway = canvas.at(100, 143);
  // Row 143 holds the line's centre at y 143.2, so the sample lies inside the stroke rather than
  // on its edge.
  EXPECT_TRUE(near(motorway, 227, 136, 84, 16)) << describe(motorway);
  // An unclosed forest is not drawn at all.
  const auto forest = canvas.at(100, 28);
  // Row 28 is 47.1 N, the top of the shown box. The forest's points lie between rows 42.4 and
  // 56.8, and tolerance 0 demands exact white.
  EXPECT_TRUE(near(forest, 255, 255, 255, 0)) << describe(forest);
}

TEST(MapRenderer, ClassesBelowTheirZoomAreLeftOut) {
  Canvas canvas(200, 200);
  const std::vector<OsmWay> ways = {way(OsmFeature::Building, centreSquare())};
  drawMapGeometry(canvas.cr, ways, ViewProjection(mapView(1)), 1, 0);
  EXPECT_TRUE(near(canvas.at(100, 100), 255, 255, 255, 0)) << "buildings appear from zoom 1.25";
  // Draws onto the same canvas without clearing it. This works only because the zoom 1 draw left
  // the centre pure white.
  drawMapGeometry(canvas.cr, ways, ViewProjection(mapView(1.25)), 1.25, 0);
  EXPECT_FALSE(near(canvas.at(100, 100), 255, 255, 255, 2));
}

TEST(MapRenderer, LabelAnchors) {
  const OsmWay square = way(OsmFeature::Grass, centreSquare());
  const OsmPoint centre = mapLabelAnchor(square);
  // Counting the closing point again would give (3 x 47.04 + 2 x 47.06) / 5 = 47.048 instead.
  EXPECT_NEAR(centre.latitude, 47.05, 1e-12) << "the repeated first point counts once";
  EXPECT_NEAR(centre.longitude, 11.05, 1e-12);
  const OsmWay line = way(OsmFeature::Waterway, {{1, 1}, {2, 2}, {3, 3}, {4, 4}});
  // Four points give index 4 / 2 = 2, which is the point {3, 3}.
  EXPECT_EQ(mapLabelAnchor(line).latitude, 3) << "the point at index count / 2";
  EXPECT_DOUBLE_EQ(mapLabelScale(0.3), 0.9);
  EXPECT_DOUBLE_EQ(mapLabelScale(1), 1.0);
  EXPECT_DOUBLE_EQ(mapLabelScale(7), 1.2);
}

TEST(MapRenderer, LabelPriorityAndCollisions) {
  Canvas canvas(200, 200);
  const std::vector<OsmWay> ways = {
      way(OsmFeature::LocalRoad, {{47.05, 11.03}, {47.05, 11.07}}, "Local street"),
      way(OsmFeature::Motorway, {{47.049, 11.03}, {47.049, 11.07}}, "Motorway"),
      way(OsmFeature::LocalRoad, {{47.051, 11.03}, {47.051, 11.07}}, "Another street"),
      way(OsmFeature::Grass, centreSquare(), "Park"),
      way(OsmFeature::LocalRoad, {{47.09, 11.01}, {47.09, 11.02}}, "Far street"),
      way(OsmFeature::Path, {{47.01, 11.01}, {47.01, 11.05}}, "Footpath"),
      way(OsmFeature::Building, centreSquare(), "Town hall"),
  };
  // At zoom 1.5 both local streets lie 0.001 degrees from the motorway, and the park is centred on
  // the same point, so their boxes collide with the motorway's. Only the far street, up and to the
  // left, finds free room.
  const std::vector<PlacedMapLabel> placed =
      placeMapLabels(canvas.cr, ways, ViewProjection(mapView(1.5)), 1.5, 0, 200, 200);
  std::vector<std::string> names;
  for (const PlacedMapLabel& label : placed) names.push_back(label.text);
  // The result keeps placement order, so the motorway, with priority 0, comes ahead of the local
  // street listed before it.
  const std::vector<std::string> expected = {"Motorway", "Far street"};
  EXPECT_EQ(names, expected) << "the motorway wins the centre; park and streets overlap it; "
                                "paths and buildings are never labelled";
  for (size_t i = 0; i < placed.size(); ++i) {
    for (size_t j = i + 1; j < placed.size(); ++j) {
      const bool overlap = placed[i].left < placed[j].right && placed[i].right > placed[j].left &&
                           placed[i].top < placed[j].bottom && placed[i].bottom > placed[j].top;
      EXPECT_FALSE(overlap) << names[i] << " / " << names[j];
    }
  }
  drawMapLabels(canvas.cr, ways, ViewProjection(mapView(1.5)), 1.5, 0, 200, 200);
  canvas.save(::testing::TempDir() + "map-labels.png");
  // Dark text pixels near the centre, where the motorway's name is.
  int dark = 0;
  // This band around the canvas centre covers the motorway line at 47.049 N, where its label was
  // placed.
  for (int x = 60; x < 140; ++x) {
    for (int y = 95; y < 110; ++y) dark += canvas.at(x, y).r < 100;
  }
  EXPECT_GT(dark, 20);
}

TEST(MapRenderer, LabelsOfEqualPriorityKeepFileOrderAndZoomLimits) {
  Canvas canvas(200, 200);
  const std::vector<OsmWay> ways = {
      way(OsmFeature::Waterway, {{47.05, 11.03}, {47.05, 11.07}}, "First river"),
      way(OsmFeature::WaterArea, centreSquare(), "Second lake"),
      way(OsmFeature::Railway, {{47.02, 11.03}, {47.02, 11.07}}, "Railway line"),
  };
  auto names = [&](double zoom) {
    std::vector<std::string> out;
    for (const auto& l : placeMapLabels(canvas.cr, ways, ViewProjection(mapView(zoom)), zoom, 0, 200, 200)) {
      out.push_back(l.text);
    }
    return out;
  };
  // At 0.2 no class has reached its label zoom. By 0.45 the river has, and by 0.75 the railway has
  // too. The lake has the river's priority and the same centre, so it loses to the river listed
  // first at each zoom tried.
  EXPECT_EQ(names(0.2), std::vector<std::string>{});
  EXPECT_EQ(names(0.45), std::vector<std::string>{"First river"});
  EXPECT_EQ(names(0.75), (std::vector<std::string>{"First river", "Railway line"}));
}

TEST(MapRenderer, LabelsFarOutsideTheCacheAreDropped) {
  Canvas canvas(200, 200);
  ViewParameters view = mapView();
  // 0.35 degrees west of the centre is 504 px left: 304 px beyond the cache
  // edge at -200, removed early; 0.27 degrees is 189 px beyond it, measured
  // and then dropped because its box lies wholly outside.
  const std::vector<OsmWay> ways = {
      way(OsmFeature::Motorway, {{47.05, 10.70}, {47.05, 10.70}}, "Far"),
      way(OsmFeature::Motorway, {{47.05, 10.78}, {47.05, 10.78}}, "Near"),
      way(OsmFeature::Motorway, {{47.05, 10.95}, {47.05, 10.95}}, "Inside"),
  };
  // Each way repeats one point, so its anchor is that point, and the three ways differ only in how
  // far west they lie.
  const auto placed = placeMapLabels(canvas.cr, ways, ViewProjection(view), 1, 0, 200, 200);
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0].text, "Inside");
}

TEST(MapRenderer, LegendLayout) {
  const MapLegendLayout narrow = mapLegendLayout(319, 500);
  EXPECT_EQ(narrow.columns, 1);
  // Width 319 is the widest that keeps one 155 px column. At 320 the entries split into two
  // columns 80 px high and 286 px wide, and the box sits 12 px above the bottom edge.
  EXPECT_EQ(narrow.height, 155);
  EXPECT_EQ(narrow.width, 146);
  EXPECT_EQ(narrow.top, 500 - 155 - 12);
  const MapLegendLayout wide = mapLegendLayout(320, 500);
  EXPECT_EQ(wide.columns, 2);
  EXPECT_EQ(wide.height, 80);
  EXPECT_EQ(wide.width, 286);

  Canvas canvas(520, 300);
  // Painting black first leaves every untouched pixel pure black. It also makes the box's white at
  // 0.88 measurable: 0.88 x 255 = 224, above the 200 required.
  cairo_set_source_rgb(canvas.cr, 0, 0, 0);
  cairo_paint(canvas.cr);
  drawMapLegend(canvas.cr, 520, 300);
  canvas.save(::testing::TempDir() + "map-legend.png");
  // The box is light (white at 0.88 over black), the first swatch orange.
  const auto box = canvas.at(290, 300 - 12 - 3);
  EXPECT_GT(box.r, 200) << describe(box);
  // A 520 px canvas takes the two-column layout, so the box top is 300 - 80 - 12 = 208. The swatch
  // is sampled at 208 + 15 - 5 = 218.
  const auto swatch = canvas.at(26, static_cast<int>(wide.top == 0 ? 0 : 300 - 80 - 12 + 15 - 5));
  EXPECT_TRUE(near(swatch, 224, 122, 51, 6)) << describe(swatch);
  // Point (300, 100) lies above the box top at 208.
  EXPECT_TRUE(near(canvas.at(300, 100), 0, 0, 0, 0)) << "nothing drawn outside the box";
}
