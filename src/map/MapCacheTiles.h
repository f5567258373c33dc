// Drawing the map's cached image a tile at a time, on worker threads.
//
// The image is three canvases wide and high so that panning can reuse
// it, but the canvas shows only the middle ninth of it right after it is
// made. So the image is drawn in nine canvas-sized tiles: the tile the
// canvas shows at once, the tiles a pan uncovers when it uncovers them,
// and the rest later. Zooming and turning a large map thereby wait for
// the ninth of it that shows.
//
// Each tile is drawn into an image of its own and then copied into the
// cached image. With worker threads (setWorkers) every tile is handed to
// them at the start, the middle first; a tile the canvas needs now and
// no worker has begun is drawn by the calling thread meanwhile. Without
// workers the calling thread draws everything.
//
// The tiles get the ways and labels that reach into them, drawn in the
// order of the whole map; the labels are placed once for the whole image.
// The finished image equals the image drawn in one go, pixel for pixel.
//
// Threads: all members are called from one thread (the window's). The
// workers read the map's ways, so the ways must stay as they are until
// stop() returns; a new start or forget() only drops the tiles not begun.
#pragma once

#include <cairo.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "MapRenderer.h"
#include "OsmMapReader.h"
#include "ViewProjection.h"

class MapTileWorkers;

class MapCacheTiles {
 public:
  MapCacheTiles();
  ~MapCacheTiles();  // stops the workers
  MapCacheTiles(const MapCacheTiles&) = delete;
  MapCacheTiles& operator=(const MapCacheTiles&) = delete;

  // Draws on `threads` worker threads from the next start on; 0 draws on
  // the calling thread only (the default).
  void setWorkers(int threads);
  int workers() const;
  // Called on a worker thread when it has finished a tile, once until
  // placeFinished() has taken the finished tiles: a window loop that
  // sleeps can be woken by it.
  void setWakeHook(std::function<void()> hook);

  // Starts a new image: `image` (3W x 3H for a W x H canvas, not owned,
  // already cleared) shows `ways` through `view` at `elevation`. With
  // workers they begin at once, the first by listing the ways in drawing
  // order and placing the labels, so that the call returns at once; without
  // workers that is done with the first tile. `ways` must stay as they are
  // until stop().
  void start(cairo_surface_t* image, const std::vector<OsmWay>& ways, const ViewParameters& view,
             double elevation, int canvasWidth, int canvasHeight);

  // The tiles (bit row x 3 + column) a W x H canvas shows when the image
  // is painted at (-W + dx, -H + dy); none without an image.
  unsigned visibleTiles(double dx, double dy) const;

  // Puts into the image the tiles still missing that a W x H canvas shows
  // when the image is painted at (-W + dx, -H + dy), waiting for those
  // that workers are drawing; returns how many tiles it put in.
  int drawVisible(double dx, double dy);

  // Puts one missing tile into the image, those beside the middle before
  // the corners (waiting for a worker drawing it); returns
  // false when there was none.
  bool drawNext();

  // Puts the tile in `column` and `row` (0 to 2, the middle is 1, 1) into
  // the image unless it is there already.
  void drawTile(int column, int row);

  // Copies into the image every tile the workers have finished, without
  // waiting; returns how many.
  int placeFinished();

  bool complete() const { return mImage == nullptr || mDrawn == kAllTiles; }
  bool tileDrawn(int column, int row) const { return mDrawn & bit(column, row); }

  // Leaves the image alone from now on (it is gone, or shows what is no
  // longer there); tiles not begun are dropped.
  void forget();
  // forget(), and returns when no worker draws any more: after it the
  // ways may change.
  void stop();

  struct Drawing;  // one image's tiles, shared with the workers

 private:
  static constexpr unsigned kAllTiles = (1u << 9) - 1;
  static unsigned bit(int column, int row) { return 1u << (row * 3 + column); }

  // Draws the tiles in `tiles` (bits) that no one has begun, waits for
  // the others and puts them into the image; returns how many it put in.
  int completeTiles(unsigned tiles);
  void placeTile(int tile, cairo_surface_t* drawn);

  cairo_surface_t* mImage = nullptr;
  std::shared_ptr<Drawing> mDrawing;
  unsigned mDrawn = 0;
  std::unique_ptr<MapTileWorkers> mWorkers;
  std::function<void()> mWakeHook;
  std::shared_ptr<std::atomic<bool>> mWakePending;
};
