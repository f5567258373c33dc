// Drawing areas from relations (filled with their holes left open) and
// the labels of areas; names that cairo would refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "CairoPixels.h"
#include "MapRenderer.h"
#include "OsmMapReader.h"
#include "SharedTestData.h"
#include "TestViews.h"

using testing_cairo::Canvas;
using testing_cairo::describe;
using testing_cairo::near;

namespace {

// A 200 x 200 canvas showing 47.0..47.1 N, 11.0..11.1 E.
ViewParameters mapView() { return testviews::boxView(200, 200); }

// Holds a canvas position in whole pixels, as produced by pixelOf.
struct Pixel {
  int x, y;
};

// Projects a point at height 0 through the view and truncates both coordinates toward zero, so a
// point projected to 12.9 lands on pixel 12; the probes below therefore read the pixel whose
// top-left corner is nearest below the exact spot.
Pixel pixelOf(const ViewProjection& view, double latitude, double longitude) {
  double x, y;
  view.project(latitude, longitude, 0, x, y);
  return {static_cast<int>(x), static_cast<int>(y)};
}

// A lake from 47.01 to 47.09 and 11.01 to 11.09 with an island from 47.03
// to 47.07 and 11.03 to 11.07; the shore is two open ways, written in
// opposite directions, the island a closed way; none of them has tags.
const char* kLakeWithIsland = R"(<osm>
<node id='1' lat='47.01' lon='11.01'/><node id='2' lat='47.01' lon='11.09'/>
<node id='3' lat='47.09' lon='11.09'/><node id='4' lat='47.09' lon='11.01'/>
<node id='5' lat='47.03' lon='11.03'/><node id='6' lat='47.03' lon='11.07'/>
<node id='7' lat='47.07' lon='11.07'/><node id='8' lat='47.07' lon='11.03'/>
<way id='10'><nd ref='3'/><nd ref='2'/><nd ref='1'/></way>
<way id='11'><nd ref='1'/><nd ref='4'/><nd ref='3'/></way>
<way id='12'><nd ref='5'/><nd ref='6'/><nd ref='7'/><nd ref='8'/><nd ref='5'/></way>
<relation id='100'><member type='way' ref='11' role='outer'/><member type='way' ref='12' role='inner'/>
<member type='way' ref='10' role='outer'/>
<tag k='type' v='multipolygon'/><tag k='natural' v='water'/><tag k='name' v='Weiher'/></relation>
</osm>)";

// Builds a tagless test way whose area flag is set only when it has more than two points and its
// first and last points match exactly. A three-point open triangle stays a line, while the same
// triangle with its first point repeated at the end becomes an area.
OsmWay namedWay(OsmFeature feature, std::vector<OsmPoint> points, const std::string& name) {
  OsmWay w;
  w.feature = feature;
  w.points = std::move(points);
  w.area = w.points.size() > 2 && w.points.front().latitude == w.points.back().latitude &&
           w.points.front().longitude == w.points.back().longitude;
  w.name = name;
  return w;
}

}  // namespace

// The relation is the only feature read, since the member ways carry no tags. The test expects
// drawMapGeometry to return 1 for it.
TEST(MapAreas, LakeWithIslandFromARelation) {
  const std::vector<OsmWay> features = readOsmMapText(kLakeWithIsland);
  ASSERT_EQ(features.size(), 1u);
  Canvas canvas(200, 200);
  const ViewProjection view(mapView());
  EXPECT_EQ(drawMapGeometry(canvas.cr, features, view, 1, 0), 1u);
  canvas.save(::testing::TempDir() + "lake-with-island.png");

  // Water over white: (0.48, 0.74, 0.89) at alpha 0.82.
  const int waterR = static_cast<int>((0.48 * 0.82 + 0.18) * 255 + 0.5);
  // Blending over white gives channel*0.82 + 0.18, scaled to 255 and rounded by adding 0.5. Red
  // works out as 0.5736*255 = 146.3, so 146; green as 200.6, so 201; blue as 231.999, so 232.
  const int waterG = static_cast<int>((0.74 * 0.82 + 0.18) * 255 + 0.5);
  const int waterB = static_cast<int>((0.89 * 0.82 + 0.18) * 255 + 0.5);
  // Each probe names a spot, its position and whether it must show water. Water is checked within
  // 6 of the blended colour and land within 2 of white.
  struct Probe {
    const char* where;
    double latitude, longitude;
    bool water;
  } probes[] = {
      {"lake, south of the island", 47.02, 11.05, true},
      {"lake, west of the island", 47.05, 11.02, true},
      {"lake, north-east corner", 47.08, 11.08, true},
      {"island middle", 47.05, 11.05, false},
      {"island, near its corner", 47.035, 11.065, false},
      {"outside the lake", 47.095, 11.05, false},
  };
  // The island probes prove the inner ring is left open rather than filled over. The north-east
  // probe lies near the corner where the two open shore ways are joined.
  for (const Probe& probe : probes) {
    const Pixel p = pixelOf(view, probe.latitude, probe.longitude);
    const testing_cairo::Rgba colour = canvas.at(p.x, p.y);
    if (probe.water) {
      EXPECT_TRUE(near(colour, waterR, waterG, waterB, 6)) << probe.where << ": " << describe(colour);
    } else {
      EXPECT_TRUE(near(colour, 255, 255, 255, 2)) << probe.where << ": " << describe(colour);
    }
  }
  // Both rings are outlined in the water's outline colour.
  for (const Pixel p : {pixelOf(view, 47.03, 11.05), pixelOf(view, 47.01, 11.05)}) {
    const testing_cairo::Rgba colour = canvas.at(p.x, p.y);
    // A red value under 140 lies below both the water (146) and white (255), so only the outline
    // can pass. The first point sits on the island's south edge and the second on the shore's
    // south edge.
    EXPECT_LT(colour.r, 140) << "outline at " << p.x << "," << p.y << ": " << describe(colour);
  }
}

TEST(MapAreas, RelationLabelsSitInTheWaterNotOnTheIsland) {
  const std::vector<OsmWay> features = readOsmMapText(kLakeWithIsland);
  ASSERT_EQ(features.size(), 1u);
  // The anchor must lie strictly inside the shore's box and outside the island's box, so a plain
  // centre of the outer ring, which here falls on the island, would fail.
  const OsmPoint anchor = mapLabelAnchor(features[0]);
  const bool inShore = anchor.latitude > 47.01 && anchor.latitude < 47.09 &&
                       anchor.longitude > 11.01 && anchor.longitude < 11.09;
  const bool onIsland = anchor.latitude > 47.03 && anchor.latitude < 47.07 &&
                        anchor.longitude > 11.03 && anchor.longitude < 11.07;
  EXPECT_TRUE(inShore && !onIsland) << anchor.latitude << ", " << anchor.longitude;

  Canvas canvas(200, 200);
  const std::vector<PlacedMapLabel> labels =
      placeMapLabels(canvas.cr, features, ViewProjection(mapView()), 1, 0, 200, 200);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].text, "Weiher");
}

// Only the closed forest gets a label. Once it is popped, the open one alone yields a return value
// of 0 from drawing and no labels at all.
TEST(MapAreas, UnclosedAreasAreNeitherDrawnNorLabelled) {
  std::vector<OsmWay> ways = {
      namedWay(OsmFeature::Forest, {{47.02, 11.02}, {47.02, 11.08}, {47.08, 11.05}}, "Open wood"),
      namedWay(OsmFeature::Forest,
               {{47.02, 11.02}, {47.02, 11.08}, {47.08, 11.05}, {47.02, 11.02}}, "Closed wood"),
  };
  Canvas canvas(200, 200);
  const ViewProjection view(mapView());
  const std::vector<PlacedMapLabel> labels = placeMapLabels(canvas.cr, ways, view, 1, 0, 200, 200);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].text, "Closed wood");
  ways.pop_back();
  EXPECT_EQ(drawMapGeometry(canvas.cr, ways, view, 1, 0), 0u);
  EXPECT_TRUE(placeMapLabels(canvas.cr, ways, view, 1, 0, 200, 200).empty());
}

// A name cairo would refuse (not UTF-8) is written with U+FFFD and
// changes nothing about how the other names are measured and drawn.
TEST(MapAreas, ABrokenNameLeavesTheOtherLabelsAlone) {
  const OsmWay broken = namedWay(OsmFeature::Motorway, {{47.08, 11.02}, {47.08, 11.08}},
                                 "Stra\xDF" "e \xFF\xFE\xC3");
  const OsmWay good = namedWay(OsmFeature::PrimaryRoad, {{47.02, 11.02}, {47.02, 11.08}}, "Ringstrasse");
  const ViewProjection view(mapView());

  Canvas alone(200, 200);
  const std::vector<PlacedMapLabel> reference = placeMapLabels(alone.cr, {good}, view, 1, 0, 200, 200);
  ASSERT_EQ(reference.size(), 1u);
  // A width over 40 pixels shows the good name was really measured, so the equal bounds checked
  // later mean something.
  ASSERT_GT(reference[0].right - reference[0].left, 40) << "the good name has a width";

  Canvas both(200, 200);
  const std::vector<PlacedMapLabel> labels =
      placeMapLabels(both.cr, {broken, good}, view, 1, 0, 200, 200);
  ASSERT_EQ(labels.size(), 2u);
  // The expected text has one replacement sequence where the lone byte stood and three for the
  // three trailing bytes, and the rest of the name is kept.
  EXPECT_EQ(labels[0].text, "Stra\xEF\xBF\xBD" "e \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_GT(labels[0].right - labels[0].left, 40) << "the broken name is measured too";
  EXPECT_EQ(labels[1].text, "Ringstrasse");
  // Exactly equal bounds show that the broken name placed before the good one changed nothing
  // about the good name's measuring or placing.
  EXPECT_DOUBLE_EQ(labels[1].left, reference[0].left);
  EXPECT_DOUBLE_EQ(labels[1].right, reference[0].right);
  EXPECT_DOUBLE_EQ(labels[1].top, reference[0].top);
  EXPECT_DOUBLE_EQ(labels[1].bottom, reference[0].bottom);
  // A refused string would leave the context in an error state, so success here shows the broken
  // name was converted before cairo saw it.
  EXPECT_EQ(cairo_status(both.cr), CAIRO_STATUS_SUCCESS);

  // In one go on the caller's context: both names are drawn, and the
  // context can still draw afterwards.
  Canvas oneGo(200, 200);
  drawMapLabels(oneGo.cr, {broken, good}, view, 1, 0, 200, 200);
  EXPECT_EQ(cairo_status(oneGo.cr), CAIRO_STATUS_SUCCESS);
  oneGo.save(::testing::TempDir() + "broken-name-labels.png");
  // Counts pixels with red below 128 inside a label's box. The box edges are truncated to whole
  // pixels and clipped to the 200 x 200 canvas.
  auto darkPixels = [&oneGo](const PlacedMapLabel& label) {
    int dark = 0;
    for (int y = static_cast<int>(label.top); y < static_cast<int>(label.bottom); ++y) {
      for (int x = static_cast<int>(label.left); x < static_cast<int>(label.right); ++x) {
        if (x >= 0 && y >= 0 && x < 200 && y < 200 && oneGo.at(x, y).r < 128) ++dark;
      }
    }
    return dark;
  };
  EXPECT_GT(darkPixels(labels[0]), 20) << "the broken name is written";
  EXPECT_GT(darkPixels(labels[1]), 20) << "the good name is written";
}

namespace {

// A W x H canvas showing all ways of a map (its areas from relations may
// reach beyond).
ViewParameters viewOfWays(const std::vector<OsmWay>& ways, size_t count, double width,
                          double height) {
  // The bounds start at the first point of ways[0], so ways[0] must exist and have points. Only
  // the first `count` ways widen the box.
  ViewParameters view = mapView();
  view.width = width;
  view.height = height;
  view.minLatitude = view.maxLatitude = ways[0].points[0].latitude;
  view.minLongitude = view.maxLongitude = ways[0].points[0].longitude;
  for (size_t i = 0; i < count; ++i) {
    for (const OsmPoint& p : ways[i].points) {
      view.minLatitude = std::min(view.minLatitude, p.latitude);
      view.maxLatitude = std::max(view.maxLatitude, p.latitude);
      view.minLongitude = std::min(view.minLongitude, p.longitude);
      view.maxLongitude = std::max(view.maxLongitude, p.longitude);
    }
  }
  return view;
}

}  // namespace

// The real maps with their relations: every area from a relation that
// lies in view changes the picture where its label would go, and the
// areas are drawn among the ways in the order of their classes.
TEST(MapAreas, RealMapsShowTheirRelations) {
  // Each map is skipped, not failed, when its file cannot be opened.
  const std::string dir = sharedTestDataDir("osm");
  for (const char* name : {"krems.osm", "north-bayreuth.osm"}) {
    SCOPED_TRACE(name);
    if (FILE* file = fopen((dir + name).c_str(), "r")) {
      fclose(file);
    } else {
      GTEST_SKIP() << "shared test data not found: " << dir;
    }
    OsmMapStats stats;
    const std::vector<OsmWay> all = readOsmMap(dir + name, &stats);
    ASSERT_FALSE(stats.relationFeatures.empty());
    // The first stats.ways entries are taken as the plain ways, and the features built from
    // relations follow them, so this copy draws the map without relations.
    const std::vector<OsmWay> waysOnly(all.begin(), all.begin() + stats.ways);
    ViewParameters view = viewOfWays(all, stats.ways, 520, 522);
    view.zoom = 2;
    const ViewProjection projection(view);
    Canvas with(520, 522), without(520, 522);
    drawMapGeometry(with.cr, all, projection, view.zoom, 0);
    drawMapGeometry(without.cr, waysOnly, projection, view.zoom, 0);
    with.save(::testing::TempDir() + "relations-" + name + ".png");
    int changed = 0;
    // Every second pixel in each direction is sampled, 260 x 261 = 67,860 samples, and more than
    // 20 must differ.
    for (int y = 0; y < 522; y += 2) {
      for (int x = 0; x < 520; x += 2) {
        const testing_cairo::Rgba a = with.at(x, y), b = without.at(x, y);
        if (!near(a, b.r, b.g, b.b, 3)) ++changed;
      }
    }
    EXPECT_GT(changed, 20) << "the relations add to the picture";
    for (const OsmMapStats::RelationFeature& r : stats.relationFeatures) {
      const OsmWay& area = all[r.index];
      // Only area features are checked. Anchors within 2 pixels of the canvas border are skipped,
      // since the pixel there need not show the area.
      if (!isOsmAreaFeature(area.feature)) continue;
      const OsmPoint anchor = mapLabelAnchor(area);
      const Pixel p = pixelOf(projection, anchor.latitude, anchor.longitude);
      if (p.x < 2 || p.y < 2 || p.x >= 518 || p.y >= 520) continue;
      const testing_cairo::Rgba a = with.at(p.x, p.y), b = without.at(p.x, p.y);
      // At the anchor, a tolerance of only 2 demands that the relation's area visibly changed the
      // colour.
      EXPECT_FALSE(near(a, b.r, b.g, b.b, 2))
          << "relation " << r.relation << " at " << p.x << "," << p.y << ": " << describe(a);
    }
  }
}
