// The track canvas through the kept image: the track's own drawing is made
// in an image three canvases wide and high and moved with the pan; flags
// and cursor are drawn on top, every frame.
#include <algorithm>
#include <cmath>

#include "Geodesy.h"
#include "Track.h"
#include "TrackDrawingParts.h"
#include "TrackRenderer.h"
#include "WayPoint.h"

using namespace track_drawing;

namespace {

// The image is kept while the pan moves it by at most this share of the
// canvas (the margin of one canvas on every side supplies what comes in).
constexpr double kLayerReach = 0.8;

}  // namespace

const TrackLevels& TrackRenderer::levelsFor(const Track& track, bool heights) {
  const int which = heights ? 1 : 0;
  const TrackKey key = keyOf(track);
  if (!(mLevelsKey[which] == key)) {
    mLevels[which].build(track, heights);
    mLevelsKey[which] = key;
  }
  // Only the track drawn now is known: the other kind of levels, made for
  // an earlier track, might otherwise be taken for a new track that came to
  // lie where that one lay in memory.
  if (!(mLevelsKey[1 - which] == key)) mLevelsKey[1 - which] = TrackKey{};
  return mLevels[which];
}

void TrackRenderer::drawKeptTrack(cairo_t* cr, double width, double height,
                                  const TrackScene& scene, const ViewProjection& view) {
  const Track& track = *scene.track;
  const TrackLevels& levels = levelsFor(track, scene.showHeight);
  mFacts = FrameFacts{};
  if (levels.empty()) {  // no point has a position: only flags and cursor
    drawOnTop(cr, scene, view);
    return;
  }
  const CanvasMapping mapping(view, levels.referenceLatitude(), levels.referenceLongitude(),
                              levels.baseElevation());
  const int w = static_cast<int>(std::ceil(width)), h = static_cast<int>(std::ceil(height));
  if (w <= 0 || h <= 0) return;
  LayerKey key;
  key.track = keyOf(track);
  key.heights = scene.showHeight;
  key.waypoints = scene.showWaypoints;
  key.direct = scene.showDirect;
  key.markA = scene.markA;
  key.markB = scene.markB;
  key.width = w;
  key.height = h;

  // The image is moved by whole pixels only: moved by a fraction it would
  // be resampled and blur.
  const double moveX = mapping.panX - mLayerMapping.panX;
  const double moveY = mapping.panY - mLayerMapping.panY;
  const bool imageFits = mLayerValid && key == mLayerKey && mapping.sameButPan(mLayerMapping) &&
                         std::fabs(moveX) <= kLayerReach * w && std::fabs(moveY) <= kLayerReach * h &&
                         std::fabs(moveX - std::round(moveX)) < 1e-6 &&
                         std::fabs(moveY - std::round(moveY)) < 1e-6;
  const bool settled = mLastValid && key == mLastKey && mapping.sameButPan(mLastMapping);
  mLastValid = true;
  mLastKey = key;
  mLastMapping = mapping;
  if (imageFits) {
    mFacts.kind = TrackFrame::ImageMoved;
  } else if (settled && makeLayer(scene, view, mapping, key)) {
    mFacts.kind = TrackFrame::ImageMade;
  } else {
    // The view changes from frame to frame (zoom, turn): the part in view
    // only, straight onto the canvas.
    drawLayer(cr, scene, view, mapping, Area{0, 0, width, height});
    drawOnTop(cr, scene, view);
    return;
  }
  cairo_set_source_surface(cr, mLayer, -w + std::round(mapping.panX - mLayerMapping.panX),
                           -h + std::round(mapping.panY - mLayerMapping.panY));
  cairo_paint(cr);
  drawOnTop(cr, scene, view);
}

bool TrackRenderer::makeLayer(const TrackScene& scene, const ViewProjection& view,
                              const CanvasMapping& mapping, const LayerKey& key) {
  const int w = key.width, h = key.height;
  mLayerValid = false;
  if (!mLayer || mLayerKey.width != w || mLayerKey.height != h) {
    if (mLayer) cairo_surface_destroy(mLayer);
    mLayer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3 * w, 3 * h);
  }
  if (cairo_surface_status(mLayer) != CAIRO_STATUS_SUCCESS) {
    // No memory for the image: every frame straight onto the canvas.
    cairo_surface_destroy(mLayer);
    mLayer = nullptr;
    return false;
  }
  mLayerKey = key;
  cairo_t* layer = cairo_create(mLayer);
  cairo_set_operator(layer, CAIRO_OPERATOR_CLEAR);
  cairo_paint(layer);
  cairo_set_operator(layer, CAIRO_OPERATOR_OVER);
  cairo_translate(layer, w, h);
  drawLayer(layer, scene, view, mapping, Area{-1.0 * w, -1.0 * h, 2.0 * w, 2.0 * h});
  cairo_destroy(layer);
  cairo_surface_flush(mLayer);
  mLayerMapping = mapping;
  mLayerValid = true;
  return true;
}

// Appends the line through the level's points at positions from..to,
// leaving out the runs whose box lies outside the area (the pen lifts
// there) and steps shorter than 1e-4 pixels; stroked in pieces.
void TrackRenderer::appendLine(cairo_t* cr, const TrackLevels& levels,
                               const TrackLevels::Level& level, long from, long to,
                               const CanvasMapping& mapping, const Area& area, double margin,
                               bool& penDown, double& lastX, double& lastY,
                               long& segments) const {
  constexpr double kMinStep2 = 1e-8;
  if (from > to) return;
  const long lastRun = std::min<long>(to / TrackLevels::kRunLength,
                                      static_cast<long>(level.runs.size()) - 1);
  for (long r = from / TrackLevels::kRunLength; r <= lastRun; ++r) {
    const TrackLevels::Run& run = level.runs[r];
    double left, top, right, bottom;
    mapping.placeBox(run.low, run.high, left, top, right, bottom);
    if (right < area.left - margin || left > area.right + margin || bottom < area.top - margin ||
        top > area.bottom + margin) {
      penDown = false;
      continue;
    }
    const long a = std::max(run.begin, from);
    const long b = std::min({run.end, to, static_cast<long>(level.points.size()) - 1});
    for (long k = a; k <= b; ++k) {
      const long i = level.points[k];
      double x, y;
      mapping.place(levels.lon(i), levels.lat(i), levels.up(i), x, y);
      if (!penDown) {
        cairo_move_to(cr, x, y);
        penDown = true;
      } else {
        const double dx = x - lastX, dy = y - lastY;
        if (dx * dx + dy * dy < kMinStep2) continue;
        cairo_line_to(cr, x, y);
        if (++segments % kStrokePiece == 0) {
          cairo_stroke(cr);
          cairo_move_to(cr, x, y);
        }
      }
      lastX = x;
      lastY = y;
    }
  }
}

void TrackRenderer::drawLayer(cairo_t* cr, const TrackScene& scene, const ViewProjection& view,
                              const CanvasMapping& mapping, const Area& area) {
  const Track& track = *scene.track;
  const long n = track.getWayPointCount();
  const TrackLevels& levels = levelsFor(track, scene.showHeight);
  const TrackLevels::Level& full = levels.full();
  auto visible = [&](const TrackLevels::Run& run, bool toGround, double margin) {
    double low[3] = {run.low[0], run.low[1], run.low[2]};
    double high[3] = {run.high[0], run.high[1], run.high[2]};
    if (toGround) {
      low[2] = std::min(low[2], 0.0);
      high[2] = std::max(high[2], 0.0);
    }
    double left, top, right, bottom;
    mapping.placeBox(low, high, left, top, right, bottom);
    return right >= area.left - margin && left <= area.right + margin &&
           bottom >= area.top - margin && top <= area.bottom + margin;
  };

  // The height curtain: a line from every point down to its ground
  // position; lines whose both ends lie within kMinStep of the last one
  // drawn add nothing.
  if (scene.showHeight) {
    cairo_set_source_rgba(cr, 0.30, 0.34, 0.38, 0.42);
    cairo_set_line_width(cr, 1);
    long lines = 0;
    double lastTopX = NAN, lastTopY = NAN, lastFootX = NAN, lastFootY = NAN;
    for (const TrackLevels::Run& run : full.runs) {
      if (!visible(run, true, 2)) continue;
      for (long k = run.begin; k < run.end; ++k) {
        const long i = full.points[k];
        double x, y, gx, gy;
        mapping.place(levels.lon(i), levels.lat(i), levels.up(i), x, y);
        mapping.place(levels.lon(i), levels.lat(i), 0, gx, gy);
        if (std::fabs(x - lastTopX) < kMinStep && std::fabs(y - lastTopY) < kMinStep &&
            std::fabs(gx - lastFootX) < kMinStep && std::fabs(gy - lastFootY) < kMinStep) {
          continue;
        }
        lastTopX = x;
        lastTopY = y;
        lastFootX = gx;
        lastFootY = gy;
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, gx, gy);
        if (++lines % kStrokePiece == 0) cairo_stroke(cr);
      }
    }
    cairo_stroke(cr);
  }

  // The track line from the coarsest level that is still exact enough.
  const TrackLevels::Level& level = levels.levelFor(kLineError / view.scale());
  mFacts.linePoints = static_cast<long>(level.points.size());
  cairo_set_source_rgb(cr, 0.08, 0.38, 0.70);
  cairo_set_line_width(cr, 2.5);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  {
    bool penDown = false;
    double lastX = 0, lastY = 0;
    long segments = 0;
    appendLine(cr, levels, level, 0, static_cast<long>(level.points.size()) - 1, mapping, area,
               3, penDown, lastX, lastY, segments);
    cairo_stroke(cr);
  }

  const double base = levels.baseElevation();
  auto position = [&](long i, double& x, double& y) {
    const WayPoint* p = track.getWayPoint(i);
    view.project(p->getLatitude(), p->getLongitude(),
                 drawnElevation(track, i, scene.showHeight, base), x, y);
  };
  const bool markA = scene.markA >= 0 && scene.markA < n;
  const bool markB = scene.markB >= 0 && scene.markB < n;
  if (scene.showDirect && markA && markB) {
    double ax, ay, bx, by;
    position(scene.markA, ax, ay);
    position(scene.markB, bx, by);
    cairo_set_source_rgb(cr, 0.75, 0.25, 0.12);
    cairo_set_line_width(cr, 1.5);
    cairo_move_to(cr, ax, ay);
    cairo_line_to(cr, bx, by);
    cairo_stroke(cr);
  }

  // Dots on the points of [from, to] (way point indexes) inside the area;
  // a dot on (nearly) the place of the last one drawn is hidden under it.
  auto dots = [&](long from, long to, double radius, double r, double g, double b, double ringR,
                  double ringG, double ringB) {
    cairo_set_line_width(cr, 1);
    const auto begin = std::lower_bound(full.points.begin(), full.points.end(), from);
    const auto end = std::upper_bound(full.points.begin(), full.points.end(), to);
    const long first = begin - full.points.begin(), last = (end - full.points.begin()) - 1;
    double dotX = NAN, dotY = NAN;
    for (long run = first / TrackLevels::kRunLength;
         first <= last && run <= last / TrackLevels::kRunLength; ++run) {
      if (!visible(full.runs[run], false, radius + 1)) continue;
      const long a = std::max(full.runs[run].begin, first);
      const long z = std::min(full.runs[run].end - 1, last);
      for (long k = a; k <= z; ++k) {
        const long i = full.points[k];
        double x, y;
        mapping.place(levels.lon(i), levels.lat(i), levels.up(i), x, y);
        if (std::fabs(x - dotX) < kMinStep && std::fabs(y - dotY) < kMinStep) continue;
        dotX = x;
        dotY = y;
        dot(cr, x, y, radius, r, g, b, ringR, ringG, ringB);
      }
    }
  };
  if (scene.showWaypoints) dots(0, n - 1, 3.5, 0.10, 0.32, 0.60, 0.95, 0.98, 1.0);

  // The marked section: its ends exactly, the points between from the
  // line's level.
  // Markers past the end of the track (a track that lost points) mark
  // nothing.
  if (scene.markA >= 0 && scene.markB >= 0 && std::min<long>(scene.markA, scene.markB) < n) {
    const long begin = std::min(scene.markA, scene.markB);
    const long end = std::min<long>(std::max(scene.markA, scene.markB), n - 1);
    cairo_set_source_rgb(cr, 0.82, 0.12, 0.10);
    cairo_set_line_width(cr, 4);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    double x, y;
    position(begin, x, y);
    cairo_move_to(cr, x, y);
    bool penDown = true;
    double lastX = x, lastY = y;
    long segments = 0;
    const long from =
        std::upper_bound(level.points.begin(), level.points.end(), begin) - level.points.begin();
    const long to =
        (std::lower_bound(level.points.begin(), level.points.end(), end) - level.points.begin()) -
        1;
    appendLine(cr, levels, level, from, to, mapping, area, 4, penDown, lastX, lastY, segments);
    position(end, x, y);
    if (penDown) {
      cairo_line_to(cr, x, y);
    } else {
      cairo_move_to(cr, x, y);
    }
    cairo_stroke(cr);
    dots(begin, end, 4, 0.82, 0.12, 0.10, 1.0, 0.92, 0.90);
  }
}

// What stands on the track: start and finish flags, the cursor, the
// marker flags, each at its point's exact position.
void TrackRenderer::drawOnTop(cairo_t* cr, const TrackScene& scene, const ViewProjection& view) {
  const Track& track = *scene.track;
  const long n = track.getWayPointCount();
  const double base = geodesy::baseElevation(track);
  auto position = [&](long i, double& x, double& y) {
    const WayPoint* p = track.getWayPoint(i);
    view.project(p->getLatitude(), p->getLongitude(),
                 drawnElevation(track, i, scene.showHeight, base), x, y);
  };
  double x, y;
  position(0, x, y);
  drawFlag(cr, scene.flagStart, x, y);
  position(n - 1, x, y);
  drawFlag(cr, scene.flagFinish, x, y);

  if (scene.freeCursorMode) {
    view.project(scene.freeCursorLatitude, scene.freeCursorLongitude, base, x, y);
    freeCursor(cr, x, y);
  } else if (scene.cursor >= 0 && scene.cursor < n) {
    position(scene.cursor, x, y);
    trackCursor(cr, x, y);
  }

  if (scene.markA >= 0 && scene.markA < n) {
    position(scene.markA, x, y);
    drawFlag(cr, scene.flagA, x, y);
  }
  if (scene.markB >= 0 && scene.markB < n) {
    position(scene.markB, x, y);
    drawFlag(cr, scene.flagB, x, y);
  }
}
