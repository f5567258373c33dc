// Small pieces shared by the drawings of the track canvas and the graph.
#pragma once

#include <cairo.h>

#include <cmath>

#include "Geodesy.h"

namespace track_drawing {

constexpr int kStrokePiece = 128;  // long paths are stroked in pieces
using geodesy::kPi;

inline bool finite(double x, double y) { return std::isfinite(x) && std::isfinite(y); }

inline void circle(cairo_t* cr, double x, double y, double radius) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, radius, 0, 2 * kPi);
}

inline void dot(cairo_t* cr, double x, double y, double radius, double r, double g, double b,
                double ringR, double ringG, double ringB) {
  cairo_new_path(cr);
  circle(cr, x, y, radius);
  cairo_set_source_rgb(cr, r, g, b);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, ringR, ringG, ringB);
  cairo_stroke(cr);
}

// The cursor at a place off the track: a cross in a ring.
inline void freeCursor(cairo_t* cr, double x, double y) {
  cairo_set_source_rgb(cr, 0.92, 0.32, 0.10);
  cairo_set_line_width(cr, 2.5);
  cairo_move_to(cr, x - 9, y);
  cairo_line_to(cr, x + 9, y);
  cairo_move_to(cr, x, y - 9);
  cairo_line_to(cr, x, y + 9);
  cairo_stroke(cr);
  circle(cr, x, y, 5);
  cairo_stroke(cr);
}

// The cursor on a point of the track: a yellow ring.
inline void trackCursor(cairo_t* cr, double x, double y) {
  cairo_set_source_rgb(cr, 1.0, 0.72, 0.05);
  cairo_set_line_width(cr, 3);
  cairo_new_path(cr);
  circle(cr, x, y, 7);
  cairo_stroke(cr);
}

}  // namespace track_drawing
