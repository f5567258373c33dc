// The view: the projection of positions onto the canvas, zoom, pan, the
// three rotation angles and the perspective presets.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "AppLocale.h"
#include "Geodesy.h"
#include "GuiComboBox.h"
#include "GuiTextCtrl.h"
#include "NavigationLogic.h"
#include "Track.h"
#include "TrelvanoEngine.h"
#include "WayPoint.h"

// The box is cached by track pointer and point count, so repeated projections of the same track
// skip geodesy::viewBox.
void TrelvanoEngine::updateProjectionBox(Track* track) const {
  const long n = track->getWayPointCount();
  if (mProjectionTrack == track && mProjectionPointCount == n) return;
  mProjectionTrack = track;
  mProjectionPointCount = n;
  // A track without points has the box of nothing, all 0.
  const geodesy::ViewBox box = geodesy::viewBox(*track);
  mProjectionMinLat = box.minLatitude;
  mProjectionMaxLat = box.maxLatitude;
  mProjectionMinLon = box.minLongitude;
  mProjectionMaxLon = box.maxLongitude;
}

// The box is refreshed first, so the bounds in the parameters always belong to the track passed
// in.
ViewParameters TrelvanoEngine::viewParameters(Track* track) const {
  updateProjectionBox(track);
  ViewParameters view;
  view.width = canvasWidth();
  view.height = canvasHeight();
  view.zoom = mZoom;
  view.panX = mPanX;
  view.panY = mPanY;
  view.rotation = mRotation;
  view.angleX = mAngleX;
  view.angleY = mAngleY;
  view.angleZ = mAngleZ;
  view.minLatitude = mProjectionMinLat;
  view.maxLatitude = mProjectionMaxLat;
  view.minLongitude = mProjectionMinLon;
  view.maxLongitude = mProjectionMaxLon;
  view.baseElevation = geodesy::baseElevation(*track);
  return view;
}

void TrelvanoEngine::project(Track* track, double latitude, double longitude, double elevation,
                             double& x, double& y, bool includePan) const {
  // Each call builds a fresh ViewProjection from the current state, so a change to zoom, pan or
  // angles takes effect on the next point projected.
  ViewProjection(viewParameters(track)).project(latitude, longitude, elevation, x, y, includePan);
}

void TrelvanoEngine::project(Track* track, WayPoint* point, double& x, double& y,
                             bool includePan) const {
  // A null point or an empty track projects to (0, 0) instead of reading the all-zero box.
  if (!point || track->getWayPointCount() < 1) {
    x = y = 0;
    return;
  }
  // With heights hidden, or for a point without elevation, the point sits at the track's base
  // elevation, the same height as the free cursor in centerOnCursor.
  const double elevation = mShowHeightEnabled && point->hasElevation()
                               ? point->getElevation()
                               : geodesy::baseElevation(*track);
  project(track, point->getLatitude(), point->getLongitude(), elevation, x, y, includePan);
}

namespace {
std::string zoomStatus(double zoom) {
  // The percentage is rounded to the nearest whole number: zoom 1.25 shows "Zoom: 125%", and 0.05
  // shows "Zoom: 5%".
  return std::string(_("Zoom: ")) + std::to_string(std::lround(zoom * 100)) + "%";
}
}  // namespace

void TrelvanoEngine::zoomBy(double factor) {
  // The zoom is clamped to 0.05..50. The pan is left alone, unlike zoomAt.
  mZoom = std::clamp(mZoom * factor, kMinZoom, kMaxZoom);
  setStatus(zoomStatus(mZoom));
}

void TrelvanoEngine::zoomAt(double factor, double canvasX, double canvasY) {
  const double old = mZoom;
  const double zoom = std::clamp(old * factor, kMinZoom, kMaxZoom);
  // The factor applied after clamping, so that the point under the mouse
  // stays put also at the zoom limits.
  const double applied = zoom / old;
  const double centreX = canvasWidth() / 2, centreY = canvasHeight() / 2;
  if (applied != 1) {  // at a limit the view stays exactly as it is
    // This keeps the point under the mouse fixed. Its offset from the centre, minus the pan,
    // scales by the applied factor. Example: canvas 520 wide (centre 260), mouse at 360, pan 0,
    // factor 2 gives panX = 100 - 100 * 2 = -100.
    mPanX = (canvasX - centreX) - ((canvasX - centreX) - mPanX) * applied;
    mPanY = (canvasY - centreY) - ((canvasY - centreY) - mPanY) * applied;
  }
  mZoom = zoom;
  setStatus(zoomStatus(mZoom));
}

void TrelvanoEngine::centerOnCursor() {
  Track* track = currentTrack();
  // This needs a track with points and a set cursor. In free cursor mode the free position is
  // projected at base elevation; otherwise the cursor's way point is used, clamped to the last
  // index.
  if (!track || track->getWayPointCount() < 1 || mCursor < 0) return;
  double x, y;
  if (mFreeCursorMode) {
    project(track, mFreeCursorLatitude, mFreeCursorLongitude, geodesy::baseElevation(*track), x,
            y, false);
  } else {
    WayPoint* point = track->getWayPoint(std::min<long>(mCursor, track->getWayPointCount() - 1));
    project(track, point, x, y, false);
  }
  // The position was projected without pan, so the pan that brings it to the canvas centre is the
  // centre minus that position.
  mPanX = canvasWidth() / 2 - x;
  mPanY = canvasHeight() / 2 - y;
}

void TrelvanoEngine::selectPerspective(int index) {
  if (mPerspective) mPerspective->setSelectedIndex(index, false);
}

void TrelvanoEngine::resetView() {
  mZoom = 1.0;
  mPanX = mPanY = mRotation = 0;
  mAngleX = mAngleY = mAngleZ = 0;
  selectPerspective(0);
  updateAngleInputs();
  setCursor(0);
}

void TrelvanoEngine::updateDirection() {
  Track* track = currentTrack();
  const long n = track ? track->getWayPointCount() : 0;
  // Without follow direction, or with fewer than two points, the view is north up.
  if (!mFollowDirectionEnabled || n < 2) {
    mRotation = 0;
    return;
  }
  // At a standstill the view keeps the heading of the last real step.
  const long a = NavigationLogic::headingStep(*track, mCursor);
  if (a < 0) return;  // the track never moves: the view stays as it is
  const WayPoint* first = track->getWayPoint(a);
  const WayPoint* second = track->getWayPoint(a + 1);
  const double dx = second->getLongitude() - first->getLongitude();
  const double dy = -(second->getLatitude() - first->getLatitude());
  // The step's direction is turned to point up. A step due east (dx > 0, dy = 0) gives atan2 = 0
  // and rotation -π/2; a step due north (dy < 0) gives -π/2 - (-π/2) = 0.
  mRotation = -kPi / 2 - std::atan2(dy, dx);
}

void TrelvanoEngine::rotateAngle(int& angle, int delta) {
  if (mFreeCursorMode) setCursor(mCursor);
  angle = NavigationLogic::normalizeAngle(angle + delta);
  // A hand-made rotation shows as the "Custom" entry (index 5). It is selected without a command,
  // so no preset is re-applied.
  selectPerspective(kPerspectiveCustom);
  updateAngleInputs();
  if (mCenterCursorEnabled) centerOnCursor();
}

void TrelvanoEngine::applyPerspective(int perspective) {
  if (mFreeCursorMode) setCursor(mCursor);
  mAngleX = 0;
  mAngleY = 0;
  // These are the Z angles of entries 0..4, "Reset" and the four sides: entry 1 gives 180°, entry
  // 4 gives 270°.
  static const int kAngleZ[] = {0, 180, 90, 0, 270};
  if (perspective < 0 || perspective > 4) return;  // "Custom" keeps the angles set by hand
  mAngleZ = kAngleZ[perspective];
  updateAngleInputs();
  if (mCenterCursorEnabled) centerOnCursor();
  setStatus(std::string(_("Perspective: ")) + (mPerspective ? mPerspective->getSelectedLabel() : ""));
}

bool TrelvanoEngine::angleInputFocused() const {
  // Returns true while any of the three angle fields has keyboard focus; a field that does not
  // exist counts as unfocused.
  for (const GuiTextCtrl* input : {mAngleXInput, mAngleYInput, mAngleZInput}) {
    if (input && input->focused) return true;
  }
  return false;
}

void TrelvanoEngine::updateAngleInputs() {
  if (mAngleXInput) mAngleXInput->setText(std::to_string(mAngleX));
  if (mAngleYInput) mAngleYInput->setText(std::to_string(mAngleY));
  if (mAngleZInput) mAngleZInput->setText(std::to_string(mAngleZ));
}

void TrelvanoEngine::applyAngleInputs() {
  if (mFreeCursorMode) setCursor(mCursor);
  try {
    // Each angle is stored as soon as it is read: a bad text further on
    // leaves the ones before it applied.
    if (mAngleXInput) mAngleX = NavigationLogic::parseAngle(mAngleXInput->text);
    if (mAngleYInput) mAngleY = NavigationLogic::parseAngle(mAngleYInput->text);
    if (mAngleZInput) mAngleZ = NavigationLogic::parseAngle(mAngleZInput->text);
  } catch (const std::exception&) {
    // On a bad text, all three fields are rewritten from the stored angles, so they show what was
    // actually applied.
    updateAngleInputs();
    setStatus(_("Invalid angle; enter a whole number and press Enter"));
    return;
  }
  selectPerspective(kPerspectiveCustom);
  updateAngleInputs();
  if (mCenterCursorEnabled) centerOnCursor();
  setStatus(std::string(_("Angles applied: X ")) + std::to_string(mAngleX) + "\xC2\xB0, Y " +
            std::to_string(mAngleY) + "\xC2\xB0, Z " + std::to_string(mAngleZ) + "\xC2\xB0");
}
