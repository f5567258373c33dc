// Drawing a track: the track canvas (grid, map, height curtain, track line,
// direct line, flags, way point dots, marked section, cursor, marker flags)
// and the statistics canvas (height and speed profile with the cursor).
//
// A frame costs what changed, not what the track holds:
// - the track's own drawing (height curtain, line, direct line, dots and
//   the marked section) is kept in an image three canvases wide and high
//   and only moved while the view is panned; the flags and the cursor are
//   drawn on top of it every frame, exactly where they belong;
// - when the image has to be made anew (zoom, turn, other options or
//   markers) the line is drawn from the coarsest copy of the track whose
//   error stays under a quarter pixel, and the runs of points outside the
//   image are passed over (TrackLevels);
// - the graph takes each pixel column's first, lowest, highest and last
//   point from a prepared pyramid (GraphPyramid, TrackGraphSeries).
// What is prepared for a track is kept until another track is drawn (or
// forgetTrack).
#pragma once

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

#include "CanvasMapping.h"
#include "TrackGraphSeries.h"
#include "TrackLevels.h"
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
  TrackRenderer() = default;
  ~TrackRenderer();
  TrackRenderer(const TrackRenderer&) = delete;
  TrackRenderer& operator=(const TrackRenderer&) = delete;

  // Background and grid; then, when the scene has a track with points, the
  // rest. `view` must have been made for this track and canvas.
  void drawTrackCanvas(cairo_t* cr, double width, double height, const TrackScene& scene,
                       const ViewProjection& view);

  void drawStatisticsCanvas(cairo_t* cr, double width, double height, const Track& track,
                            StatisticMode mode, int cursor);

  // Paints a flag image so that the middle of its bottom edge stands on (x, y).
  static void drawFlag(cairo_t* cr, cairo_surface_t* flag, double x, double y);

  // The speed in km/h on the way to point i (0 for the first point; NaN
  // when the step has no time at either end or no time passes).
  static double speedAt(const Track& track, long index);

  // Where the statistics canvas writes its labels.
  struct GraphLabels {
    std::string maximumText;
    double maximumX, maximumY;
    std::string cursorText;  // empty without a cursor
    double cursorX, cursorY;
  };
  const GraphLabels& lastGraphLabels() const { return mLabels; }

  // Level of detail. The curtain and the dots leave out what lies within
  // kMinStep pixels of the last one drawn, the line is drawn from the
  // level whose error is at most kLineError pixels. `exact` draws every
  // point straight onto the canvas, without the kept image (for comparing).
  static constexpr double kMinStep = 0.35;
  static constexpr double kLineError = 0.25;
  bool exact = false;

  // Forgets all that was prepared for the track drawn last (its points
  // changed in place).
  void forgetTrack();

  // What the last drawTrackCanvas did, for tests and benchmarks.
  enum class TrackFrame {
    Direct,      // drawn straight onto the canvas (the view changes)
    ImageMade,   // the view stayed: the kept image was made and shown
    ImageMoved,  // the kept image was shown, moved by the pan
  };
  struct FrameFacts {
    TrackFrame kind = TrackFrame::Direct;
    long linePoints = 0;  // points of the level the line was drawn from (0: not drawn)
  };
  const FrameFacts& lastFrame() const { return mFacts; }

  // The height a point is drawn at: its own with `heights` when it has
  // one, else the base height.
  static double drawnElevation(const Track& track, long index, bool heights, double base);

 private:
  // Appends the graph's polyline through (gx(i), value(i)) to the path,
  // reduced to the points that matter per pixel column unless exact.
  template <typename X, typename Y>
  void graphPolyline(cairo_t* cr, const GraphPyramid& series, X gx, Y gy,
                     bool startWithLine) const;
  void projectPoints(const TrackScene& scene, const ViewProjection& view);
  void drawExactTrack(cairo_t* cr, const TrackScene& scene, const ViewProjection& view);
  void drawKeptTrack(cairo_t* cr, double width, double height, const TrackScene& scene,
                     const ViewProjection& view);

  // The kept image of the track's own drawing.
  struct Area {
    double left, top, right, bottom;
  };
  const TrackLevels& levelsFor(const Track& track, bool heights);
  void drawLayer(cairo_t* cr, const TrackScene& scene, const ViewProjection& view,
                 const CanvasMapping& mapping, const Area& area);
  void drawOnTop(cairo_t* cr, const TrackScene& scene, const ViewProjection& view);
  struct LayerKey;
  bool makeLayer(const TrackScene& scene, const ViewProjection& view,
                 const CanvasMapping& mapping, const LayerKey& key);
  void drawGraphCurves(cairo_t* cr, double width, double height, const Track& track,
                       StatisticMode mode);
  void appendLine(cairo_t* cr, const TrackLevels& levels, const TrackLevels::Level& level,
                  long from, long to, const CanvasMapping& mapping, const Area& area,
                  double margin, bool& penDown, double& lastX, double& lastY,
                  long& segments) const;

  // Which track something was prepared for.
  struct TrackKey {
    const Track* track = nullptr;
    long count = 0;
    const void* first = nullptr;
    const void* last = nullptr;
    bool operator==(const TrackKey& other) const {
      return track == other.track && count == other.count && first == other.first &&
             last == other.last;
    }
  };
  static TrackKey keyOf(const Track& track);

  std::vector<double> mX, mY;  // projected points of the current frame (exact drawing)
  GraphLabels mLabels;
  FrameFacts mFacts;
  TrackGraphSeries mSeries;
  TrackLevels mLevels[2];  // flat, with heights
  TrackKey mLevelsKey[2];

  // What the track's own drawing depends on, besides the view.
  struct LayerKey {
    TrackKey track;
    bool heights = false, waypoints = false, direct = false;
    int markA = -1, markB = -1;
    int width = 0, height = 0;
    bool operator==(const LayerKey& o) const {
      return track == o.track && heights == o.heights && waypoints == o.waypoints &&
             direct == o.direct && markA == o.markA && markB == o.markB && width == o.width &&
             height == o.height;
    }
  };
  cairo_surface_t* mLayer = nullptr;  // 3W x 3H
  bool mLayerValid = false;
  LayerKey mLayerKey;
  CanvasMapping mLayerMapping;
  // The frame before: while the view keeps changing, the track is drawn
  // straight onto the canvas; once a frame shows the same view (moved at
  // most), the image is made.
  bool mLastValid = false;
  LayerKey mLastKey;
  CanvasMapping mLastMapping;

  // The graph's background, grid and curves, kept while the track, the
  // mode and the size stay; the cursor and the labels go on top.
  cairo_surface_t* mGraph = nullptr;
  bool mGraphValid = false;
  TrackKey mGraphTrack;
  StatisticMode mGraphMode = StatisticMode::Height;
  int mGraphWidth = 0, mGraphHeight = 0;
};
