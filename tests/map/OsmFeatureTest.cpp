/*
 * Pins the classifier and style tables of OsmFeature.h by their outputs: which tags give which
 * class, how lookups treat absent keys, draw order, zoom limits, label priority, the
 * zoom-dependent stroke scale, and line and area styles. Widths in the style tests are multiplied
 * by the stroke scale. The bridge at zoom 50 and the building at zoom 0.01 show this at the
 * scale's two clamps.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "OsmFeature.h"

// The cases fix precedence. Highway beats railway, an empty highway value yields to railway,
// natural=water beats landuse=forest, and building beats amenity, even with the value no.
// Residential landuse beats an administrative boundary. Unknown values and a lone name give None.
TEST(OsmFeature, Classification) {
  struct Case {
    OsmTags tags;
    OsmFeature expected;
  } cases[] = {
      {{{"highway", "trunk_link"}}, OsmFeature::Motorway},
      {{{"highway", "primary"}}, OsmFeature::PrimaryRoad},
      {{{"highway", "tertiary"}}, OsmFeature::SecondaryRoad},
      {{{"highway", "living_street"}}, OsmFeature::LocalRoad},
      {{{"highway", "service"}}, OsmFeature::ServiceRoad},
      {{{"highway", "steps"}, {"railway", "rail"}}, OsmFeature::Path},
      {{{"highway", "primary"}, {"railway", "tram"}}, OsmFeature::PrimaryRoad},
      {{{"highway", ""}, {"railway", "rail"}}, OsmFeature::Railway},
      {{{"waterway", "ditch"}}, OsmFeature::Waterway},
      {{{"natural", "water"}, {"landuse", "forest"}}, OsmFeature::WaterArea},
      {{{"landuse", "basin"}}, OsmFeature::WaterArea},
      {{{"building", "no"}}, OsmFeature::Building},
      {{{"building", "yes"}, {"amenity", "parking"}}, OsmFeature::Building},
      {{{"amenity", "parking"}}, OsmFeature::Parking},
      {{{"natural", "wood"}}, OsmFeature::Forest},
      {{{"leisure", "park"}, {"boundary", "protected_area"}}, OsmFeature::Grass},
      {{{"landuse", "residential"}, {"boundary", "administrative"}}, OsmFeature::ResidentialArea},
      {{{"landuse", "retail"}}, OsmFeature::IndustrialArea},
      {{{"boundary", "administrative"}}, OsmFeature::Boundary},
      {{{"natural", "scrub"}}, OsmFeature::None},
      {{{"landuse", "farmland"}}, OsmFeature::None},
      {{{"name", "Only a name"}}, OsmFeature::None},
      {{}, OsmFeature::None},
  };
  for (const Case& c : cases) {
    std::string description;
    // Lists the case's tags as key=value pairs, so a failure names its input.
    for (const auto& [key, value] : c.tags) description += key + "=" + value + " ";
    EXPECT_EQ(classifyOsmWay(c.tags), c.expected) << description;
  }
}

TEST(OsmFeature, TagLookups) {
  const OsmTags tags{{"highway", "path"}, {"name", ""}};
  EXPECT_EQ(osmTag(tags, "highway"), "path");
  EXPECT_EQ(osmTag(tags, "railway"), "");
  EXPECT_TRUE(osmTagIs(tags, "highway", "path"));
  EXPECT_FALSE(osmTagIs(tags, "highway", "Path"));
  // So osmTagIs with "" cannot tell an absent key from one written empty, like the name here.
  EXPECT_TRUE(osmTagIs(tags, "railway", "")) << "an absent key reads as empty";
}

TEST(OsmFeature, ClassValues) {
  EXPECT_TRUE(isOsmAreaFeature(OsmFeature::Parking));
  EXPECT_FALSE(isOsmAreaFeature(OsmFeature::Boundary));
  EXPECT_LT(osmRenderOrder(OsmFeature::Forest), osmRenderOrder(OsmFeature::WaterArea));
  EXPECT_LT(osmRenderOrder(OsmFeature::Building), osmRenderOrder(OsmFeature::Waterway));
  EXPECT_LT(osmRenderOrder(OsmFeature::Railway), osmRenderOrder(OsmFeature::Motorway));
  EXPECT_EQ(minimumOsmGeometryZoom(OsmFeature::Building), 1.25);
  EXPECT_EQ(minimumOsmLabelZoom(OsmFeature::LocalRoad), 1.25);
  EXPECT_EQ(osmLabelPriority(OsmFeature::Motorway), 0);
  EXPECT_EQ(osmLabelPriority(OsmFeature::WaterArea), osmLabelPriority(OsmFeature::Waterway));
  for (OsmFeature unlabelled : {OsmFeature::ServiceRoad, OsmFeature::Path, OsmFeature::Boundary,
                                OsmFeature::Building, OsmFeature::None}) {
    EXPECT_FALSE(isOsmLabelledFeature(unlabelled)) << static_cast<int>(unlabelled);
    EXPECT_EQ(minimumOsmLabelZoom(unlabelled), 50);
  }
  EXPECT_TRUE(isOsmLabelledFeature(OsmFeature::Grass));
}

TEST(OsmFeature, StrokeScale) {
  // The scale is zoom raised to 0.18, clamped to 0.72..1.65. 0.16^0.18 is about 0.719 and clamps,
  // while 0.17^0.18 is about 0.727. 16^0.18 is about 1.647, but 16.2^0.18 is about 1.651 and
  // clamps to 1.65.
  EXPECT_DOUBLE_EQ(osmStrokeScale(0.01), 0.72);
  EXPECT_DOUBLE_EQ(osmStrokeScale(0.16), 0.72);
  EXPECT_NEAR(osmStrokeScale(0.17), std::pow(0.17, 0.18), 1e-12);
  EXPECT_DOUBLE_EQ(osmStrokeScale(1), 1);
  EXPECT_NEAR(osmStrokeScale(16), std::pow(16, 0.18), 1e-12);
  EXPECT_DOUBLE_EQ(osmStrokeScale(16.2), 1.65);
  EXPECT_DOUBLE_EQ(osmStrokeScale(50), 1.65);
}

TEST(OsmFeature, LineStyles) {
  // In the cases below, the first flag after the class gives the tunnel style (alpha 0.48, dashed)
  // and the second gives the bridge casing; the last argument is the zoom.
  const OsmLineStyle motorway = osmLineStyle(OsmFeature::Motorway, false, false, 1);
  EXPECT_DOUBLE_EQ(motorway.width, 4.2);
  EXPECT_DOUBLE_EQ(motorway.color.a, 0.82);
  EXPECT_FALSE(motorway.dashed);
  EXPECT_FALSE(motorway.casing);

  const OsmLineStyle tunnel = osmLineStyle(OsmFeature::LocalRoad, true, false, 1);
  EXPECT_DOUBLE_EQ(tunnel.color.a, 0.48);
  EXPECT_TRUE(tunnel.dashed) << "tunnels are always dashed";

  const OsmLineStyle bridge = osmLineStyle(OsmFeature::PrimaryRoad, false, true, 50);
  EXPECT_TRUE(bridge.casing);
  // At zoom 50 the scale clamps to 1.65, so width 3.5 becomes 5.775, and the casing is 2 px wider.
  EXPECT_DOUBLE_EQ(bridge.width, 3.5 * 1.65);
  EXPECT_DOUBLE_EQ(bridge.casingWidth, 3.5 * 1.65 + 2);
  EXPECT_DOUBLE_EQ(bridge.casingColor.a, 0.72);

  EXPECT_TRUE(osmLineStyle(OsmFeature::Railway, false, false, 1).dashed);
  // Forest, an area class, still gets a line style: width 1.4, red 0.48.
  const OsmLineStyle other = osmLineStyle(OsmFeature::Forest, false, false, 1);
  EXPECT_DOUBLE_EQ(other.width, 1.4);
  EXPECT_DOUBLE_EQ(other.color.r, 0.48);
}

TEST(OsmFeature, AreaStyles) {
  const OsmAreaStyle water = osmAreaStyle(OsmFeature::WaterArea, false, 1);
  EXPECT_DOUBLE_EQ(water.fill.b, 0.89);
  EXPECT_DOUBLE_EQ(water.outlineWidth, 1.1);
  EXPECT_FALSE(water.outlineDashed);

  // With the flag true, the water outline turns dashed and widens from 1.1 to 1.2 but keeps the
  // water colour. The park outline takes red 0.55.
  const OsmAreaStyle waterBoundary = osmAreaStyle(OsmFeature::WaterArea, true, 1);
  EXPECT_TRUE(waterBoundary.outlineDashed);
  EXPECT_DOUBLE_EQ(waterBoundary.outline.r, 0.18) << "keeps the water colour";
  EXPECT_DOUBLE_EQ(waterBoundary.outlineWidth, 1.2);

  const OsmAreaStyle park = osmAreaStyle(OsmFeature::Grass, true, 1);
  EXPECT_DOUBLE_EQ(park.outline.r, 0.55);
  EXPECT_TRUE(park.outlineDashed);

  const OsmAreaStyle building = osmAreaStyle(OsmFeature::Building, false, 0.01);
  // Zoom 0.01 is below the scale's floor, so the width is 0.8 times the clamped 0.72.
  EXPECT_DOUBLE_EQ(building.outlineWidth, 0.8 * 0.72);
  EXPECT_DOUBLE_EQ(building.fill.a, 0.52);
}
