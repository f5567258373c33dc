// The statistics graph: the profile of one or two value series along the
// track, with the cursor line and the value labels.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "AppText.h"
#include "GraphValues.h"
#include "SummaryInfoRows.h"
#include "Track.h"
#include "TrackDrawingParts.h"
#include "TrackRenderer.h"
#include "TrackStatistics.h"

namespace {

// A value that is not a number (a point without a height, a step without
// a speed) reads "-".
std::string formatHeight(double metres) {
  if (!std::isfinite(metres)) return "-";
  return formatDecimal(metres, 0, " m");
}

std::string formatSpeed(double kmh) {
  if (!std::isfinite(kmh)) return "-";
  return formatDecimal(kmh, 1, " km/h");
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

// The series a mode plots first (and scales the cursor's label by).
GraphValue primaryValue(StatisticMode mode) {
  switch (mode) {
    case StatisticMode::Speed: return GraphValue::Speed;
    case StatisticMode::HeartRate: return GraphValue::HeartRate;
    case StatisticMode::Cadence: return GraphValue::Cadence;
    case StatisticMode::Height:
    case StatisticMode::HeightAndSpeed: break;
  }
  return GraphValue::Height;
}

// Whether a speed series has any speed: the first point's 0 is no
// measured speed.
bool hasSpeed(const GraphPyramid& speed) {
  return speed.size() > 1 && speed.extremes(1, speed.size() - 1).first >= 0;
}

// The figure of the track's summary that the mode's first curve reaches up to.
SummaryFigure maximumFigure(StatisticMode mode) {
  switch (mode) {
    case StatisticMode::Speed: return SummaryFigure::MaxSpeed;
    case StatisticMode::HeartRate: return SummaryFigure::MaxHeartRate;
    case StatisticMode::Cadence: return SummaryFigure::MaxCadence;
    case StatisticMode::Height:
    case StatisticMode::HeightAndSpeed: break;
  }
  return SummaryFigure::MaxHeight;
}

// A value of the mode's first curve as its labels write it.
std::string formatPrimary(double value, StatisticMode mode) {
  switch (mode) {
    case StatisticMode::Speed: return formatSpeed(value);
    case StatisticMode::Height:
    case StatisticMode::HeightAndSpeed: return formatHeight(value);
    case StatisticMode::HeartRate:
    case StatisticMode::Cadence: break;
  }
  return std::isfinite(value) ? formatGraphValue(value, mode) : std::string("-");
}

}  // namespace

template <typename X, typename Y>
void TrackRenderer::graphPolyline(cairo_t* cr, const GraphPyramid& series, X gx, Y gy,
                                  bool startWithLine) const {
  const long n = series.size();
  bool penDown = startWithLine;
  auto point = [&](long i) {
    if (penDown) {
      cairo_line_to(cr, gx(i), gy(i));
    } else {
      cairo_move_to(cr, gx(i), gy(i));
      penDown = true;
    }
  };
  // Points without a value are passed over; the curve goes on from the
  // last one with a value.
  const bool columns = gx(n - 1) > gx(0);
  if (exact || !columns) {
    for (long i = 0; i < n; ++i) {
      if (std::isfinite(series.value(i))) point(i);
    }
    return;
  }
  // Per pixel column the line passes through its first point, its lowest
  // and highest (in the order they come) and its last: every point between
  // lies on what those draw. The pyramid finds them without visiting the
  // points, and the columns' ends come from the inverse of gx.
  const double first = gx(0), perPoint = (gx(n - 1) - first) / static_cast<double>(n - 1);
  long i = 0;
  while (i < n) {
    const double column = std::floor(gx(i));
    long last = static_cast<long>((column + 1 - first) / perPoint);
    last = std::clamp(last, i, n - 1);
    while (last + 1 < n && std::floor(gx(last + 1)) <= column) ++last;
    while (last > i && std::floor(gx(last)) > column) --last;
    const GraphPyramid::Extremes e = series.extremes(i, last);
    if (e.first >= 0) {
      const long order[4] = {e.first, std::min(e.lowest, e.highest),
                             std::max(e.lowest, e.highest), e.last};
      long previous = -1;
      for (long index : order) {
        if (index == previous) continue;
        point(index);
        previous = index;
      }
    }
    i = last + 1;
  }
}

// Background, grid and the curves of the mode.
void TrackRenderer::drawGraphCurves(cairo_t* cr, double width, double height, const Track& track,
                                    StatisticMode mode) {
  const long n = track.getWayPointCount();
  cairo_set_source_rgb(cr, 0.98, 0.98, 0.98);
  cairo_paint(cr);
  cairo_set_line_width(cr, 2);
  cairo_set_source_rgb(cr, 0.86, 0.88, 0.90);
  for (double y = 20; y < height; y += 25) {
    cairo_move_to(cr, 0, y);
    cairo_line_to(cr, width, y);
  }
  cairo_stroke(cr);

  const GraphPyramid& primary = mSeries.series(track, primaryValue(mode));
  const double minP = primary.minimum(), spanP = std::max(1.0, primary.maximum() - minP);
  auto gx = [&](long i) { return 12 + (width - 24) * i / std::max(1L, n - 1); };
  auto gy = [&](double v, double min, double span) {
    return (height - 12) - (v - min) * (height - 24) / span;
  };
  cairo_move_to(cr, 12, height - 12);
  graphPolyline(cr, primary, gx, [&](long i) { return gy(primary.value(i), minP, spanP); }, true);
  cairo_set_source_rgb(cr, 0.12, 0.42, 0.68);
  cairo_set_line_width(cr, 2);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);  // no miter spikes where the curve turns back
  cairo_stroke(cr);

  if (mode == StatisticMode::HeightAndSpeed) {
    const GraphPyramid& speed = mSeries.series(track, GraphValue::Speed);
    const double minS = speed.minimum(), spanS = std::max(1.0, speed.maximum() - minS);
    graphPolyline(cr, speed, gx, [&](long i) { return gy(speed.value(i), minS, spanS); }, false);
    cairo_set_source_rgb(cr, 0.82, 0.30, 0.12);
    cairo_set_line_width(cr, 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);  // no miter spikes where the curve turns back
    cairo_stroke(cr);
  }
}

void TrackRenderer::drawStatisticsCanvas(cairo_t* cr, double width, double height,
                                         const Track& track, StatisticMode mode, int cursor) {
  const long n = track.getWayPointCount();
  if (n < 1) return;
  // The curves are drawn once for the track, the mode and the size; the
  // cursor moves over them.
  const int w = static_cast<int>(std::ceil(width)), h = static_cast<int>(std::ceil(height));
  const TrackKey key = keyOf(track);
  bool kept = false;
  if (!exact && w > 0 && h > 0) {
    if (mGraphValid && key == mGraphTrack && mode == mGraphMode && w == mGraphWidth &&
        h == mGraphHeight) {
      kept = true;
    } else {
      if (mGraph && (w != mGraphWidth || h != mGraphHeight)) {
        cairo_surface_destroy(mGraph);
        mGraph = nullptr;
      }
      if (!mGraph) mGraph = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
      mGraphValid = false;
      if (cairo_surface_status(mGraph) == CAIRO_STATUS_SUCCESS) {
        cairo_t* graph = cairo_create(mGraph);
        drawGraphCurves(graph, width, height, track, mode);
        cairo_destroy(graph);
        cairo_surface_flush(mGraph);
        mGraphValid = kept = true;
        mGraphTrack = key;
        mGraphMode = mode;
        mGraphWidth = w;
        mGraphHeight = h;
      }
    }
  }
  if (kept) {
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, mGraph, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
  } else {
    drawGraphCurves(cr, width, height, track, mode);
  }

  const bool speedPrimary = mode == StatisticMode::Speed;
  const bool both = mode == StatisticMode::HeightAndSpeed;
  const GraphPyramid& primary =
      mSeries.series(track, primaryValue(mode));
  const GraphPyramid* secondary = both ? &mSeries.series(track, GraphValue::Speed) : nullptr;
  const double minP = primary.minimum();
  const double spanP = std::max(1.0, primary.maximum() - minP);
  const bool anySpeed = secondary && hasSpeed(*secondary);
  // The maxima are the figures the statistics panel shows: the top speed
  // leaves out what a GPS glitch makes of a single step.
  const TrackSummary& summary = mSeries.summary(track);
  const SummaryRow maximum = summaryRow(summary, maximumFigure(mode));
  const SummaryRow maximumSpeed = summaryRow(summary, SummaryFigure::MaxSpeed);
  auto gx = [&](long i) { return 12 + (width - 24) * i / std::max(1L, n - 1); };
  auto gy = [&](double v, double min, double span) {
    return (height - 12) - (v - min) * (height - 24) / span;
  };

  cairo_save(cr);
  cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 11);
  auto format = [mode](double v) { return formatPrimary(v, mode); };
  mLabels.maximumX = 7;
  mLabels.maximumY = 14;
  mLabels.cursorText.clear();
  if (speedPrimary && !hasSpeed(primary) && !maximum.value) {
    // A track without times has no speeds: say so instead of a curve.
    mLabels.maximumText = _("No time data: the speed is unknown");
    drawGraphLabel(cr, mLabels.maximumText, mLabels.maximumX, mLabels.maximumY, width, height);
    cairo_restore(cr);
    return;
  }
  const std::string noTime = _("no time data");
  mLabels.maximumText = std::string(_("Max: ")) + rowValueText(maximum);
  if (both) {
    mLabels.maximumText += " / " + (maximumSpeed.value ? rowValueText(maximumSpeed) : noTime);
  }

  if (cursor >= 0 && cursor < n) {
    const double cx = gx(cursor);
    cairo_move_to(cr, cx, 0);
    cairo_line_to(cr, cx, height);
    cairo_set_source_rgb(cr, 0.90, 0.55, 0.05);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // A point without a value has its label at the bottom line.
    const double value = primary.value(cursor);
    const double cursorY = std::isfinite(value) ? gy(value, minP, spanP) : height - 12;
    mLabels.cursorText = format(value);
    if (both) {
      mLabels.cursorText += " / " + (anySpeed ? formatSpeed(secondary->value(cursor)) : noTime);
    }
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
