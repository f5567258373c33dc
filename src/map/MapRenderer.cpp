#include "MapRenderer.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>

#include "AppText.h"
#include "OsmMultipolygon.h"
#include "OsmText.h"

void prepareMapCacheContext(cairo_t* cr, double canvasWidth, double canvasHeight) {
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_translate(cr, canvasWidth, canvasHeight);
  cairo_set_antialias(cr, kMapCacheAntialias);
}

std::vector<const OsmWay*> sortMapWaysForDrawing(const std::vector<OsmWay>& ways) {
  // One integer key per way, computed once: the layer key above the render
  // order (both small), so that the stable sort compares plain numbers.
  std::vector<std::pair<int, const OsmWay*>> keyed;
  keyed.reserve(ways.size());
  for (const OsmWay& way : ways) {
    const int layerKey = way.layer * 3 + (way.tunnel ? -1 : way.bridge ? 1 : 0);
    keyed.emplace_back(layerKey * 64 + osmRenderOrder(way.feature), &way);
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<const OsmWay*> sorted;
  sorted.reserve(keyed.size());
  for (const auto& entry : keyed) sorted.push_back(entry.second);
  return sorted;
}

namespace {

const double kDash[] = {kOsmDashOn, kOsmDashOff};

void setColor(cairo_t* cr, const OsmRgba& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

bool isDrawn(const OsmWay& way, double zoom) {
  if (way.points.size() < 2) return false;
  if (isOsmAreaFeature(way.feature) && !way.area) return false;  // an unclosed area has no inside
  return minimumOsmGeometryZoom(way.feature) <= zoom;
}

struct CanvasPoint {
  double x, y;
};

using CanvasBox = MapCanvasBox;

// Boxes meet when they share a point, edges included.
bool meets(const CanvasBox& a, const CanvasBox& b) {
  return a.left <= b.right && a.right >= b.left && a.top <= b.bottom && a.bottom >= b.top;
}

// A box that is not finite (a projection that failed) never counts as
// outside: cairo decides what to do with such a path, as without culling.
bool liesOutside(const CanvasBox& box, const CanvasBox& visible, double margin) {
  const CanvasBox widened{box.left - margin, box.top - margin, box.right + margin,
                          box.bottom + margin};
  if (!std::isfinite(widened.left + widened.right + widened.top + widened.bottom)) return false;
  return !meets(widened, visible);
}

// The geometry of one way as it is drawn: its projected points, thinned
// so that no two kept points lie closer than `minStep` pixels (first and
// last always kept), and the box around all of its projected points.
class WayOutline {
 public:
  void project(const OsmWay& way, const ViewProjection& view, double elevation) {
    mAll.clear();
    mAll.reserve(way.points.size());
    double x, y;
    view.project(way.points[0].latitude, way.points[0].longitude, elevation, x, y);
    mBox = {x, y, x, y};
    mAll.push_back({x, y});
    for (size_t i = 1; i < way.points.size(); ++i) {
      view.project(way.points[i].latitude, way.points[i].longitude, elevation, x, y);
      mAll.push_back({x, y});
      mBox.left = std::min(mBox.left, x);
      mBox.right = std::max(mBox.right, x);
      mBox.top = std::min(mBox.top, y);
      mBox.bottom = std::max(mBox.bottom, y);
    }
  }

  // The box around all of the projected points.
  const CanvasBox& box() const { return mBox; }

  // Adds the path to `cr`: every point when `minStep` is 0, else only
  // points that move at least `minStep` pixels from the last one added.
  // A closed path keeps all of its points when thinning would leave it
  // with fewer than three corners. An area from a relation adds each of
  // its rings as a closed path of its own.
  void trace(cairo_t* cr, const OsmWay& way, bool closed, double minStep) {
    if (way.rings.empty()) {
      traceRange(cr, 0, mAll.size(), closed, minStep);
      return;
    }
    size_t begin = 0;
    for (const uint32_t end : way.rings) {
      if (end > begin && end <= mAll.size()) traceRange(cr, begin, end, true, minStep);
      begin = end;
    }
  }

 private:
  void traceRange(cairo_t* cr, size_t begin, size_t end, bool closed, double minStep) {
    const CanvasPoint* path = mAll.data() + begin;
    size_t count = end - begin;
    if (minStep > 0 && count > 2) {
      thin(begin, end, minStep);
      if (!closed || mThinned.size() >= 4) {
        path = mThinned.data();
        count = mThinned.size();
      }
    }
    cairo_move_to(cr, path[0].x, path[0].y);
    for (size_t i = 1; i < count; ++i) cairo_line_to(cr, path[i].x, path[i].y);
    if (closed) cairo_close_path(cr);
  }

  void thin(size_t begin, size_t end, double minStep) {
    const double minStepSquared = minStep * minStep;
    mThinned.clear();
    mThinned.push_back(mAll[begin]);
    for (size_t i = begin + 1; i + 1 < end; ++i) {
      const double dx = mAll[i].x - mThinned.back().x;
      const double dy = mAll[i].y - mThinned.back().y;
      // Written so that a NaN keeps its point.
      if (!(dx * dx + dy * dy < minStepSquared)) mThinned.push_back(mAll[i]);
    }
    mThinned.push_back(mAll[end - 1]);
  }

  std::vector<CanvasPoint> mAll;
  std::vector<CanvasPoint> mThinned;
  CanvasBox mBox{};
};

// How far a way's ink can reach beyond its points: half the widest stroke,
// miter tips of area outlines (up to the miter limit times half the width),
// and a pixel of antialiasing.
double inkMargin(double miterLimit, const OsmWay& way, double zoom) {
  if (isOsmAreaFeature(way.feature)) {
    const double width = osmAreaStyle(way.feature, way.boundary, zoom).outlineWidth;
    return std::max(0.5, miterLimit / 2) * width + 1;
  }
  const OsmLineStyle style = osmLineStyle(way.feature, way.tunnel, way.bridge, zoom);
  return (style.casing ? std::max(style.width, style.casingWidth) : style.width) / 2 + 1;
}

// The miter limit of a new cairo context, which the listed ways' ink boxes
// assume.
constexpr double kDefaultMiterLimit = 10;

// Strokes the current path in one colour and width, dashed or solid;
// `keep` keeps the path for another stroke.
void strokePath(cairo_t* cr, const OsmRgba& color, double width, bool dashed, bool keep = false) {
  if (dashed) cairo_set_dash(cr, kDash, 2, 0);
  setColor(cr, color);
  cairo_set_line_width(cr, width);
  if (keep) {
    cairo_stroke_preserve(cr);
  } else {
    cairo_stroke(cr);
  }
  if (dashed) cairo_set_dash(cr, nullptr, 0, 0);
}

void drawArea(cairo_t* cr, const OsmWay& way, WayOutline& outline, double zoom,
              const MapGeometryDetail& detail) {
  const OsmAreaStyle style = osmAreaStyle(way.feature, way.boundary, zoom);
  // Thinning would shift the dashes along the outline.
  outline.trace(cr, way, true, style.outlineDashed ? 0 : detail.minVertexStep);
  setColor(cr, style.fill);
  // The rings of a relation: what lies inside an even number of them (an
  // island in a lake) stays unfilled.
  if (!way.rings.empty()) cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_fill_preserve(cr);
  if (!way.rings.empty()) cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  strokePath(cr, style.outline, style.outlineWidth, style.outlineDashed);
}

void drawLine(cairo_t* cr, const OsmWay& way, WayOutline& outline, double zoom,
              const MapGeometryDetail& detail) {
  const OsmLineStyle style = osmLineStyle(way.feature, way.tunnel, way.bridge, zoom);
  outline.trace(cr, way, way.area, style.dashed ? 0 : detail.minVertexStep);
  if (style.casing) strokePath(cr, style.casingColor, style.casingWidth, false, true);
  strokePath(cr, style.color, style.width, style.dashed);
}

// Draws the ways of `order` (inkBoxes: the box around each one's ink as
// drawn by a context with the default miter limit, or null when not known
// yet).
size_t drawInOrder(cairo_t* cr, const std::vector<const OsmWay*>& order,
                   const std::vector<CanvasBox>* inkBoxes, const ViewProjection& view,
                   double zoom, double elevation, const MapGeometryDetail& detail) {
  CanvasBox visible;
  cairo_clip_extents(cr, &visible.left, &visible.top, &visible.right, &visible.bottom);
  const bool cull = detail.cullOutside;
  const double miterLimit = cairo_get_miter_limit(cr);
  if (miterLimit != kDefaultMiterLimit) inkBoxes = nullptr;
  const double tolerance = cairo_get_tolerance(cr);
  if (detail.curveTolerance > 0) cairo_set_tolerance(cr, detail.curveTolerance);
  WayOutline outline;
  bool roundLines = false;
  size_t drawn = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    const OsmWay& way = *order[i];
    if (!isDrawn(way, zoom)) continue;
    const bool area = isOsmAreaFeature(way.feature);
    if (!area && !roundLines) {
      // From the first line on, caps and joins stay round, also for the
      // outlines of areas drawn later; a first line left out because it
      // lies outside counts all the same, so that what is drawn does not
      // depend on the part of the map drawn.
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      roundLines = true;
    }
    if (cull && inkBoxes) {
      if (liesOutside((*inkBoxes)[i], visible, 0)) continue;
      outline.project(way, view, elevation);
    } else {
      const double margin = cull ? inkMargin(miterLimit, way, zoom) : 0;
      outline.project(way, view, elevation);
      if (cull && liesOutside(outline.box(), visible, margin)) continue;
    }
    ++drawn;
    if (area) {
      drawArea(cr, way, outline, zoom, detail);
    } else {
      drawLine(cr, way, outline, zoom, detail);
    }
  }
  cairo_set_tolerance(cr, tolerance);
  return drawn;
}

}  // namespace

size_t drawMapGeometry(cairo_t* cr, const std::vector<OsmWay>& ways, const ViewProjection& view,
                       double zoom, double elevation, const MapGeometryDetail& detail) {
  return drawInOrder(cr, sortMapWaysForDrawing(ways), nullptr, view, zoom, elevation, detail);
}

MapDrawList listMapWays(const std::vector<OsmWay>& ways, const ViewProjection& view, double zoom,
                        double elevation) {
  MapDrawList list;
  WayOutline outline;
  for (const OsmWay* way : sortMapWaysForDrawing(ways)) {
    if (!isDrawn(*way, zoom)) continue;
    outline.project(*way, view, elevation);
    const double margin = inkMargin(kDefaultMiterLimit, *way, zoom);
    const CanvasBox& box = outline.box();
    list.ways.push_back(way);
    list.inkBoxes.push_back(
        {box.left - margin, box.top - margin, box.right + margin, box.bottom + margin});
  }
  return list;
}

size_t drawMapGeometry(cairo_t* cr, const MapDrawList& list, const ViewProjection& view,
                       double zoom, double elevation, const MapGeometryDetail& detail) {
  return drawInOrder(cr, list.ways, &list.inkBoxes, view, zoom, elevation, detail);
}

OsmPoint mapLabelAnchor(const OsmWay& way) {
  if (way.points.empty()) return {};
  if (!way.rings.empty()) return osmInteriorPoint(way.points, way.rings);
  if (!way.area) return way.points[way.points.size() / 2];
  size_t count = way.points.size();
  const OsmPoint& first = way.points.front();
  const OsmPoint& last = way.points.back();
  if (count > 1 && first.latitude == last.latitude && first.longitude == last.longitude) --count;
  double latitude = 0, longitude = 0;
  for (size_t i = 0; i < count; ++i) {
    latitude += way.points[i].latitude;
    longitude += way.points[i].longitude;
  }
  return {latitude / count, longitude / count};
}

double mapLabelScale(double zoom) { return std::clamp(std::pow(zoom, 0.1), 0.9, 1.2); }

namespace {

struct Label {
  const std::string* text;
  double x, y;
  int priority;
};

constexpr double kLabelPadding = 4;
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

// A context that only measures label texts, made like the one it is
// given; it is made anew should a text ever put it into an error state.
class MeasuringContext {
 public:
  MeasuringContext(cairo_t* model, double zoom) : mModel(model), mZoom(zoom) { make(); }
  ~MeasuringContext() { cairo_destroy(mCr); }
  MeasuringContext(const MeasuringContext&) = delete;
  MeasuringContext& operator=(const MeasuringContext&) = delete;

  // False (and the context made anew) when cairo could not measure it.
  bool extents(const std::string& text, cairo_text_extents_t& extents) {
    cairo_text_extents(mCr, text.c_str(), &extents);
    if (cairo_status(mCr) == CAIRO_STATUS_SUCCESS) return true;
    cairo_destroy(mCr);
    make();
    return false;
  }

 private:
  void make() {
    mCr = cairo_create(cairo_get_target(mModel));
    cairo_matrix_t matrix;
    cairo_get_matrix(mModel, &matrix);
    cairo_set_matrix(mCr, &matrix);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_get_font_options(mModel, options);
    cairo_set_font_options(mCr, options);
    cairo_font_options_destroy(options);
    setLabelFont(mCr, mZoom);
  }

  cairo_t* mModel;
  double mZoom;
  cairo_t* mCr = nullptr;
};

}  // namespace

std::vector<PlacedMapLabel> placeMapLabels(cairo_t* cr, const std::vector<OsmWay>& ways,
                                           const ViewProjection& view, double zoom,
                                           double elevation, double canvasWidth,
                                           double canvasHeight) {
  const double cacheLeft = -canvasWidth, cacheTop = -canvasHeight;
  const double cacheRight = 2 * canvasWidth, cacheBottom = 2 * canvasHeight;

  std::vector<Label> labels;
  // Names that are not valid UTF-8 are written with U+FFFD: cairo refuses
  // such text and would stop measuring and drawing altogether.
  std::deque<std::string> repairedNames;
  for (const OsmWay& way : ways) {
    if (way.name.empty() || way.points.size() < 2) continue;
    if (minimumOsmLabelZoom(way.feature) > zoom || !isOsmLabelledFeature(way.feature)) continue;
    // An unclosed area is not drawn, so it is not named either.
    if (isOsmAreaFeature(way.feature) && !way.area) continue;
    const OsmPoint anchor = mapLabelAnchor(way);
    double x, y;
    view.project(anchor.latitude, anchor.longitude, elevation, x, y);
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    const std::string* text = &way.name;
    if (!isCleanXmlText(way.name)) {
      repairedNames.push_back(repairXmlText(way.name));
      text = &repairedNames.back();
    }
    labels.push_back({text, x, y, osmLabelPriority(way.feature)});
  }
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

  // Texts are measured on a context of this pass's own, on the same
  // target with the same transformation and font options: what one label
  // does to it cannot reach the caller's context, and passes on other
  // threads never share one.
  MeasuringContext measure(cr, zoom);
  const int columns = std::max(1, static_cast<int>(std::ceil((cacheRight - cacheLeft) / kGridCell)));
  const int rows = std::max(1, static_cast<int>(std::ceil((cacheBottom - cacheTop) / kGridCell)));
  std::vector<std::vector<size_t>> grid(static_cast<size_t>(columns) * rows);
  std::vector<PlacedMapLabel> placed;
  placed.reserve(labels.size());
  auto cellOf = [](double value, double origin, int count) {
    return std::clamp(static_cast<int>(std::floor((value - origin) / kGridCell)), 0, count - 1);
  };

  // A label's box always holds its anchor strictly inside (the text is
  // centred on it and padded), so a label anchored strictly inside a box
  // already placed would overlap that box: it is dropped without measuring
  // its text, which is most of the cost in crowded maps.
  auto anchorIsCovered = [&](const Label& label) {
    if (label.x < cacheLeft || label.x > cacheRight || label.y < cacheTop ||
        label.y > cacheBottom) {
      return false;
    }
    const size_t cell = static_cast<size_t>(cellOf(label.y, cacheTop, rows)) * columns +
                        cellOf(label.x, cacheLeft, columns);
    for (size_t index : grid[cell]) {
      const PlacedMapLabel& box = placed[index];
      if (box.left < label.x && label.x < box.right && box.top < label.y && label.y < box.bottom) {
        return true;
      }
    }
    return false;
  };

  for (const Label& label : labels) {
    if (anchorIsCovered(label)) continue;
    cairo_text_extents_t extents;
    if (!measure.extents(*label.text, extents)) continue;
    PlacedMapLabel candidate;
    candidate.textX = label.x - extents.width / 2 - extents.x_bearing;
    candidate.textY = label.y - extents.height / 2 - extents.y_bearing;
    candidate.left = candidate.textX + extents.x_bearing - kLabelPadding;
    candidate.top = candidate.textY + extents.y_bearing - kLabelPadding;
    candidate.right = candidate.textX + extents.x_bearing + extents.width + kLabelPadding;
    candidate.bottom = candidate.textY + extents.y_bearing + extents.height + kLabelPadding;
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
        for (size_t index : grid[static_cast<size_t>(row) * columns + column]) {
          if (overlaps(candidate, placed[index])) {
            blocked = true;
            break;
          }
        }
      }
    }
    if (blocked) continue;
    candidate.text = *label.text;
    placed.push_back(std::move(candidate));
    for (int row = row0; row <= row1; ++row) {
      for (int column = column0; column <= column1; ++column) {
        grid[static_cast<size_t>(row) * columns + column].push_back(placed.size() - 1);
      }
    }
  }
  return placed;
}

void drawMapLabels(cairo_t* cr, const std::vector<OsmWay>& ways, const ViewProjection& view,
                   double zoom, double elevation, double canvasWidth, double canvasHeight) {
  drawPlacedMapLabels(cr, placeMapLabels(cr, ways, view, zoom, elevation, canvasWidth, canvasHeight),
                      zoom);
}

void drawPlacedMapLabels(cairo_t* cr, const std::vector<PlacedMapLabel>& labels, double zoom) {
  cairo_save(cr);
  setLabelFont(cr, zoom);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, kHaloWidth * mapLabelScale(zoom));
  CanvasBox visible;
  cairo_clip_extents(cr, &visible.left, &visible.top, &visible.right, &visible.bottom);
  for (const PlacedMapLabel& label : labels) {
    // The padded box holds the halo; two more pixels for glyphs reaching
    // beyond their measured extents.
    if (liesOutside({label.left, label.top, label.right, label.bottom}, visible, 2)) continue;
    cairo_move_to(cr, label.textX, label.textY);
    cairo_text_path(cr, label.text.c_str());
    cairo_set_source_rgba(cr, 1, 1, 1, 0.88);  // a white halo
    cairo_stroke_preserve(cr);
    cairo_set_source_rgba(cr, 0.16, 0.18, 0.20, 0.92);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

MapLegendLayout mapLegendLayout(double canvasWidth, double canvasHeight) {
  MapLegendLayout layout;
  const bool twoColumns = canvasWidth >= 320;
  layout.columns = twoColumns ? 2 : 1;
  layout.rows = twoColumns ? 5 : 10;
  layout.width = twoColumns ? 286 : 146;
  layout.height = 5 + layout.rows * 15;
  layout.left = 12;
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
