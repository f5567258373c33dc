// The map's image of an earlier view, shown moved, turned and scaled into
// the current view while the current view's image is being drawn: a zoom
// or turn over a large map shows at once, the map's detail follows.
//
// The projection is parallel and the map lies flat, so one affine mapping
// takes the earlier image onto the current canvas; the earlier image is
// resampled (bilinear), which blurs it a little for the moment it shows.
#pragma once

#include <cairo.h>

#include "ViewProjection.h"

class MapPreview {
 public:
  MapPreview() = default;
  ~MapPreview() { clear(); }
  MapPreview(const MapPreview&) = delete;
  MapPreview& operator=(const MapPreview&) = delete;

  // Keeps `image` (owned from now on): a map image drawn as the cache
  // draws it, 3W x 3H for the W x H canvas of `view`, the canvas at (W, H),
  // with the map at `elevation`.
  void keep(cairo_surface_t* image, const ViewParameters& view, double elevation);
  void clear();
  bool empty() const { return mImage == nullptr; }

  // Paints the kept image onto `cr` (canvas coordinates, clipped as the
  // caller wants) where its map lies in `view` at `elevation`. Returns
  // false, painting nothing, when one of the two views shows the map edge
  // on (tilted by 90 degrees), so that no mapping exists.
  bool paint(cairo_t* cr, const ViewParameters& view, double elevation) const;

 private:
  cairo_surface_t* mImage = nullptr;
  ViewParameters mView;
  double mElevation = 0;
};
