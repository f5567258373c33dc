#include "TrackRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "AppText.h"
#include "Track.h"
#include "WayPoint.h"

namespace {

constexpr int kStrokePiece = 128;  // long paths are stroked in pieces
constexpr double kPi = 3.141592653589793;

bool finite(double x, double y) { return std::isfinite(x) && std::isfinite(y); }

void circle(cairo_t* cr, double x, double y, double radius) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, radius, 0, 2 * kPi);
}

std::string formatHeight(double metres) {
  char text[64];
  snprintf(text, sizeof text, "%.0f m", metres);
  return text;
}

std::string formatSpeed(double kmh) {
  char text[64];
  snprintf(text, sizeof text, "%.1f km/h", kmh);
  return text;
}

double textWidth(cairo_t* cr, const std::string& text) {
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  return extents.width;
}

void drawGraphLabel(cairo_t* cr, const std::string& text, double x, double y, double width,
                    double height) {
  const double tw = textWidth(cr, text);
  x = std::clamp(x, 4.0, std::max(4.0, width - tw - 10));
  y = std::clamp(y, 13.0, std::max(13.0, height - 5));
  cairo_rectangle(cr, x - 3, y - 12, tw + 6, 16);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.88);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.12, 0.13, 0.14);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, text.c_str());
}

}  // namespace

void TrackRenderer::drawFlag(cairo_t* cr, cairo_surface_t* flag, double x, double y) {
  if (!flag || cairo_surface_status(flag) != CAIRO_STATUS_SUCCESS) return;
  const double w = cairo_image_surface_get_width(flag);
  const double h = cairo_image_surface_get_height(flag);
  cairo_set_source_surface(cr, flag, x - w / 2, y - h);
  cairo_paint(cr);
}

double TrackRenderer::speedAt(const Track& track, long index) {
  if (index <= 0) return 0;
  const WayPoint* p = track.getWayPoint(index - 1);
  const WayPoint* q = track.getWayPoint(index);
  const double dy = 111.32 * (q->getLatitude() - p->getLatitude());
  const double dx =
      (q->getLongitude() - p->getLongitude()) * 111.32 * std::cos(q->getLatitude() * kPi / 180);
  const double distance = std::sqrt(dx * dx + dy * dy);
  const double dt = static_cast<double>(q->getSecond() - p->getSecond());
  return distance / (std::max(1.0, dt) / 3600);
}

void TrackRenderer::projectPoints(const TrackScene& scene, const ViewProjection& view) {
  const Track& track = *scene.track;
  const long n = track.getWayPointCount();
  mX.resize(n);
  mY.resize(n);
  const double base = track.getWayPoint(0)->getElevation();
  for (long i = 0; i < n; ++i) {
    const WayPoint* p = track.getWayPoint(i);
    view.project(p->getLatitude(), p->getLongitude(), scene.showHeight ? p->getElevation() : base,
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

  if (!scene.track || scene.track->getWayPointCount() < 1) return;
  const Track& track = *scene.track;
  const long n = track.getWayPointCount();
  const double base = track.getWayPoint(0)->getElevation();
  projectPoints(scene, view);

  if (scene.drawMap) scene.drawMap(cr);

  if (scene.showHeight) {
    cairo_set_source_rgba(cr, 0.30, 0.34, 0.38, 0.42);
    cairo_set_line_width(cr, 1);
    int lines = 0;
    const double minStep = exact ? 0 : kMinStep;
    double lastTopX = NAN, lastTopY = NAN, lastFootX = NAN, lastFootY = NAN;
    for (long i = 0; i < n; ++i) {
      const WayPoint* p = track.getWayPoint(i);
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
      if (++lines % kStrokePiece == 0) cairo_stroke(cr);
    }
    cairo_stroke(cr);
  }

  // The track line, in pieces; points that hardly move the pen are left
  // out, the last one is always drawn.
  cairo_set_source_rgb(cr, 0.08, 0.38, 0.70);
  cairo_set_line_width(cr, 2.5);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  const double minStep = exact ? 1e-4 : kMinStep;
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
      cairo_stroke(cr);
      cairo_move_to(cr, lastX, lastY);
    }
  }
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
    const double minStep = exact ? 0 : kMinStep;
    double dotX = NAN, dotY = NAN;
    for (long i = 0; i < n; ++i) {
      // A dot on (nearly) the same place as the last one drawn is hidden
      // under it.
      if (std::fabs(mX[i] - dotX) < minStep && std::fabs(mY[i] - dotY) < minStep) continue;
      dotX = mX[i];
      dotY = mY[i];
      cairo_new_path(cr);
      circle(cr, mX[i], mY[i], 3.5);
      cairo_set_source_rgb(cr, 0.10, 0.32, 0.60);
      cairo_fill_preserve(cr);
      cairo_set_source_rgb(cr, 0.95, 0.98, 1.0);
      cairo_stroke(cr);
    }
  }

  if (scene.markA >= 0 && scene.markB >= 0 && std::min(scene.markA, scene.markB) < n) {
    // Markers past the track's end (kept from a longer track) are clamped.
    const long begin = std::min(scene.markA, scene.markB);
    const long end = std::min<long>(std::max(scene.markA, scene.markB), n - 1);
    cairo_set_source_rgb(cr, 0.82, 0.12, 0.10);
    cairo_set_line_width(cr, 4);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    const double minStep = exact ? 0 : kMinStep;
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
      if (std::fabs(mX[i] - dotX) < minStep && std::fabs(mY[i] - dotY) < minStep) continue;
      dotX = mX[i];
      dotY = mY[i];
      cairo_new_path(cr);
      circle(cr, mX[i], mY[i], 4);
      cairo_set_source_rgb(cr, 0.82, 0.12, 0.10);
      cairo_fill_preserve(cr);
      cairo_set_source_rgb(cr, 1.0, 0.92, 0.90);
      cairo_stroke(cr);
    }
  }

  if (scene.freeCursorMode) {
    double x, y;
    view.project(scene.freeCursorLatitude, scene.freeCursorLongitude, base, x, y);
    cairo_set_source_rgb(cr, 0.92, 0.32, 0.10);
    cairo_set_line_width(cr, 2.5);
    cairo_move_to(cr, x - 9, y);
    cairo_line_to(cr, x + 9, y);
    cairo_move_to(cr, x, y - 9);
    cairo_line_to(cr, x, y + 9);
    cairo_stroke(cr);
    circle(cr, x, y, 5);
    cairo_stroke(cr);
  } else if (scene.cursor >= 0 && scene.cursor < n) {
    cairo_set_source_rgb(cr, 1.0, 0.72, 0.05);
    cairo_set_line_width(cr, 3);
    cairo_new_path(cr);
    circle(cr, mX[scene.cursor], mY[scene.cursor], 7);
    cairo_stroke(cr);
  }

  if (markA) drawFlag(cr, scene.flagA, mX[scene.markA], mY[scene.markA]);
  if (markB) drawFlag(cr, scene.flagB, mX[scene.markB], mY[scene.markB]);
}

template <typename X, typename Y>
void TrackRenderer::graphPolyline(cairo_t* cr, long n, X gx, Y gy, bool startWithLine) const {
  auto point = [&](long i, bool first) {
    if (first && !startWithLine) {
      cairo_move_to(cr, gx(i), gy(i));
    } else {
      cairo_line_to(cr, gx(i), gy(i));
    }
  };
  if (exact) {
    for (long i = 0; i < n; ++i) point(i, i == 0);
    return;
  }
  // Per pixel column the line passes through its first point, its lowest
  // and highest (in the order they come) and its last: every point between
  // lies on what those draw.
  long i = 0;
  while (i < n) {
    const long column = static_cast<long>(std::floor(gx(i)));
    const long first = i;
    long low = i, high = i;
    double lowY = gy(i), highY = lowY;
    long last = i;
    for (++i; i < n && static_cast<long>(std::floor(gx(i))) == column; ++i) {
      const double y = gy(i);
      if (y < lowY) { lowY = y; low = i; }
      if (y > highY) { highY = y; high = i; }
      last = i;
    }
    long order[4] = {first, std::min(low, high), std::max(low, high), last};
    long previous = -1;
    for (long index : order) {
      if (index == previous) continue;
      point(index, index == 0);
      previous = index;
    }
  }
}

void TrackRenderer::drawStatisticsCanvas(cairo_t* cr, double width, double height,
                                         const Track& track, StatisticMode mode, int cursor) {
  const long n = track.getWayPointCount();
  if (n < 1) return;
  cairo_set_source_rgb(cr, 0.98, 0.98, 0.98);
  cairo_paint(cr);
  cairo_set_line_width(cr, 2);
  cairo_set_source_rgb(cr, 0.86, 0.88, 0.90);
  for (double y = 20; y < height; y += 25) {
    cairo_move_to(cr, 0, y);
    cairo_line_to(cr, width, y);
  }
  cairo_stroke(cr);

  const bool speedPrimary = mode == StatisticMode::Speed;
  const bool both = mode == StatisticMode::HeightAndSpeed;
  mPrimary.resize(n);
  for (long i = 0; i < n; ++i) {
    mPrimary[i] = speedPrimary ? speedAt(track, i) : track.getWayPoint(i)->getElevation();
  }
  const auto [minIt, maxIt] = std::minmax_element(mPrimary.begin(), mPrimary.end());
  const double minP = *minIt, maxP = *maxIt;
  const double spanP = std::max(1.0, maxP - minP);
  auto gx = [&](long i) { return 12 + (width - 24) * i / std::max(1L, n - 1); };
  auto gy = [&](double v, double min, double span) {
    return (height - 12) - (v - min) * (height - 24) / span;
  };

  cairo_move_to(cr, 12, height - 12);
  graphPolyline(cr, n, gx, [&](long i) { return gy(mPrimary[i], minP, spanP); }, true);
  cairo_set_source_rgb(cr, 0.12, 0.42, 0.68);
  cairo_set_line_width(cr, 2);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);  // no miter spikes where the curve turns back
  cairo_stroke(cr);

  double minS = 0, maxS = 0, spanS = 1;
  if (both) {
    mSecondary.resize(n);
    for (long i = 0; i < n; ++i) mSecondary[i] = speedAt(track, i);
    const auto [minSIt, maxSIt] = std::minmax_element(mSecondary.begin(), mSecondary.end());
    minS = *minSIt;
    maxS = *maxSIt;
    spanS = std::max(1.0, maxS - minS);
    graphPolyline(cr, n, gx, [&](long i) { return gy(mSecondary[i], minS, spanS); }, false);
    cairo_set_source_rgb(cr, 0.82, 0.30, 0.12);
    cairo_set_line_width(cr, 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);  // no miter spikes where the curve turns back
    cairo_stroke(cr);
  }

  cairo_save(cr);
  cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 11);
  auto format = [speedPrimary](double v) { return speedPrimary ? formatSpeed(v) : formatHeight(v); };
  mLabels.maximumText = std::string(_("Max: ")) + format(maxP);
  if (both) mLabels.maximumText += " / " + formatSpeed(maxS);
  mLabels.maximumX = 7;
  mLabels.maximumY = 14;
  mLabels.cursorText.clear();

  if (cursor >= 0 && cursor < n) {
    const double cx = gx(cursor);
    cairo_move_to(cr, cx, 0);
    cairo_line_to(cr, cx, height);
    cairo_set_source_rgb(cr, 0.90, 0.55, 0.05);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    const double cursorY = gy(mPrimary[cursor], minP, spanP);
    mLabels.cursorText = format(mPrimary[cursor]);
    if (both) mLabels.cursorText += " / " + formatSpeed(mSecondary[cursor]);
    const double tw = textWidth(cr, mLabels.cursorText);
    mLabels.cursorX = width > tw + cx + 14 ? cx + 7 : cx - tw - 7;
    mLabels.cursorY = cursorY - 6;
    // Keep the cursor label from covering the maximum.
    const double maximumRight = textWidth(cr, mLabels.maximumText) + 7 + 3;
    const double cursorLeft = std::clamp(mLabels.cursorX, 4.0, std::max(4.0, width - tw - 10)) - 3;
    const double cursorTop = std::clamp(mLabels.cursorY, 13.0, std::max(13.0, height - 5)) - 12;
    if (maximumRight > cursorLeft && cursorTop < 18) mLabels.cursorY = 32;
  }
  drawGraphLabel(cr, mLabels.maximumText, mLabels.maximumX, mLabels.maximumY, width, height);
  if (!mLabels.cursorText.empty()) {
    drawGraphLabel(cr, mLabels.cursorText, mLabels.cursorX, mLabels.cursorY, width, height);
  }
  cairo_restore(cr);
}
