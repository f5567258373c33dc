/*
 * Sorts a way into a feature class by testing its tags against a fixed sequence of rules, then
 * answers every per-class question (area or line, drawing order, starting zooms for geometry and
 * name, label priority) from one table row indexed by that class. Line and area styles are built
 * from the class, the way's tunnel, bridge or boundary flags and the zoom, with each width
 * multiplied by osmStrokeScale. classifyOsmWay comes first; every other function takes its result.
 */
#include "OsmFeature.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

namespace {

// A key counts only with a non-empty value, so "highway=" alone does not make a Path.
bool has(const OsmTags& tags, const char* key) {
  const auto found = tags.find(key);
  return found != tags.end() && !found->second.empty();
}

// Exact, case-sensitive comparison; a missing key matches nothing.
bool isOneOf(const OsmTags& tags, const char* key, std::initializer_list<const char*> values) {
  const auto found = tags.find(key);
  if (found == tags.end()) return false;
  for (const char* value : values) {
    if (found->second == value) return true;
  }
  return false;
}

struct FeatureTraits {
  bool area;
  int renderOrder;
  double geometryZoom;
  double labelZoom;
  int labelPriority;
};

// The label rows carrying this zoom are the same five classes isOsmLabelledFeature rejects, and
// None is the only class whose geometry row carries it.
constexpr double kNever = 50;

// Indexed by OsmFeature.
constexpr FeatureTraits kTraits[kOsmFeatureCount] = {
    {false, 6, kNever, kNever, 7},  // None
    {false, 6, 0.05, 0.2, 0},       // Motorway
    {false, 6, 0.05, 0.2, 1},       // PrimaryRoad
    {false, 6, 0.2, 0.45, 3},       // SecondaryRoad
    {false, 6, 0.35, 1.25, 6},      // LocalRoad
    {false, 6, 0.75, kNever, 7},    // ServiceRoad
    {false, 6, 0.5, kNever, 7},     // Path
    {false, 5, 0.2, 0.75, 4},       // Railway
    {false, 4, 0.2, 0.45, 2},       // Waterway
    {true, 1, 0.05, 0.45, 2},       // WaterArea
    {false, 4, 0.2, kNever, 7},     // Boundary
    {true, 0, 0.05, 0.75, 5},       // Forest
    {true, 0, 0.35, 1.25, 5},       // Grass
    {true, 0, 0.05, 0.75, 5},       // ResidentialArea
    {true, 0, 0.05, 0.75, 5},       // IndustrialArea
    {true, 2, 0.75, 1.25, 5},       // Parking
    {true, 3, 1.25, kNever, 7},     // Building
};

// An index outside the enum falls back to row 0, the None row, instead of reading past the table.
const FeatureTraits& traits(OsmFeature feature) {
  const int index = static_cast<int>(feature);
  return kTraits[index >= 0 && index < kOsmFeatureCount ? index : 0];
}

}  // namespace

std::string osmTag(const OsmTags& tags, const char* key) {
  const auto found = tags.find(key);
  return found == tags.end() ? std::string() : found->second;
}

// A missing key matches only the empty value; e.g. with no "bridge" tag, osmTagIs(tags, "bridge",
// "") is true and osmTagIs(tags, "bridge", "yes") is false.
bool osmTagIs(const OsmTags& tags, const char* key, const char* value) {
  const auto found = tags.find(key);
  return found == tags.end() ? value[0] == '\0' : found->second == value;
}

// The first matching rule wins, so the order decides ways with several tags: highway=residential
// plus building=yes gives LocalRoad, and boundary=administrative plus landuse=forest gives Forest
// because boundary is tested last.
OsmFeature classifyOsmWay(const OsmTags& tags) {
  if (isOneOf(tags, "highway", {"motorway", "motorway_link", "trunk", "trunk_link"})) {
    return OsmFeature::Motorway;
  }
  if (isOneOf(tags, "highway", {"primary", "primary_link"})) return OsmFeature::PrimaryRoad;
  if (isOneOf(tags, "highway", {"secondary", "secondary_link", "tertiary", "tertiary_link"})) {
    return OsmFeature::SecondaryRoad;
  }
  if (isOneOf(tags, "highway", {"residential", "living_street", "unclassified"})) {
    return OsmFeature::LocalRoad;
  }
  if (isOneOf(tags, "highway", {"service"})) return OsmFeature::ServiceRoad;
  if (has(tags, "highway")) return OsmFeature::Path;
  if (has(tags, "railway")) return OsmFeature::Railway;
  // Tested before water areas, so a way with both waterway and natural=water becomes a Waterway
  // line.
  if (has(tags, "waterway")) return OsmFeature::Waterway;
  if (isOneOf(tags, "natural", {"water", "bay"}) || isOneOf(tags, "landuse", {"reservoir", "basin"})) {
    return OsmFeature::WaterArea;
  }
  if (has(tags, "building")) return OsmFeature::Building;
  if (isOneOf(tags, "amenity", {"parking"})) return OsmFeature::Parking;
  if (isOneOf(tags, "landuse", {"forest", "orchard", "vineyard"}) ||
      isOneOf(tags, "natural", {"wood"})) {
    return OsmFeature::Forest;
  }
  if (isOneOf(tags, "landuse", {"grass", "meadow"}) || isOneOf(tags, "natural", {"grassland"}) ||
      isOneOf(tags, "leisure", {"park", "garden", "recreation_ground"})) {
    return OsmFeature::Grass;
  }
  if (isOneOf(tags, "landuse", {"residential"})) return OsmFeature::ResidentialArea;
  if (isOneOf(tags, "landuse", {"industrial", "commercial", "retail", "construction"})) {
    return OsmFeature::IndustrialArea;
  }
  if (has(tags, "boundary")) return OsmFeature::Boundary;
  return OsmFeature::None;
}

bool isOsmAreaFeature(OsmFeature feature) { return traits(feature).area; }
int osmRenderOrder(OsmFeature feature) { return traits(feature).renderOrder; }
double minimumOsmGeometryZoom(OsmFeature feature) { return traits(feature).geometryZoom; }
double minimumOsmLabelZoom(OsmFeature feature) { return traits(feature).labelZoom; }
int osmLabelPriority(OsmFeature feature) { return traits(feature).labelPriority; }

bool isOsmLabelledFeature(OsmFeature feature) {
  switch (feature) {
    case OsmFeature::None:
    case OsmFeature::ServiceRoad:
    case OsmFeature::Path:
    case OsmFeature::Boundary:
    case OsmFeature::Building: return false;
    default: return true;
  }
}

double osmStrokeScale(double zoom) { return std::clamp(std::pow(zoom, 0.18), 0.72, 1.65); }

OsmLineStyle osmLineStyle(OsmFeature feature, bool tunnel, bool bridge, double zoom) {
  // Classes without a case below keep this grey, base width and solid stroke; every alpha here is
  // 0 and is overwritten after the switch.
  OsmRgba color{0.48, 0.49, 0.51, 0};
  double base = 1.4;
  bool dashed = false;
  switch (feature) {
    case OsmFeature::Motorway: color = {0.88, 0.43, 0.18, 0}; base = 4.2; break;
    case OsmFeature::PrimaryRoad: color = {0.91, 0.62, 0.30, 0}; base = 3.5; break;
    case OsmFeature::SecondaryRoad: color = {0.88, 0.76, 0.40, 0}; base = 3.0; break;
    case OsmFeature::LocalRoad: color = {0.62, 0.61, 0.58, 0}; base = 2.2; break;
    case OsmFeature::ServiceRoad: color = {0.58, 0.57, 0.54, 0}; base = 1.5; break;
    case OsmFeature::Path: color = {0.54, 0.42, 0.27, 0}; base = 1.2; dashed = true; break;
    case OsmFeature::Railway: color = {0.35, 0.36, 0.38, 0}; base = 2.0; dashed = true; break;
    case OsmFeature::Waterway: color = {0.20, 0.55, 0.78, 0}; base = 1.6; break;
    case OsmFeature::Boundary: color = {0.55, 0.43, 0.65, 0}; base = 1.2; dashed = true; break;
    default: break;
  }
  // Only the alpha depends on the tunnel flag; tunnels are also dashed below whatever their class.
  color.a = tunnel ? 0.48 : 0.82;
  const double width = base * osmStrokeScale(zoom);
  // Example: a Motorway bridge at zoom 10 gets width 4.2 × 1.51 ≈ 6.36 and a casing 8.36 wide, one
  // pixel more on each side. Casing colour and width are filled in even without a bridge; only the
  // casing flag carries the bridge.
  return {color, width, dashed || tunnel, bridge, {0.30, 0.30, 0.30, 0.72}, width + 2};
}

OsmAreaStyle osmAreaStyle(OsmFeature feature, bool boundary, double zoom) {
  OsmRgba fill{0, 0, 0, 0};
  switch (feature) {
    case OsmFeature::WaterArea: fill = {0.48, 0.74, 0.89, 0.82}; break;
    case OsmFeature::Forest: fill = {0.53, 0.73, 0.48, 0.48}; break;
    case OsmFeature::Grass: fill = {0.73, 0.84, 0.55, 0.45}; break;
    case OsmFeature::ResidentialArea: fill = {0.82, 0.80, 0.76, 0.40}; break;
    case OsmFeature::IndustrialArea: fill = {0.72, 0.67, 0.64, 0.42}; break;
    case OsmFeature::Parking: fill = {0.70, 0.72, 0.74, 0.48}; break;
    case OsmFeature::Building: fill = {0.66, 0.58, 0.50, 0.52}; break;
    default: break;
  }
  const double scale = osmStrokeScale(zoom);
  const bool water = feature == OsmFeature::WaterArea;
  // The boundary flag overrides the class: any area carrying it gets a dashed outline 1.2 × scale
  // wide.
  if (boundary) {
    // A boundary outline is dashed; a water area keeps its water colour.
    const OsmRgba outline = water ? OsmRgba{0.18, 0.52, 0.74, 0.86} : OsmRgba{0.55, 0.43, 0.65, 0.72};
    return {fill, outline, 1.2 * scale, true};
  }
  if (water) return {fill, {0.18, 0.52, 0.74, 0.86}, 1.1 * scale, false};
  return {fill, {0.38, 0.40, 0.40, 0.42}, 0.8 * scale, false};
}
