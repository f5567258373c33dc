// Drawing the two cairo panels once per frame: the track canvas (grid, map,
// height curtain, track, flags, markers, cursor) and the statistics graph.
#include "GuiCairoPanel.h"
#include "Track.h"
#include "TrelvanoEngine.h"
#include "WayPoint.h"

// Takes a snapshot of everything either canvas depends on, including panel surface and size so a
// recreated or resized panel redraws. Returns true only when the snapshot equals the last one.
// Otherwise it stores the snapshot and returns false, so a second call without changes reports up
// to date.
bool TrelvanoEngine::drawingUpToDate() {
  DrawnState now;
  now.track = currentTrack();
  now.points = now.track ? now.track->getWayPointCount() : 0;
  now.cursor = mCursor;
  now.markA = mMarkA;
  now.markB = mMarkB;
  now.freeCursorMode = mFreeCursorMode;
  now.freeLatitude = mFreeCursorLatitude;
  now.freeLongitude = mFreeCursorLongitude;
  now.showHeight = mShowHeightEnabled;
  now.showWaypoints = mShowWaypointsEnabled;
  now.showDirect = mShowDirectEnabled;
  now.showMap = mShowMapEnabled;
  now.mapRevision = mMapRevision;
  now.mapWays = mMapWays.size();
  now.zoom = mZoom;
  now.panX = mPanX;
  now.panY = mPanY;
  now.rotation = mRotation;
  now.angleX = mAngleX;
  now.angleY = mAngleY;
  now.angleZ = mAngleZ;
  now.statisticMode = mStatisticMode;
  if (mCanvas) {
    now.canvasSurface = mCanvas->surface;
    now.canvasW = mCanvas->w;
    now.canvasH = mCanvas->h;
  }
  if (mStatCanvas) {
    now.graphSurface = mStatCanvas->surface;
    now.graphW = mStatCanvas->w;
    now.graphH = mStatCanvas->h;
  }
  now.flags[0] = mFlagStart;
  now.flags[1] = mFlagFinish;
  now.flags[2] = mFlagA;
  now.flags[3] = mFlagB;
  // mDrawnValid stays false until the first snapshot, which forces the first frame to be drawn.
  if (mDrawnValid && mDrawn == now) return true;
  mDrawn = now;
  mDrawnValid = true;
  return false;
}

void TrelvanoEngine::drawTrack() {
  const bool upToDate = drawingUpToDate();
  // Map tiles the canvas waited for change the canvas alone.
  const bool tilesArrived = mMapTilesArrived;
  // Cleared on each call, so one arrival of tiles causes one redraw.
  mMapTilesArrived = false;
  if (upToDate && !tilesArrived) return;
  if (mCanvas && mCanvas->cr) {
    drawTrackCanvas(mCanvas->cr, mCanvas->w, mCanvas->h);
    mCanvas->contentChanged();
  }
  // Tiles alone change only the track canvas; the graph stays as it is.
  if (upToDate) return;
  Track* track = currentTrack();
  if (mStatCanvas && mStatCanvas->cr) {
    if (track && track->getWayPointCount() > 0) {
      drawStatisticsCanvas(mStatCanvas->cr, mStatCanvas->w, mStatCanvas->h);
    } else {
      // No graph without points; the previous track's must not stay.
      cairo_set_source_rgb(mStatCanvas->cr, 1, 1, 1);
      cairo_paint(mStatCanvas->cr);
    }
    mStatCanvas->contentChanged();
  }
}

void TrelvanoEngine::drawTrackCanvas(cairo_t* cr, int width, int height) {
  Track* track = currentTrack();
  TrackScene scene;
  // With no points the scene keeps its defaults, and the renderer receives an empty scene over a
  // view that has only the canvas size.
  const bool drawable = track && track->getWayPointCount() > 0;
  if (drawable) {
    scene.track = track;
    scene.cursor = mCursor;
    scene.markA = mMarkA;
    scene.markB = mMarkB;
    scene.freeCursorMode = mFreeCursorMode;
    scene.freeCursorLatitude = mFreeCursorLatitude;
    scene.freeCursorLongitude = mFreeCursorLongitude;
    scene.showHeight = mShowHeightEnabled;
    scene.showWaypoints = mShowWaypointsEnabled;
    scene.showDirect = mShowDirectEnabled;
    scene.flagStart = mFlagStart;
    scene.flagFinish = mFlagFinish;
    scene.flagA = mFlagA;
    scene.flagB = mFlagB;
    // The map is handed over as a callback and is set only when it is switched on and has ways.
    if (mShowMapEnabled && !mMapWays.empty()) {
      scene.drawMap = [this, track](cairo_t* context) {
        drawCachedMap(context, track);
        drawMapLegend(context);
      };
    }
  }
  ViewParameters view;
  view.width = width;
  view.height = height;
  if (drawable) {
    view = viewParameters(track);
    // The canvas size is set again after viewParameters, so the panel's real size wins.
    view.width = width;
    view.height = height;
  }
  mRenderer.drawTrackCanvas(cr, width, height, scene, ViewProjection(view));
}

void TrelvanoEngine::drawStatisticsCanvas(cairo_t* cr, int width, int height) {
  Track* track = currentTrack();
  if (!track || track->getWayPointCount() < 1) return;
  // mStatisticMode is stored as an int taken from the combo box's selected id, and is cast to the
  // enum here.
  mRenderer.drawStatisticsCanvas(cr, width, height, *track,
                                 static_cast<StatisticMode>(mStatisticMode), mCursor);
}
