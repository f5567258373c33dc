// Views the drawing tests look through: a canvas of the given size over a
// box of latitude and longitude.
#pragma once

#include <algorithm>
#include <vector>

#include "OsmMapReader.h"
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

// A width x height canvas showing all of the ways (at least one, with a
// point) at zoom 1.
inline ViewParameters waysView(const std::vector<OsmWay>& ways, double width, double height) {
  ViewParameters view = boxView(width, height);
  view.minLatitude = view.maxLatitude = ways[0].points[0].latitude;
  view.minLongitude = view.maxLongitude = ways[0].points[0].longitude;
  for (const OsmWay& w : ways) {
    for (const OsmPoint& p : w.points) {
      view.minLatitude = std::min(view.minLatitude, p.latitude);
      view.maxLatitude = std::max(view.maxLatitude, p.latitude);
      view.minLongitude = std::min(view.minLongitude, p.longitude);
      view.maxLongitude = std::max(view.maxLongitude, p.longitude);
    }
  }
  return view;
}

}  // namespace testviews
