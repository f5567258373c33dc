// Views the drawing tests look through: a canvas of the given size over a
// box of latitude and longitude.
#pragma once

#include "ViewProjection.h"

namespace testviews {

// A width x height canvas over `degrees` x `degrees` from (south, west),
// at a zoom and turned about the vertical axis.
inline ViewParameters boxView(double width, double height, double south = 47.0,
                              double west = 11.0, double degrees = 0.1, double zoom = 1,
                              int angleZ = 0) {
  ViewParameters view;
  view.width = width;
  view.height = height;
  view.zoom = zoom;
  view.angleZ = angleZ;
  view.minLatitude = south;
  view.maxLatitude = south + degrees;
  view.minLongitude = west;
  view.maxLongitude = west + degrees;
  return view;
}

}  // namespace testviews
