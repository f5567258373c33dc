/*
 * Draws the track canvas: a light background with a 50-pixel grid, then the map and the track,
 * either with every point straight onto the canvas (`exact`) or through drawKeptTrack. The exact
 * path first fills mX/mY through projectPoints and then reads them for each layer, so that call
 * must come first. keyOf and forgetTrack decide when prepared track data counts as stale. The kept
 * image and graph surfaces are owned here and freed in the destructor.
 */
#include "TrackRenderer.h"

#include <algorithm>
#include <cmath>

#include "AppText.h"
#include "Geodesy.h"
#include "Track.h"
#include "TrackDrawingParts.h"
#include "WayPoint.h"

using namespace track_drawing;


// Does nothing for a null or failed surface. The image is offset by half its width and its full
// height. For example, a 20x30 flag at (100, 200) is painted from (90, 170).
void TrackRenderer::drawFlag(cairo_t* cr, cairo_surface_t* flag, double x, double y) {
  if (!flag || cairo_surface_status(flag) != CAIRO_STATUS_SUCCESS) return;
  const double w = cairo_image_surface_get_width(flag);
  const double h = cairo_image_surface_get_height(flag);
  cairo_set_source_surface(cr, flag, x - w / 2, y - h);
  cairo_paint(cr);
}

// Divides the great-circle length of the step by the seconds between its ends and converts m/s to
// km/h. For example, 50 m in 10 s is 5 m/s, or 18 km/h.
double TrackRenderer::speedAt(const Track& track, long index) {
  if (index <= 0) return 0;
  const WayPoint* p = track.getWayPoint(index - 1);
  const WayPoint* q = track.getWayPoint(index);
  // Without a time at both ends, or with time standing still or going
  // back, the step has no speed.
  if (!p->hasTime() || !q->hasTime() || q->getSecond() <= p->getSecond()) return NAN;
  // The step's length on the sphere of every other distance, so that the
  // graph's speeds agree with the statistics panel's.
  const double metres = geodesy::distanceMetres(p->getLatitude(), p->getLongitude(),
                                                q->getLatitude(), q->getLongitude());
  const double dt = static_cast<double>(q->getSecond() - p->getSecond());
  return metres * 3.6 / dt;
}

// The kept image and the graph surface may not exist yet; only existing ones are destroyed.
TrackRenderer::~TrackRenderer() {
  if (mLayer) cairo_surface_destroy(mLayer);
  if (mGraph) cairo_surface_destroy(mGraph);
}

// Without `heights`, every point, with or without its own height, is placed at `base`.
double TrackRenderer::drawnElevation(const Track& track, long index, bool heights, double base) {
  if (!heights) return base;
  const WayPoint* p = track.getWayPoint(index);
  return p->hasElevation() ? p->getElevation() : base;
}

// A track is told apart by its address, its point count and the addresses of its first and last
// way points; an empty track gets null ends. Edits that keep all four unchanged are not seen here,
// which is what forgetTrack is for.
TrackRenderer::TrackKey TrackRenderer::keyOf(const Track& track) {
  TrackKey key;
  key.track = &track;
  key.count = track.getWayPointCount();
  key.first = key.count > 0 ? track.getWayPoint(0) : nullptr;
  key.last = key.count > 0 ? track.getWayPoint(key.count - 1) : nullptr;
  return key;
}

// An empty key has a null track, which no key from keyOf equals, so both level sets are rebuilt on
// their next use. Clearing the three flags makes the next frames remake the image, the
// previous-frame comparison and the graph.
void TrackRenderer::forgetTrack() {
  mSeries.forget();
  for (TrackKey& key : mLevelsKey) key = TrackKey{};
  mLayerValid = false;
  mLastValid = false;
  mGraphValid = false;
}

// The base height is found once per call, and points without a height are projected onto it.
void TrackRenderer::projectPoints(const TrackScene& scene, const ViewProjection& view) {
  const Track& track = *scene.track;
  const long n = track.getWayPointCount();
  mX.resize(n);
  mY.resize(n);
  // Points without a height stand on the base height.
  const double base = geodesy::baseElevation(track);
  for (long i = 0; i < n; ++i) {
    const WayPoint* p = track.getWayPoint(i);
    view.project(p->getLatitude(), p->getLongitude(), drawnElevation(track, i, scene.showHeight, base),
                 mX[i], mY[i]);
  }
}

void TrackRenderer::drawTrackCanvas(cairo_t* cr, double width, double height,
                                    const TrackScene& scene, const ViewProjection& view) {
  cairo_set_source_rgb(cr, 0.96, 0.97, 0.98);
  cairo_paint(cr);
  cairo_set_line_width(cr, 1);
  cairo_set_source_rgb(cr, 0.88, 0.90, 0.92);
  for (double x = 0; x < width; x += 50) {
    cairo_move_to(cr, x, 0);
    cairo_line_to(cr, x, height);
  }
  for (double y = 0; y < height; y += 50) {
    cairo_move_to(cr, 0, y);
    cairo_line_to(cr, width, y);
  }
  cairo_stroke(cr);

  // The map is drawn only when there are points to draw over it.
  if (!scene.track || scene.track->getWayPointCount() < 1) return;
  if (scene.drawMap) scene.drawMap(cr);
  if (exact) {
    drawExactTrack(cr, scene, view);
  } else {
    drawKeptTrack(cr, width, height, scene, view);
  }
}

// Every point, straight onto the canvas, in the order the layers lie.
void TrackRenderer::drawExactTrack(cairo_t* cr, const TrackScene& scene,
                                   const ViewProjection& view) {
  const Track& track = *scene.track;
  const long n = track.getWayPointCount();
  const double base = geodesy::baseElevation(track);
  projectPoints(scene, view);

  // The curtain is a line from each point with a height down to the same place at the base height.
  // Points without a height get no line, even when heights are shown.
  if (scene.showHeight) {
    cairo_set_source_rgba(cr, 0.30, 0.34, 0.38, 0.42);
    cairo_set_line_width(cr, 1);
    int lines = 0;
    const double minStep = 0;
    double lastTopX = NAN, lastTopY = NAN, lastFootX = NAN, lastFootY = NAN;
    for (long i = 0; i < n; ++i) {
      const WayPoint* p = track.getWayPoint(i);
      if (!p->hasElevation()) continue;  // no height: no curtain
      double gx, gy;
      view.project(p->getLatitude(), p->getLongitude(), base, gx, gy);
      if (!finite(mX[i], mY[i]) || !finite(gx, gy)) continue;
      // A line whose both ends lie within a fraction of a pixel of the
      // last one drawn adds nothing.
      if (std::fabs(mX[i] - lastTopX) < minStep && std::fabs(mY[i] - lastTopY) < minStep &&
          std::fabs(gx - lastFootX) < minStep && std::fabs(gy - lastFootY) < minStep) {
        continue;
      }
      lastTopX = mX[i];
      lastTopY = mY[i];
      lastFootX = gx;
      lastFootY = gy;
      cairo_move_to(cr, mX[i], mY[i]);
      cairo_line_to(cr, gx, gy);
      // The path is stroked every kStrokePiece lines so that no single path grows with the track.
      if (++lines % kStrokePiece == 0) cairo_stroke(cr);
    }
    cairo_stroke(cr);
  }

  // The track line, in pieces; points that hardly move the pen are left
  // out, the last one is always drawn.
  cairo_set_source_rgb(cr, 0.08, 0.38, 0.70);
  cairo_set_line_width(cr, 2.5);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // The step is compared squared. For example, a move of 0.00005 px is 2.5e-9 squared, below 1e-8,
  // so the point is skipped and marked pending.
  const double minStep = 1e-4;
  double lastX = mX[0], lastY = mY[0];
  cairo_move_to(cr, lastX, lastY);
  int segments = 0;
  long lastFinite = 0;
  bool pending = false;  // a left-out point after the last one drawn
  for (long i = 1; i < n; ++i) {
    if (!finite(mX[i], mY[i])) continue;
    lastFinite = i;
    const double dx = mX[i] - lastX, dy = mY[i] - lastY;
    if (dx * dx + dy * dy < minStep * minStep) {
      pending = true;
      continue;
    }
    pending = false;
    cairo_line_to(cr, mX[i], mY[i]);
    lastX = mX[i];
    lastY = mY[i];
    if (++segments % kStrokePiece == 0) {
      // After each stroke the pen moves back to the last point drawn, so that the next piece joins
      // on.
      cairo_stroke(cr);
      cairo_move_to(cr, lastX, lastY);
    }
  }
  // The last finite point, if it was skipped, is still drawn, so the line reaches the track's end.
  if (pending) cairo_line_to(cr, mX[lastFinite], mY[lastFinite]);
  cairo_stroke(cr);

  const bool markA = scene.markA >= 0 && scene.markA < n;
  const bool markB = scene.markB >= 0 && scene.markB < n;
  if (scene.showDirect && markA && markB) {
    cairo_set_source_rgb(cr, 0.75, 0.25, 0.12);
    cairo_set_line_width(cr, 1.5);
    cairo_move_to(cr, mX[scene.markA], mY[scene.markA]);
    cairo_line_to(cr, mX[scene.markB], mY[scene.markB]);
    cairo_stroke(cr);
  }

  drawFlag(cr, scene.flagStart, mX[0], mY[0]);
  drawFlag(cr, scene.flagFinish, mX[n - 1], mY[n - 1]);

  if (scene.showWaypoints) {
    cairo_set_line_width(cr, 1);
    const double minStep = 0;
    double dotX = NAN, dotY = NAN;
    for (long i = 0; i < n; ++i) {
      // A dot on (nearly) the same place as the last one drawn is hidden
      // under it.
      if (!finite(mX[i], mY[i])) continue;
      if (std::fabs(mX[i] - dotX) < minStep && std::fabs(mY[i] - dotY) < minStep) continue;
      dotX = mX[i];
      dotY = mY[i];
      dot(cr, mX[i], mY[i], 3.5, 0.10, 0.32, 0.60, 0.95, 0.98, 1.0);
    }
  }

  // With both markers set and the lower one inside the track, the section is drawn up to the
  // clamped end. For example, with n = 100, markA = 120 and markB = 40, it runs from 40 to 99.
  if (scene.markA >= 0 && scene.markB >= 0 && std::min(scene.markA, scene.markB) < n) {
    // Markers past the track's end (kept from a longer track) are clamped.
    const long begin = std::min(scene.markA, scene.markB);
    const long end = std::min<long>(std::max(scene.markA, scene.markB), n - 1);
    cairo_set_source_rgb(cr, 0.82, 0.12, 0.10);
    cairo_set_line_width(cr, 4);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    const double minStep = 0;
    double lastX = mX[begin], lastY = mY[begin];
    cairo_move_to(cr, lastX, lastY);
    for (long i = begin + 1; i <= end; ++i) {
      // Steps within a fraction of a pixel are left out, the end never.
      if (i < end && std::fabs(mX[i] - lastX) < minStep && std::fabs(mY[i] - lastY) < minStep) {
        continue;
      }
      cairo_line_to(cr, mX[i], mY[i]);
      lastX = mX[i];
      lastY = mY[i];
    }
    cairo_stroke(cr);
    cairo_set_line_width(cr, 1);
    double dotX = NAN, dotY = NAN;
    for (long i = begin; i <= end; ++i) {
      if (!finite(mX[i], mY[i])) continue;
      if (std::fabs(mX[i] - dotX) < minStep && std::fabs(mY[i] - dotY) < minStep) continue;
      dotX = mX[i];
      dotY = mY[i];
      dot(cr, mX[i], mY[i], 4, 0.82, 0.12, 0.10, 1.0, 0.92, 0.90);
    }
  }

  // The free cursor is a position, not a way point, so it is projected at the base height; a track
  // cursor outside the track is not drawn.
  if (scene.freeCursorMode) {
    double x, y;
    view.project(scene.freeCursorLatitude, scene.freeCursorLongitude, base, x, y);
    freeCursor(cr, x, y);
  } else if (scene.cursor >= 0 && scene.cursor < n) {
    trackCursor(cr, mX[scene.cursor], mY[scene.cursor]);
  }

  // The marker flags are painted last, so they lie above the cursor and the section.
  if (markA) drawFlag(cr, scene.flagA, mX[scene.markA], mY[scene.markA]);
  if (markB) drawFlag(cr, scene.flagB, mX[scene.markB], mY[scene.markB]);
}

