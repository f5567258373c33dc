#include "MapPreview.h"

#include <cmath>

namespace {

// The affine mapping that takes the unit points (0, 0), (1, 0), (0, 1) to
// where three map positions lie on a canvas drawn through `view`, moved by
// (shiftX, shiftY).
cairo_matrix_t frameOf(const ViewParameters& view, double elevation, const double corners[3][2],
                       double shiftX, double shiftY) {
  const ViewProjection projection(view);
  double x[3], y[3];
  for (int i = 0; i < 3; ++i) {
    projection.project(corners[i][0], corners[i][1], elevation, x[i], y[i]);
    x[i] += shiftX;
    y[i] += shiftY;
  }
  cairo_matrix_t frame;
  cairo_matrix_init(&frame, x[1] - x[0], y[1] - y[0], x[2] - x[0], y[2] - y[0], x[0], y[0]);
  return frame;
}

}  // namespace

void MapPreview::keep(cairo_surface_t* image, const ViewParameters& view, double elevation) {
  if (image == mImage) return;
  clear();
  mImage = image;
  mView = view;
  mElevation = elevation;
}

void MapPreview::clear() {
  if (mImage) cairo_surface_destroy(mImage);
  mImage = nullptr;
}

bool MapPreview::paint(cairo_t* cr, const ViewParameters& view, double elevation) const {
  if (!mImage) return false;
  // Three corners of the current view's box span the map's plane (a box
  // without width or height, a single point, is widened a little).
  const double south = view.minLatitude;
  const double west = view.minLongitude;
  const double north = view.maxLatitude > south ? view.maxLatitude : south + 0.001;
  const double east = view.maxLongitude > west ? view.maxLongitude : west + 0.001;
  const double corners[3][2] = {{south, west}, {south, east}, {north, west}};
  // Image pixels to map plane to canvas pixels.
  cairo_matrix_t fromImage = frameOf(mView, mElevation, corners, mView.width, mView.height);
  const cairo_matrix_t toCanvas = frameOf(view, elevation, corners, 0, 0);
  if (cairo_matrix_invert(&fromImage) != CAIRO_STATUS_SUCCESS) return false;
  cairo_matrix_t imageToCanvas;
  cairo_matrix_multiply(&imageToCanvas, &fromImage, &toCanvas);
  cairo_matrix_t check = imageToCanvas;
  if (cairo_matrix_invert(&check) != CAIRO_STATUS_SUCCESS) return false;
  cairo_save(cr);
  cairo_transform(cr, &imageToCanvas);
  cairo_set_source_surface(cr, mImage, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  cairo_paint(cr);
  cairo_restore(cr);
  return true;
}
