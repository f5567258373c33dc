// The view's projection written out as what it is: an affine map from a
// track's coordinates (degrees of longitude and latitude, and height in
// degrees of latitude, geodesy::kMetresPerDegree, all counted from a
// reference point) to canvas pixels. Whole runs of points are then placed
// with a few multiplications, and the box around a run with as many.
#pragma once

#include <cmath>

#include "Geodesy.h"
#include "ViewProjection.h"

struct CanvasMapping {
  // Pixels per unit of each coordinate, and where the reference point
  // lies without and with the pan.
  double xLon = 0, yLon = 0, xLat = 0, yLat = 0, xUp = 0, yUp = 0;
  double originX = 0, originY = 0;  // without pan
  double panX = 0, panY = 0;

  CanvasMapping() = default;
  CanvasMapping(const ViewProjection& view, double latitude, double longitude, double elevation) {
    view.project(latitude, longitude, elevation, originX, originY, false);
    double x, y;
    view.project(latitude, longitude + 1, elevation, x, y, false);
    xLon = x - originX;
    yLon = y - originY;
    view.project(latitude + 1, longitude, elevation, x, y, false);
    xLat = x - originX;
    yLat = y - originY;
    view.project(latitude, longitude, elevation + geodesy::kMetresPerDegree, x, y, false);
    xUp = x - originX;
    yUp = y - originY;
    view.project(latitude, longitude, elevation, x, y, true);
    panX = x - originX;
    panY = y - originY;
  }

  // Canvas position of (lon, lat, up) counted from the reference point,
  // with the pan.
  void place(double lon, double lat, double up, double& x, double& y) const {
    x = originX + panX + xLon * lon + xLat * lat + xUp * up;
    y = originY + panY + yLon * lon + yLat * lat + yUp * up;
  }

  // Whether two mappings differ by the pan alone (the drawing of one is
  // the other's moved).
  bool sameButPan(const CanvasMapping& other) const {
    return xLon == other.xLon && yLon == other.yLon && xLat == other.xLat &&
           yLat == other.yLat && xUp == other.xUp && yUp == other.yUp &&
           originX == other.originX && originY == other.originY;
  }

  // The canvas rectangle that holds a box of coordinates.
  void placeBox(const double low[3], const double high[3], double& left, double& top,
                double& right, double& bottom) const {
    const double c[3] = {(low[0] + high[0]) / 2, (low[1] + high[1]) / 2, (low[2] + high[2]) / 2};
    const double h[3] = {(high[0] - low[0]) / 2, (high[1] - low[1]) / 2, (high[2] - low[2]) / 2};
    double x, y;
    place(c[0], c[1], c[2], x, y);
    const double w = std::fabs(xLon) * h[0] + std::fabs(xLat) * h[1] + std::fabs(xUp) * h[2];
    const double v = std::fabs(yLon) * h[0] + std::fabs(yLat) * h[1] + std::fabs(yUp) * h[2];
    left = x - w;
    right = x + w;
    top = y - v;
    bottom = y + v;
  }
};
