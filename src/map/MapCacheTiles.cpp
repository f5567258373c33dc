#include "MapCacheTiles.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>

#include "MapTileWorkers.h"

namespace {

// The image is cut into 6 x 6 pieces, each tile into 2 x 2.
constexpr int kPiecesPerSide = 6;
constexpr int kPieces = kPiecesPerSide * kPiecesPerSide;

// Cairo shades the pixels next to the edge of a surface or a clip a little
// differently from pixels amid a drawing. So a piece is drawn with a seam
// of extra pixels around it (not beyond the image's own edges) into a
// surface of its own, and only the piece is copied.
constexpr int kSeam = 8;

// Where the piece edge `index` (0 to 6) lies along a side of `canvas`
// pixels: every tile is halved.
int pieceEdge(int index, int canvas) { return (index / 2) * canvas + (index % 2) * (canvas / 2); }

struct PieceRect {
  int left, top, right, bottom;
};

PieceRect pieceRect(int piece, int width, int height) {
  const int column = piece % kPiecesPerSide, row = piece / kPiecesPerSide;
  return {pieceEdge(column, width), pieceEdge(row, height), pieceEdge(column + 1, width),
          pieceEdge(row + 1, height)};
}

int tileOfPiece(int piece) {
  const int column = piece % kPiecesPerSide, row = piece / kPiecesPerSide;
  return (row / 2) * 3 + column / 2;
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
  MapDrawList list;
  std::vector<PlacedMapLabel> labels;

  std::mutex mutex;
  std::condition_variable changed;  // a piece is finished
  bool cancelled = false;
  State state[kPieces] = {};
  cairo_surface_t* surfaces[kPieces] = {};

  std::function<void()> wake;
  std::shared_ptr<std::atomic<bool>> wakePending;

  ~Drawing() {
    for (cairo_surface_t* surface : surfaces) {
      if (surface) cairo_surface_destroy(surface);
    }
  }

  // Draws a piece into a surface of its own (on any thread: it only reads
  // the list, the labels and the ways).
  cairo_surface_t* draw(int piece) const {
    const PieceRect rect = pieceRect(piece, width, height);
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

  // A worker's part: the piece unless someone has begun it or the image
  // is no longer wanted.
  void drawOnWorker(int piece) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (cancelled || state[piece] != Waiting) return;
      state[piece] = Drawing_;
    }
    cairo_surface_t* drawn = draw(piece);
    bool wanted;
    {
      std::lock_guard<std::mutex> lock(mutex);
      surfaces[piece] = drawn;
      state[piece] = Finished;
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
  mPlaced.assign(kPieces, false);
  auto drawing = std::make_shared<Drawing>();
  drawing->view = view;
  drawing->elevation = elevation;
  drawing->width = canvasWidth;
  drawing->height = canvasHeight;
  drawing->wake = mWakeHook;
  drawing->wakePending = mWakePending;
  // Only measures text.
  cairo_t* cr = cairo_create(image);
  cairo_translate(cr, canvasWidth, canvasHeight);
  drawing->list = listMapWays(ways, ViewProjection(view), view.zoom, elevation);
  drawing->labels = placeMapLabels(cr, ways, ViewProjection(view), view.zoom, elevation,
                                   canvasWidth, canvasHeight);
  cairo_destroy(cr);
  mDrawing = drawing;
  if (!mWorkers) return;
  for (const auto& tile : kTileOrder) {
    for (int piece = 0; piece < kPieces; ++piece) {
      if (tileOfPiece(piece) != tile[1] * 3 + tile[0]) continue;
      mWorkers->post([drawing, piece] { drawing->drawOnWorker(piece); });
    }
  }
}

int MapCacheTiles::drawVisible(double dx, double dy) {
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
  unsigned wanted = 0;
  for (int row = row0; row <= row1; ++row) {
    for (int column = column0; column <= column1; ++column) wanted |= bit(column, row);
  }
  return completeTiles(wanted & ~mDrawn);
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
  std::vector<int> pieces, mine;
  {
    std::lock_guard<std::mutex> lock(drawing.mutex);
    for (int piece = 0; piece < kPieces; ++piece) {
      if (!(tiles & (1u << tileOfPiece(piece))) || mPlaced[piece]) continue;
      pieces.push_back(piece);
      if (drawing.state[piece] == Drawing::Waiting) {
        drawing.state[piece] = Drawing::Drawing_;
        mine.push_back(piece);
      }
    }
  }
  // The pieces no worker has begun are drawn here meanwhile.
  for (int piece : mine) {
    cairo_surface_t* drawn = drawing.draw(piece);
    placePiece(piece, drawn);
    cairo_surface_destroy(drawn);
  }
  for (int piece : pieces) {
    if (mPlaced[piece]) continue;
    cairo_surface_t* drawn;
    {
      std::unique_lock<std::mutex> lock(drawing.mutex);
      drawing.changed.wait(lock, [&] { return drawing.state[piece] == Drawing::Finished; });
      drawing.state[piece] = Drawing::Taken;
      drawn = drawing.surfaces[piece];
      drawing.surfaces[piece] = nullptr;
    }
    placePiece(piece, drawn);
    cairo_surface_destroy(drawn);
  }
  const unsigned before = mDrawn;
  for (int piece : pieces) mDrawn |= 1u << tileOfPiece(piece);
  cairo_surface_flush(mImage);
  int count = 0;
  for (unsigned added = mDrawn & ~before; added; added &= added - 1) ++count;
  return count;
}

int MapCacheTiles::placeFinished() {
  if (!mImage) return 0;
  Drawing& drawing = *mDrawing;
  // Cleared first: a piece finished from now on wakes the window again.
  mWakePending->store(false);
  std::vector<std::pair<int, cairo_surface_t*>> finished;
  {
    std::lock_guard<std::mutex> lock(drawing.mutex);
    for (int piece = 0; piece < kPieces; ++piece) {
      if (drawing.state[piece] != Drawing::Finished) continue;
      drawing.state[piece] = Drawing::Taken;
      finished.emplace_back(piece, drawing.surfaces[piece]);
      drawing.surfaces[piece] = nullptr;
    }
  }
  for (const auto& [piece, drawn] : finished) {
    placePiece(piece, drawn);
    cairo_surface_destroy(drawn);
  }
  if (!finished.empty()) cairo_surface_flush(mImage);
  // A tile counts as drawn when all its pieces are in the image.
  for (int tile = 0; tile < 9; ++tile) {
    bool all = true;
    for (int piece = 0; piece < kPieces && all; ++piece) {
      if (tileOfPiece(piece) == tile && !mPlaced[piece]) all = false;
    }
    if (all) mDrawn |= 1u << tile;
  }
  return static_cast<int>(finished.size());
}

void MapCacheTiles::placePiece(int piece, cairo_surface_t* drawn) {
  const PieceRect rect = pieceRect(piece, mDrawing->width, mDrawing->height);
  const int left = std::max(0, rect.left - kSeam);
  const int top = std::max(0, rect.top - kSeam);
  cairo_t* image = cairo_create(mImage);
  cairo_set_operator(image, CAIRO_OPERATOR_SOURCE);
  cairo_rectangle(image, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  cairo_clip(image);
  cairo_set_source_surface(image, drawn, left, top);
  cairo_paint(image);
  cairo_destroy(image);
  mPlaced[piece] = true;
}
