// Map feature classes of OpenStreetMap ways and their styles: which ways
// are drawn, as area or line, in which order, from which zoom on, and in
// which colours and widths.
#pragma once

#include <string>
#include <unordered_map>

// The tags of one way; a key given twice keeps the last value.
using OsmTags = std::unordered_map<std::string, std::string>;

enum class OsmFeature {
  None,
  Motorway,
  PrimaryRoad,
  SecondaryRoad,
  LocalRoad,
  ServiceRoad,
  Path,
  Railway,
  Waterway,
  WaterArea,
  Boundary,
  Forest,
  Grass,
  ResidentialArea,
  IndustrialArea,
  Parking,
  Building,
};
constexpr int kOsmFeatureCount = static_cast<int>(OsmFeature::Building) + 1;

// The value of `key`, or an empty text.
std::string osmTag(const OsmTags& tags, const char* key);
bool osmTagIs(const OsmTags& tags, const char* key, const char* value);

OsmFeature classifyOsmWay(const OsmTags& tags);

bool isOsmAreaFeature(OsmFeature feature);
// Lower orders are drawn first (further down).
int osmRenderOrder(OsmFeature feature);
// The view zoom from which the way's geometry, and its name, are drawn.
double minimumOsmGeometryZoom(OsmFeature feature);
double minimumOsmLabelZoom(OsmFeature feature);
// Lower priorities are placed first and win label collisions.
int osmLabelPriority(OsmFeature feature);
// Whether the class's names are ever written.
bool isOsmLabelledFeature(OsmFeature feature);
// Multiplies every map line width at the given zoom.
double osmStrokeScale(double zoom);

struct OsmRgba {
  double r, g, b, a;
};

struct OsmLineStyle {
  OsmRgba color;       // alpha already lowered for tunnels
  double width;        // scaled by osmStrokeScale
  bool dashed;         // 5 on, 4 off
  bool casing;         // bridges: a casing is drawn first
  OsmRgba casingColor;
  double casingWidth;
};

struct OsmAreaStyle {
  OsmRgba fill;
  OsmRgba outline;
  double outlineWidth;  // scaled by osmStrokeScale
  bool outlineDashed;
};

OsmLineStyle osmLineStyle(OsmFeature feature, bool tunnel, bool bridge, double zoom);
OsmAreaStyle osmAreaStyle(OsmFeature feature, bool boundary, double zoom);

constexpr double kOsmDashOn = 5;
constexpr double kOsmDashOff = 4;
