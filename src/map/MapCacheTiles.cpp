#include "MapCacheTiles.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>

#include "MapTileWorkers.h"

namespace {

constexpr int kTiles = 9;

// Cairo shades the pixels next to the edge of a surface or a clip a little
// differently from pixels amid a drawing. So a tile is drawn with a seam
// of extra pixels around it (not beyond the image's own edges) into a
// surface of its own, and only the tile is copied. (Smaller parts than a
// canvas would let more threads share the part in view, but cairo then
// composites some large shapes and text a grey step differently from the
// image drawn in one go.)
constexpr int kSeam = 8;

struct TileRect {
  int left, top, right, bottom;
};

TileRect tileRect(int tile, int width, int height) {
  const int column = tile % 3, row = tile / 3;
  return {column * width, row * height, (column + 1) * width, (row + 1) * height};
}

// The tiles in the order they are wanted: the middle, beside it, corners.
constexpr int kTileOrder[9][2] = {{1, 1}, {0, 1}, {2, 1}, {1, 0}, {1, 2},
                                  {0, 0}, {2, 0}, {0, 2}, {2, 2}};

}  // namespace

struct MapCacheTiles::Drawing {
  enum State { Waiting, Drawing_, Finished, Taken };

  ViewParameters view;
  double elevation = 0;
  int width = 0, height = 0;
  const std::vector<OsmWay>* ways = nullptr;
  // Made once, by the first tile drawn: the ways in drawing order and the
  // labels placed for the whole image.
  std::once_flag prepared;
  MapDrawList list;
  std::vector<PlacedMapLabel> labels;

  std::mutex mutex;
  std::condition_variable changed;  // a tile is finished
  bool cancelled = false;
  State state[kTiles] = {};
  cairo_surface_t* surfaces[kTiles] = {};

  std::function<void()> wake;
  std::shared_ptr<std::atomic<bool>> wakePending;

  ~Drawing() {
    for (cairo_surface_t* surface : surfaces) {
      if (surface) cairo_surface_destroy(surface);
    }
  }

  // Lists the ways and places the labels, unless done already (on any
  // thread; the others wait for it).
  void prepare() {
    std::call_once(prepared, [this] {
      list = listMapWays(*ways, ViewProjection(view), view.zoom, elevation);
      // A context only for measuring text.
      cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
      cairo_t* cr = cairo_create(scratch);
      labels = placeMapLabels(cr, *ways, ViewProjection(view), view.zoom, elevation, width,
                              height);
      cairo_destroy(cr);
      cairo_surface_destroy(scratch);
    });
  }

  // Draws a tile into a surface of its own (on any thread: it only reads
  // the list, the labels and the ways).
  cairo_surface_t* draw(int tile) {
    prepare();
    const TileRect rect = tileRect(tile, width, height);
    const int left = std::max(0, rect.left - kSeam);
    const int top = std::max(0, rect.top - kSeam);
    const int right = std::min(3 * width, rect.right + kSeam);
    const int bottom = std::min(3 * height, rect.bottom + kSeam);
    cairo_surface_t* scratch =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, right - left, bottom - top);
    cairo_t* cr = cairo_create(scratch);
    cairo_set_antialias(cr, kMapCacheAntialias);
    cairo_translate(cr, width - left, height - top);  // canvas coordinates
    drawMapGeometry(cr, list, ViewProjection(view), view.zoom, elevation);
    drawPlacedMapLabels(cr, labels, view.zoom);
    cairo_destroy(cr);
    cairo_surface_flush(scratch);
    return scratch;
  }

  // A worker's part: the tile unless someone has begun it or the image
  // is no longer wanted.
  void drawOnWorker(int tile) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (cancelled || state[tile] != Waiting) return;
      state[tile] = Drawing_;
    }
    cairo_surface_t* drawn = nullptr;
    try {
      drawn = draw(tile);
    } catch (...) {
      // (Out of memory.) The tile is left to the window's thread, which
      // draws it when it needs it; the workers log the error.
      {
        std::lock_guard<std::mutex> lock(mutex);
        state[tile] = Waiting;
      }
      changed.notify_all();
      throw;
    }
    bool wanted;
    {
      std::lock_guard<std::mutex> lock(mutex);
      surfaces[tile] = drawn;
      state[tile] = Finished;
      wanted = !cancelled;
    }
    changed.notify_all();
    if (wanted && wake && !wakePending->exchange(true)) wake();
  }
};

MapCacheTiles::MapCacheTiles() : mWakePending(std::make_shared<std::atomic<bool>>(false)) {}

MapCacheTiles::~MapCacheTiles() { stop(); }

void MapCacheTiles::setWorkers(int threads) {
  if (threads == workers()) return;
  stop();
  mWorkers.reset(threads > 0 ? new MapTileWorkers(threads) : nullptr);
}

int MapCacheTiles::workers() const { return mWorkers ? mWorkers->threads() : 0; }

void MapCacheTiles::setWakeHook(std::function<void()> hook) { mWakeHook = std::move(hook); }

void MapCacheTiles::forget() {
  if (mDrawing) {
    std::lock_guard<std::mutex> lock(mDrawing->mutex);
    mDrawing->cancelled = true;
  }
  mDrawing.reset();
  mImage = nullptr;
}

void MapCacheTiles::stop() {
  forget();
  if (mWorkers) mWorkers->cancelAll();
}

void MapCacheTiles::start(cairo_surface_t* image, const std::vector<OsmWay>& ways,
                          const ViewParameters& view, double elevation, int canvasWidth,
                          int canvasHeight) {
  forget();
  // A canvas without area (a window too small for it) or an image cairo
  // could not make leave nothing to draw.
  const bool usable = image && cairo_surface_status(image) == CAIRO_STATUS_SUCCESS &&
                      canvasWidth > 0 && canvasHeight > 0;
  if (!usable) return;
  mImage = image;
  mDrawn = 0;
  auto drawing = std::make_shared<Drawing>();
  drawing->view = view;
  drawing->elevation = elevation;
  drawing->width = canvasWidth;
  drawing->height = canvasHeight;
  drawing->wake = mWakeHook;
  drawing->wakePending = mWakePending;
  drawing->ways = &ways;
  mDrawing = drawing;
  if (!mWorkers) return;
  // A wake still unanswered was for an image no longer wanted.
  mWakePending->store(false);
  for (const auto& tile : kTileOrder) {
    const int index = tile[1] * 3 + tile[0];
    mWorkers->post([drawing, index] { drawing->drawOnWorker(index); });
  }
}

unsigned MapCacheTiles::visibleTiles(double dx, double dy) const {
  if (!mImage) return 0;
  const double width = mDrawing->width, height = mDrawing->height;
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
  range(width - dx, width, column0, column1);
  range(height - dy, height, row0, row1);
  unsigned visible = 0;
  for (int row = row0; row <= row1; ++row) {
    for (int column = column0; column <= column1; ++column) visible |= bit(column, row);
  }
  return visible;
}

int MapCacheTiles::drawVisible(double dx, double dy) {
  if (!mImage) return 0;
  return completeTiles(visibleTiles(dx, dy) & ~mDrawn);
}

bool MapCacheTiles::drawNext() {
  if (complete()) return false;
  for (const auto& tile : kTileOrder) {
    if (tileDrawn(tile[0], tile[1])) continue;
    drawTile(tile[0], tile[1]);
    return true;
  }
  return false;
}

void MapCacheTiles::drawTile(int column, int row) {
  if (!mImage || column < 0 || column > 2 || row < 0 || row > 2) return;
  completeTiles(bit(column, row) & ~mDrawn);
}

int MapCacheTiles::completeTiles(unsigned tiles) {
  if (!mImage || tiles == 0) return 0;
  Drawing& drawing = *mDrawing;
  std::vector<int> wantedTiles;
  for (int tile = 0; tile < kTiles; ++tile) {
    if ((tiles & (1u << tile)) && !(mDrawn & (1u << tile))) wantedTiles.push_back(tile);
  }
  // The tiles no worker has begun are drawn here meanwhile, one at a time,
  // so that workers waking up meanwhile take their share.
  for (;;) {
    int mine = -1;
    {
      std::lock_guard<std::mutex> lock(drawing.mutex);
      for (int tile : wantedTiles) {
        if (drawing.state[tile] != Drawing::Waiting) continue;
        drawing.state[tile] = Drawing::Drawing_;
        mine = tile;
        break;
      }
    }
    if (mine < 0) break;
    cairo_surface_t* drawn = drawing.draw(mine);
    placeTile(mine, drawn);
    cairo_surface_destroy(drawn);
  }
  for (int tile : wantedTiles) {
    if (mDrawn & (1u << tile)) continue;
    cairo_surface_t* drawn = nullptr;
    bool mine = false;
    {
      std::unique_lock<std::mutex> lock(drawing.mutex);
      // A worker that could not finish the tile hands it back.
      drawing.changed.wait(lock, [&] {
        return drawing.state[tile] == Drawing::Finished || drawing.state[tile] == Drawing::Waiting;
      });
      mine = drawing.state[tile] == Drawing::Waiting;
      drawing.state[tile] = mine ? Drawing::Drawing_ : Drawing::Taken;
      std::swap(drawn, drawing.surfaces[tile]);
    }
    if (mine) drawn = drawing.draw(tile);
    placeTile(tile, drawn);
    cairo_surface_destroy(drawn);
  }
  cairo_surface_flush(mImage);
  return static_cast<int>(wantedTiles.size());
}

int MapCacheTiles::placeFinished() {
  // Cleared first: a tile finished from now on wakes the window again.
  mWakePending->store(false);
  if (!mImage) return 0;
  Drawing& drawing = *mDrawing;
  std::vector<std::pair<int, cairo_surface_t*>> finished;
  {
    std::lock_guard<std::mutex> lock(drawing.mutex);
    for (int tile = 0; tile < kTiles; ++tile) {
      if (drawing.state[tile] != Drawing::Finished) continue;
      drawing.state[tile] = Drawing::Taken;
      finished.emplace_back(tile, drawing.surfaces[tile]);
      drawing.surfaces[tile] = nullptr;
    }
  }
  for (const auto& [tile, drawn] : finished) {
    placeTile(tile, drawn);
    cairo_surface_destroy(drawn);
  }
  if (!finished.empty()) cairo_surface_flush(mImage);
  return static_cast<int>(finished.size());
}

void MapCacheTiles::placeTile(int tile, cairo_surface_t* drawn) {
  const TileRect rect = tileRect(tile, mDrawing->width, mDrawing->height);
  const int left = std::max(0, rect.left - kSeam);
  const int top = std::max(0, rect.top - kSeam);
  cairo_t* image = cairo_create(mImage);
  cairo_set_operator(image, CAIRO_OPERATOR_SOURCE);
  cairo_rectangle(image, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  cairo_clip(image);
  cairo_set_source_surface(image, drawn, left, top);
  cairo_paint(image);
  cairo_destroy(image);
  mDrawn |= 1u << tile;
}
