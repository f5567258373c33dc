// Drawing the map: the ways as areas and lines in layer order, their names
// as labels that never overlap, and the legend.
//
// All functions draw onto a cairo context whose user space equals canvas
// coordinates; positions go through the view's projection, at the height of
// the track's first point, so that the map lies flat under the track.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "OsmMapReader.h"
#include "ViewProjection.h"

// The map's cached image is drawn with cairo's fast antialiasing, which
// samples a pixel 4 x 4 times instead of 256 x 15: an edge pixel may come
// out a few grey steps lighter or darker, which does not show at map
// scale, and the image is drawn in about 60 % of the time (more for
// labels, whose halos are long strokes around every letter).
constexpr cairo_antialias_t kMapCacheAntialias = CAIRO_ANTIALIAS_FAST;

// Makes a new context on the map's cached image (3W x 3H for a W x H
// canvas) ready for drawing: the image cleared to transparent, the over
// operator, user space moved by one canvas so that it equals canvas
// coordinates, and the cache's antialiasing.
void prepareMapCacheContext(cairo_t* cr, double canvasWidth, double canvasHeight);

// The ways in drawing order: by layer x 3 + (-1 tunnel, +1 bridge, 0
// otherwise), then by render order, then in file order.
std::vector<const OsmWay*> sortMapWaysForDrawing(const std::vector<OsmWay>& ways);

// How much of the map's detail is left to cairo. The defaults draw only what
// can show on the target surface and leave out vertices that would move
// the drawing by less than about a third of a pixel; `exact()` draws every
// way and every vertex, the plain way.
struct MapGeometryDetail {
  // Leave out ways whose ink lies wholly outside the context's clip area.
  bool cullOutside = true;
  // Leave out a vertex closer than this (pixels) to the last one drawn;
  // the first and last vertices stay, and dashed strokes keep every vertex
  // so that their dashes do not shift. 0 keeps all.
  double minVertexStep = 0.35;
  // Cairo's curve tolerance for round caps and joins; 0 keeps the
  // context's own.
  double curveTolerance = 0;

  static MapGeometryDetail exact() { return {false, 0, 0}; }
};

// Draws the ways in drawing order; returns how many were handed to cairo
// (ways left out below their zoom or outside the clip area are not).
size_t drawMapGeometry(cairo_t* cr, const std::vector<OsmWay>& ways, const ViewProjection& view,
                       double zoom, double elevation,
                       const MapGeometryDetail& detail = MapGeometryDetail());

// A rectangle on the canvas, edges included.
struct MapCanvasBox {
  double left, top, right, bottom;
};

// The ways drawn at a zoom, in drawing order, each with the box its ink can
// cover (drawn by a context with cairo's default miter limit): made once
// for a view that is drawn in parts, so that each part passes over the
// ways outside it without projecting them.
struct MapDrawList {
  std::vector<const OsmWay*> ways;
  std::vector<MapCanvasBox> inkBoxes;
};
MapDrawList listMapWays(const std::vector<OsmWay>& ways, const ViewProjection& view, double zoom,
                        double elevation);
// Draws the listed ways as drawMapGeometry above draws them all.
size_t drawMapGeometry(cairo_t* cr, const MapDrawList& list, const ViewProjection& view,
                       double zoom, double elevation,
                       const MapGeometryDetail& detail = MapGeometryDetail());

// A label placed on the map: its text origin and its box widened by the
// padding, in canvas coordinates.
struct PlacedMapLabel {
  std::string text;  // the way's name
  double textX = 0, textY = 0;
  double left = 0, top = 0, right = 0, bottom = 0;
};

// The labels that are written, in placement order (priority, then file
// order); `cr` measures the text.
std::vector<PlacedMapLabel> placeMapLabels(cairo_t* cr, const std::vector<OsmWay>& ways,
                                           const ViewProjection& view, double zoom,
                                           double elevation, double canvasWidth,
                                           double canvasHeight);

// Writes the names of the ways for the cache area x in [-W, 2W], y in
// [-H, 2H] of a W x H canvas, in priority order, dropping labels whose
// padded box would overlap one already placed.
void drawMapLabels(cairo_t* cr, const std::vector<OsmWay>& ways, const ViewProjection& view,
                   double zoom, double elevation, double canvasWidth, double canvasHeight);

// Writes labels placed before, each with a white halo.
void drawPlacedMapLabels(cairo_t* cr, const std::vector<PlacedMapLabel>& labels, double zoom);

// The legend box in the bottom left corner of a W x H canvas.
void drawMapLegend(cairo_t* cr, double canvasWidth, double canvasHeight);

// Where a way's label is anchored, in degrees: the mean of a closed way's
// points (a repeated first point counted once), else its middle point.
OsmPoint mapLabelAnchor(const OsmWay& way);
// The font size of map labels at a zoom.
double mapLabelScale(double zoom);

struct MapLegendLayout {
  int columns;
  int rows;
  double left, top, width, height;
};
MapLegendLayout mapLegendLayout(double canvasWidth, double canvasHeight);
