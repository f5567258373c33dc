#include "MapCacheTiles.h"

#include <algorithm>
#include <cmath>

void MapCacheTiles::start(cairo_surface_t* image, const std::vector<OsmWay>& ways,
                          const ViewParameters& view, double elevation, int canvasWidth,
                          int canvasHeight) {
  // A canvas without area (a window too small for it) or an image cairo
  // could not make leave nothing to draw.
  const bool usable = image && cairo_surface_status(image) == CAIRO_STATUS_SUCCESS &&
                      canvasWidth > 0 && canvasHeight > 0;
  mImage = usable ? image : nullptr;
  if (!mImage) return;
  mView = view;
  mElevation = elevation;
  mWidth = canvasWidth;
  mHeight = canvasHeight;
  mDrawn = 0;
  // Only measures text.
  cairo_t* cr = cairo_create(image);
  cairo_translate(cr, canvasWidth, canvasHeight);
  mList = listMapWays(ways, ViewProjection(view), view.zoom, elevation);
  mLabels = placeMapLabels(cr, ways, ViewProjection(view), view.zoom, elevation, canvasWidth,
                           canvasHeight);
  cairo_destroy(cr);
}

int MapCacheTiles::drawVisible(double dx, double dy) {
  if (!mImage) return 0;
  // The canvas shows the image from (W - dx, H - dy) on, W x H of it.
  auto tile = [](double index) {
    // Written so that a NaN gives the middle.
    return index >= 0 ? (index <= 2 ? static_cast<int>(index) : 2) : (index < 0 ? 0 : 1);
  };
  auto range = [&](double from, double size, int& first, int& last) {
    first = tile(std::floor(from / size));
    last = tile(std::ceil((from + size) / size) - 1);
  };
  int column0, column1, row0, row1;
  range(mWidth - dx, mWidth, column0, column1);
  range(mHeight - dy, mHeight, row0, row1);
  int drawn = 0;
  for (int row = row0; row <= row1; ++row) {
    for (int column = column0; column <= column1; ++column) {
      if (tileDrawn(column, row)) continue;
      drawTile(column, row);
      ++drawn;
    }
  }
  return drawn;
}

bool MapCacheTiles::drawNext() {
  static const int kOrder[9][2] = {{1, 1}, {0, 1}, {2, 1}, {1, 0}, {1, 2},
                                   {0, 0}, {2, 0}, {0, 2}, {2, 2}};
  if (complete()) return false;
  for (const auto& tile : kOrder) {
    if (tileDrawn(tile[0], tile[1])) continue;
    drawTile(tile[0], tile[1]);
    return true;
  }
  return false;
}

void MapCacheTiles::drawTile(int column, int row) {
  if (!mImage || tileDrawn(column, row)) return;
  mDrawn |= bit(column, row);
  // Cairo shades the pixels next to the edge of a surface or a clip a
  // little differently from pixels amid a drawing. So the tile is drawn
  // with a seam of extra pixels around it (not beyond the image's own
  // edges) into a surface of its own, and only the tile is copied.
  const int imageWidth = 3 * mWidth, imageHeight = 3 * mHeight;
  const int left = std::max(0, column * mWidth - kSeam);
  const int top = std::max(0, row * mHeight - kSeam);
  const int right = std::min(imageWidth, (column + 1) * mWidth + kSeam);
  const int bottom = std::min(imageHeight, (row + 1) * mHeight + kSeam);
  cairo_surface_t* scratch =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, right - left, bottom - top);
  cairo_t* cr = cairo_create(scratch);
  cairo_set_antialias(cr, kMapCacheAntialias);
  cairo_translate(cr, mWidth - left, mHeight - top);  // canvas coordinates
  drawMapGeometry(cr, mList, ViewProjection(mView), mView.zoom, mElevation);
  drawPlacedMapLabels(cr, mLabels, mView.zoom);
  cairo_destroy(cr);

  cairo_t* image = cairo_create(mImage);
  cairo_set_operator(image, CAIRO_OPERATOR_SOURCE);
  cairo_rectangle(image, column * mWidth, row * mHeight, mWidth, mHeight);
  cairo_clip(image);
  cairo_set_source_surface(image, scratch, left, top);
  cairo_paint(image);
  cairo_destroy(image);
  cairo_surface_destroy(scratch);
  cairo_surface_flush(mImage);
}
