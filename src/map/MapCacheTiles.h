// Drawing the map's cached image a tile at a time.
//
// The image is three canvases wide and high so that panning can reuse
// it, but the canvas shows only the middle ninth of it right after it is
// made. So the image is drawn in nine canvas-sized tiles: the tile the
// canvas shows at once, the tiles a pan uncovers when it uncovers them,
// and the rest one per frame while the program is idle. Zooming and
// turning a large map thereby wait for the ninth of it that shows.
//
// Each tile gets the ways and labels that reach into it, drawn in the
// order of the whole map; the labels are placed once for the whole image.
// The finished image equals the image drawn in one go, pixel for pixel.
#pragma once

#include <cairo.h>

#include <vector>

#include "MapRenderer.h"
#include "OsmMapReader.h"
#include "ViewProjection.h"

class MapCacheTiles {
 public:
  // Starts a new image: `image` (3W x 3H for a W x H canvas, not owned,
  // already cleared) shows `ways` through `view` at `elevation`. The ways
  // are listed in drawing order and the labels placed now; no tile is
  // drawn yet. `ways` must stay as they are until the next start or
  // forget.
  void start(cairo_surface_t* image, const std::vector<OsmWay>& ways, const ViewParameters& view,
             double elevation, int canvasWidth, int canvasHeight);

  // Draws the tiles still missing that a W x H canvas shows when the image
  // is painted at (-W + dx, -H + dy); returns how many were drawn.
  int drawVisible(double dx, double dy);

  // Draws one missing tile, those beside the middle before the corners;
  // returns false when there was none.
  bool drawNext();

  // Draws the tile in `column` and `row` (0 to 2, the middle is 1, 1)
  // unless it is drawn already.
  void drawTile(int column, int row);

  bool complete() const { return mImage == nullptr || mDrawn == kAllTiles; }
  bool tileDrawn(int column, int row) const { return mDrawn & bit(column, row); }

  // Leaves the image alone from now on (it is gone, or shows what is no
  // longer there).
  void forget() { mImage = nullptr; }

 private:
  static constexpr unsigned kAllTiles = (1u << 9) - 1;
  static constexpr int kSeam = 8;
  static unsigned bit(int column, int row) { return 1u << (row * 3 + column); }

  cairo_surface_t* mImage = nullptr;
  ViewParameters mView;
  double mElevation = 0;
  int mWidth = 0, mHeight = 0;
  MapDrawList mList;
  std::vector<PlacedMapLabel> mLabels;
  unsigned mDrawn = 0;
};
