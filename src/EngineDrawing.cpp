// Drawing the two cairo panels once per frame: the track canvas (grid, map,
// height curtain, track, flags, markers, cursor) and the statistics graph.
#include "GuiCairoPanel.h"
#include "Track.h"
#include "TrelvanoEngine.h"
#include "WayPoint.h"

// Each panel is marked changed after drawing, because both panels upload only when their content
// has changed.
void TrelvanoEngine::drawTrack() {
  if (mCanvas && mCanvas->cr) {
    drawTrackCanvas(mCanvas->cr, mCanvas->w, mCanvas->h);
    mCanvas->contentChanged();
  }
  Track* track = currentTrack();
  // The statistics panel is left untouched when there is no track or the track has no waypoints.
  if (mStatCanvas && mStatCanvas->cr && track && track->getWayPointCount() > 0) {
    drawStatisticsCanvas(mStatCanvas->cr, mStatCanvas->w, mStatCanvas->h);
    mStatCanvas->contentChanged();
  }
}

void TrelvanoEngine::drawTrackCanvas(cairo_t* cr, int width, int height) {
  Track* track = currentTrack();
  TrackScene scene;
  // Without waypoints the scene stays default, so the renderer gets an empty scene and a view that
  // carries only the size.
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
    if (mShowMapEnabled && !mMapWays.empty()) {
      // The lambda captures this and the current track; the renderer calls it during this draw to
      // paint the map and its legend.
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
    // viewParameters replaces the whole struct, so the canvas size has to be set again afterwards.
    view = viewParameters(track);
    view.width = width;
    view.height = height;
  }
  mRenderer.drawTrackCanvas(cr, width, height, scene, ViewProjection(view));
}

void TrelvanoEngine::drawStatisticsCanvas(cairo_t* cr, int width, int height) {
  Track* track = currentTrack();
  if (!track || track->getWayPointCount() < 1) return;
  mRenderer.drawStatisticsCanvas(cr, width, height, *track,
                                 static_cast<StatisticMode>(mStatisticMode), mCursor);
}
