// Drawing a track: the track canvas (grid, map, height curtain, track line,
// direct line, flags, way point dots, marked section, cursor, marker flags)
// and the statistics canvas (height and speed profile with the cursor).
//
// The renderer keeps its scratch buffers between frames, so that drawing a
// frame allocates nothing once the buffers have grown to the track's size.
#pragma once

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

#include "ViewProjection.h"

class Track;

// What the track canvas shows besides the track itself.
struct TrackScene {
  const Track* track = nullptr;  // at least one way point
  int cursor = -1;
  int markA = -1;
  int markB = -1;
  bool freeCursorMode = false;
  double freeCursorLatitude = 0;
  double freeCursorLongitude = 0;
  bool showHeight = false;     // points at their own height, with the curtain
  bool showWaypoints = false;  // a dot on every point
  bool showDirect = false;     // a straight line from A to B
  // The flag images; each may be null.
  cairo_surface_t* flagStart = nullptr;
  cairo_surface_t* flagFinish = nullptr;
  cairo_surface_t* flagA = nullptr;
  cairo_surface_t* flagB = nullptr;
  // Draws the map (and its legend) under the track; may be empty.
  std::function<void(cairo_t*)> drawMap;
};

// The statistics graph's curves.
enum class StatisticMode { Height = 0, Speed = 1, HeightAndSpeed = 2, HeartRate = 3, Cadence = 4 };

class TrackRenderer {
 public:
  // Background and grid; then, when the scene has a track with points, the
  // rest. `view` must have been made for this track and canvas.
  void drawTrackCanvas(cairo_t* cr, double width, double height, const TrackScene& scene,
                       const ViewProjection& view);

  void drawStatisticsCanvas(cairo_t* cr, double width, double height, const Track& track,
                            StatisticMode mode, int cursor);

  // Paints a flag image so that the middle of its bottom edge stands on (x, y).
  static void drawFlag(cairo_t* cr, cairo_surface_t* flag, double x, double y);

  // The speed in km/h on the way to point i (0 for the first point).
  static double speedAt(const Track& track, long index);

  // Where the statistics canvas writes its labels.
  struct GraphLabels {
    std::string maximumText;
    double maximumX, maximumY;
    std::string cursorText;  // empty without a cursor
    double cursorX, cursorY;
  };
  const GraphLabels& lastGraphLabels() const { return mLabels; }

  // Level of detail. The track line leaves out points closer than
  // kMinStep pixels to the last one drawn, and the graph draws of each
  // pixel column only the points that shape it (first, lowest, highest,
  // last): a track of a million points draws as fast as one of a few
  // thousand and looks the same. `exact` draws every point (for comparing).
  static constexpr double kMinStep = 0.35;
  bool exact = false;

 private:
  // Appends the graph's polyline through (gx(i), value[i]) to the path,
  // reduced to the points that matter per pixel column unless exact.
  template <typename X, typename Y>
  void graphPolyline(cairo_t* cr, long n, X gx, Y gy, bool startWithLine) const;
  void projectPoints(const TrackScene& scene, const ViewProjection& view);

  std::vector<double> mX, mY;  // projected points of the current frame
  std::vector<double> mPrimary, mSecondary;
  GraphLabels mLabels;
};
