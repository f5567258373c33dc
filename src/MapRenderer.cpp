/*
 * Renders OpenStreetMap ways onto a cairo context through a ViewProjection: drawMapGeometry paints
 * areas and lines in layer order, placeMapLabels and drawMapLabels place and paint way names
 * without overlaps, and drawMapLegend paints a fixed ten-entry key. Every point is projected at
 * one shared elevation. Styles, zoom thresholds and priorities come from the osm* helper
 * functions, so a feature's look and visibility depend on the zoom passed in. Each drawing
 * function brackets its state changes with cairo_save/restore or resets the dash afterwards.
 */
#include "MapRenderer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "AppLocale.h"

// The returned pointers point into `ways`, so that vector must not change or be resized while they
// are used.
std::vector<const OsmWay*> sortMapWaysForDrawing(const std::vector<OsmWay>& ways) {
  std::vector<const OsmWay*> sorted;
  sorted.reserve(ways.size());
  for (const OsmWay& way : ways) sorted.push_back(&way);
  auto key = [](const OsmWay* way) {
    // Each layer step is worth 3, so tunnel, plain and bridge stay inside their own layer: layer 0
    // bridge gives 1, layer 1 tunnel gives 2, so the bridge is still drawn first.
    return way->layer * 3 + (way->tunnel ? -1 : way->bridge ? 1 : 0);
  };
  // Ties go to osmRenderOrder; ways equal on both keep their input order because the sort is
  // stable.
  std::stable_sort(sorted.begin(), sorted.end(), [&key](const OsmWay* a, const OsmWay* b) {
    const int ka = key(a), kb = key(b);
    if (ka != kb) return ka < kb;
    return osmRenderOrder(a->feature) < osmRenderOrder(b->feature);
  });
  return sorted;
}

namespace {

// Builds the path only, with no paint. It reads points[0] without checking, so callers must pass a
// way that has points; isDrawn ensures at least two.
void tracePath(cairo_t* cr, const OsmWay& way, const ViewProjection& view, double elevation) {
  double x, y;
  view.project(way.points[0].latitude, way.points[0].longitude, elevation, x, y);
  cairo_move_to(cr, x, y);
  for (size_t i = 1; i < way.points.size(); ++i) {
    view.project(way.points[i].latitude, way.points[i].longitude, elevation, x, y);
    cairo_line_to(cr, x, y);
  }
  // Only ways flagged as areas are closed, so fills of open lines would run along their implied
  // chord; areaness for styling is decided separately by the feature.
  if (way.area) cairo_close_path(cr);
}

// An on/off pair passed with count 2 for dashed styles, or count 0 for solid lines.
const double kDash[] = {kOsmDashOn, kOsmDashOff};

void setColor(cairo_t* cr, const OsmRgba& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

}  // namespace

namespace {

// A way is drawn only when it has at least two points and the zoom has reached its feature's
// minimum geometry zoom.
bool isDrawn(const OsmWay& way, double zoom) {
  if (way.points.size() < 2) return false;
  if (isOsmAreaFeature(way.feature) && !way.area) return false;  // an unclosed area has no inside
  return minimumOsmGeometryZoom(way.feature) <= zoom;
}

}  // namespace

void drawMapGeometry(cairo_t* cr, const std::vector<OsmWay>& ways, const ViewProjection& view,
                     double zoom, double elevation) {
  for (const OsmWay* way : sortMapWaysForDrawing(ways)) {
    if (!isDrawn(*way, zoom)) continue;
    tracePath(cr, *way, view, elevation);
    // Area features are filled and then outlined on the same path, and skip the line styling
    // below.
    if (isOsmAreaFeature(way->feature)) {
      const OsmAreaStyle style = osmAreaStyle(way->feature, way->boundary, zoom);
      setColor(cr, style.fill);
      cairo_fill_preserve(cr);
      // The dash is cleared after each stroke so that a dashed style never leaks into the next
      // way.
      cairo_set_dash(cr, kDash, style.outlineDashed ? 2 : 0, 0);
      setColor(cr, style.outline);
      cairo_set_line_width(cr, style.outlineWidth);
      cairo_stroke(cr);
      cairo_set_dash(cr, nullptr, 0, 0);
      continue;
    }
    const OsmLineStyle style = osmLineStyle(way->feature, way->tunnel, way->bridge, zoom);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The casing is stroked first with the path preserved, so the narrower main stroke lies on top
    // of it and the casing shows as an edge on both sides.
    if (style.casing) {
      setColor(cr, style.casingColor);
      cairo_set_line_width(cr, style.casingWidth);
      cairo_stroke_preserve(cr);
    }
    cairo_set_dash(cr, kDash, style.dashed ? 2 : 0, 0);
    setColor(cr, style.color);
    cairo_set_line_width(cr, style.width);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
  }
}

// Lines are labelled at their middle point by index, not by length; areas at the average of their
// vertices.
OsmPoint mapLabelAnchor(const OsmWay& way) {
  if (way.points.empty()) return {};
  if (!way.area) return way.points[way.points.size() / 2];
  size_t count = way.points.size();
  const OsmPoint& first = way.points.front();
  const OsmPoint& last = way.points.back();
  // A closed ring repeats its first point at the end; dropping that copy keeps it from counting
  // twice in the average. A single point is kept, so count never reaches zero.
  if (count > 1 && first.latitude == last.latitude && first.longitude == last.longitude) --count;
  double latitude = 0, longitude = 0;
  for (size_t i = 0; i < count; ++i) {
    latitude += way.points[i].latitude;
    longitude += way.points[i].longitude;
  }
  return {latitude / count, longitude / count};
}

// Grows label size slowly with zoom and holds it between 0.9 and 1.2: zoom 1 gives 1.0, zoom 1000
// gives about 2.0 and is clamped to 1.2, zoom 0.1 gives about 0.79 and is raised to 0.9.
double mapLabelScale(double zoom) { return std::clamp(std::pow(zoom, 0.1), 0.9, 1.2); }

namespace {

// `text` points at the way's name, so labels are only valid while the ways they came from are.
struct Label {
  const std::string* text;
  double x, y;
  int priority;
};

constexpr double kLabelPadding = 4;
// Side in pixels of the square cells of the spatial grid used to find earlier labels that might
// overlap.
constexpr double kGridCell = 64;
constexpr double kEarlyCullMargin = 256;
constexpr double kLabelFontSize = 11;
constexpr double kHaloWidth = 3;

// Boxes that only touch do not overlap.
bool overlaps(const PlacedMapLabel& a, const PlacedMapLabel& b) {
  return a.left < b.right && a.right > b.left && a.top < b.bottom && a.bottom > b.top;
}

}  // namespace

namespace {

void setLabelFont(cairo_t* cr, double zoom) {
  cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, kLabelFontSize * mapLabelScale(zoom));
}

}  // namespace

std::vector<PlacedMapLabel> placeMapLabels(cairo_t* cr, const std::vector<OsmWay>& ways,
                                           const ViewProjection& view, double zoom,
                                           double elevation, double canvasWidth,
                                           double canvasHeight) {
  // The cache area is three canvases wide and high with the visible canvas in its middle, from
  // -width to 2*width and likewise for height.
  const double cacheLeft = -canvasWidth, cacheTop = -canvasHeight;
  const double cacheRight = 2 * canvasWidth, cacheBottom = 2 * canvasHeight;

  std::vector<Label> labels;
  for (const OsmWay& way : ways) {
    if (way.name.empty() || way.points.size() < 2) continue;
    // Unnamed ways, ways with fewer than two points, features not labelled and features below
    // their label zoom are all dropped before projection.
    if (minimumOsmLabelZoom(way.feature) > zoom || !isOsmLabelledFeature(way.feature)) continue;
    const OsmPoint anchor = mapLabelAnchor(way);
    double x, y;
    view.project(anchor.latitude, anchor.longitude, elevation, x, y);
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    labels.push_back({&way.name, x, y, osmLabelPriority(way.feature)});
  }
  // Lower priority values come first and win any overlap, since placement is greedy; equal
  // priorities keep the order of `ways`.
  std::stable_sort(labels.begin(), labels.end(),
                   [](const Label& a, const Label& b) { return a.priority < b.priority; });
  // Anchors far outside the cache area are not even measured.
  labels.erase(std::remove_if(labels.begin(), labels.end(),
                              [&](const Label& l) {
                                return l.x < cacheLeft - kEarlyCullMargin ||
                                       l.x > cacheRight + kEarlyCullMargin ||
                                       l.y < cacheTop - kEarlyCullMargin ||
                                       l.y > cacheBottom + kEarlyCullMargin;
                              }),
               labels.end());

  cairo_save(cr);
  setLabelFont(cr, zoom);
  // For a 520 x 522 canvas the cache area is 1560 x 1566, giving ceil(24.4) = 25 columns and
  // ceil(24.5) = 25 rows.
  const int columns = std::max(1, static_cast<int>(std::ceil((cacheRight - cacheLeft) / kGridCell)));
  const int rows = std::max(1, static_cast<int>(std::ceil((cacheBottom - cacheTop) / kGridCell)));
  std::vector<std::vector<size_t>> grid(static_cast<size_t>(columns) * rows);
  std::vector<PlacedMapLabel> placed;
  placed.reserve(labels.size());
  // Coordinates outside the cache area are clamped to the border cells, so a box that reaches past
  // the edge is still registered in the outer cells.
  auto cellOf = [](double value, double origin, int count) {
    return std::clamp(static_cast<int>(std::floor((value - origin) / kGridCell)), 0, count - 1);
  };

  for (const Label& label : labels) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, label.text->c_str(), &extents);
    PlacedMapLabel candidate;
    candidate.text = label.text;
    // Shifts the text origin so that the ink box, not the baseline origin, is centred on the
    // anchor; the bearings account for ink that starts away from the origin.
    candidate.textX = label.x - extents.width / 2 - extents.x_bearing;
    candidate.textY = label.y - extents.height / 2 - extents.y_bearing;
    candidate.left = candidate.textX + extents.x_bearing - kLabelPadding;
    candidate.top = candidate.textY + extents.y_bearing - kLabelPadding;
    candidate.right = candidate.textX + extents.x_bearing + extents.width + kLabelPadding;
    candidate.bottom = candidate.textY + extents.y_bearing + extents.height + kLabelPadding;
    // Boxes wholly outside the cache area are dropped after measuring; those that cross its edge
    // are kept.
    if (candidate.right < cacheLeft || candidate.left > cacheRight ||
        candidate.bottom < cacheTop || candidate.top > cacheBottom) {
      continue;
    }
    const int column0 = cellOf(candidate.left, cacheLeft, columns);
    const int column1 = cellOf(candidate.right, cacheLeft, columns);
    const int row0 = cellOf(candidate.top, cacheTop, rows);
    const int row1 = cellOf(candidate.bottom, cacheTop, rows);
    bool blocked = false;
    for (int row = row0; row <= row1 && !blocked; ++row) {
      for (int column = column0; column <= column1 && !blocked; ++column) {
        // Only labels registered in the cells this box covers are tested, and a label in several
        // cells may be tested more than once.
        for (size_t index : grid[static_cast<size_t>(row) * columns + column]) {
          if (overlaps(candidate, placed[index])) {
            blocked = true;
            break;
          }
        }
      }
    }
    if (blocked) continue;
    placed.push_back(candidate);
    // The new label's index is added to every cell its box covers, so later candidates in any of
    // those cells will see it.
    for (int row = row0; row <= row1; ++row) {
      for (int column = column0; column <= column1; ++column) {
        grid[static_cast<size_t>(row) * columns + column].push_back(placed.size() - 1);
      }
    }
  }
  cairo_restore(cr);
  return placed;
}

void drawMapLabels(cairo_t* cr, const std::vector<OsmWay>& ways, const ViewProjection& view,
                   double zoom, double elevation, double canvasWidth, double canvasHeight) {
  // Placement is recomputed on each call, with the same font as drawing so the measured boxes
  // match what is painted.
  const std::vector<PlacedMapLabel> labels =
      placeMapLabels(cr, ways, view, zoom, elevation, canvasWidth, canvasHeight);
  cairo_save(cr);
  setLabelFont(cr, zoom);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // The halo width scales with the label size so that it stays in proportion to the text.
  cairo_set_line_width(cr, kHaloWidth * mapLabelScale(zoom));
  for (const PlacedMapLabel& label : labels) {
    cairo_move_to(cr, label.textX, label.textY);
    cairo_text_path(cr, label.text->c_str());
    cairo_set_source_rgba(cr, 1, 1, 1, 0.88);  // a white halo
    // The white halo is stroked with the path preserved, then the dark text is filled over it,
    // keeping names readable on any background.
    cairo_stroke_preserve(cr);
    cairo_set_source_rgba(cr, 0.16, 0.18, 0.20, 0.92);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

// Canvases at least 320 px wide get 2 columns of 5 rows, 286 px wide; narrower ones get 1 column
// of 10 rows, 146 px wide. Height is 5 + 15 per row, so 80 or 155.
MapLegendLayout mapLegendLayout(double canvasWidth, double canvasHeight) {
  MapLegendLayout layout;
  const bool twoColumns = canvasWidth >= 320;
  layout.columns = twoColumns ? 2 : 1;
  layout.rows = twoColumns ? 5 : 10;
  layout.width = twoColumns ? 286 : 146;
  layout.height = 5 + layout.rows * 15;
  layout.left = 12;
  // Keeps a 12 px margin below the box: on a 522 px canvas with two columns, top is 522 - 80 - 12
  // = 430.
  layout.top = canvasHeight - layout.height - 12;
  return layout;
}

void drawMapLegend(cairo_t* cr, double canvasWidth, double canvasHeight) {
  static const struct {
    const char* text;
    double r, g, b;
  } kEntries[] = {
      {"Major road", 0.88, 0.48, 0.20}, {"Local road", 0.66, 0.64, 0.60},
      {"Path", 0.55, 0.43, 0.28},       {"Railway", 0.38, 0.39, 0.41},
      {"Water", 0.25, 0.58, 0.78},      {"Boundary", 0.55, 0.43, 0.65},
      {"Forest", 0.46, 0.67, 0.42},     {"Grass / park", 0.68, 0.80, 0.48},
      {"Built-up area", 0.72, 0.67, 0.62}, {"Building / parking", 0.63, 0.58, 0.52},
  };
  const MapLegendLayout layout = mapLegendLayout(canvasWidth, canvasHeight);
  cairo_save(cr);
  cairo_rectangle(cr, layout.left, layout.top, layout.width, layout.height);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.88);
  cairo_fill_preserve(cr);
  cairo_set_source_rgba(cr, 0.35, 0.37, 0.39, 0.80);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 10);
  // All ten entries are drawn, the first five in the left column and the rest at x = 162 when
  // there are two columns. Entry texts go through _ only at drawing time.
  for (int i = 0; i < 10; ++i) {
    const int column = layout.columns == 2 ? i / 5 : 0;
    const int row = layout.columns == 2 ? i % 5 : i;
    const double x = 20 + column * 142;
    const double y = layout.top + 15 + row * 15;
    cairo_rectangle(cr, x, y - 8, 13, 7);
    cairo_set_source_rgb(cr, kEntries[i].r, kEntries[i].g, kEntries[i].b);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.15, 0.16, 0.17);
    cairo_move_to(cr, x + 19, y - 1);
    cairo_show_text(cr, _(kEntries[i].text));
  }
  cairo_restore(cr);
}
