// The cursor on the track (a way point, or a free position picked with the
// mouse), the analysis markers A and B, and the status line describing the
// cursor.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <locale>
#include <sstream>

#include "AppLocale.h"
#include "Geodesy.h"
#include "GuiCheckBox.h"
#include "GuiComboBox.h"
#include "Track.h"
#include "TrackStatistics.h"
#include "TrackSummary.h"
#include "TrelvanoEngine.h"
#include "WayPoint.h"

namespace {

// Returns the part after the last '/', or the whole string when there is none: "runs/alps.gpx"
// gives "alps.gpx". Only '/' is looked for, so a backslash-separated path comes back whole.
std::string fileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Null when no GPX is loaded or no track is selected (a negative index); otherwise whatever
// getTrack gives for that index.
Track* TrelvanoEngine::currentTrack() const {
  if (!mGpx || mSelectedTrack < 0) return nullptr;
  return mGpx->getTrack(mSelectedTrack);
}

// -1 without a track. A track with no points gives 0 rather than -1 because of the max with 0; 120
// points give 119.
int TrelvanoEngine::lastWaypoint() const {
  Track* track = currentTrack();
  if (!track) return -1;
  return static_cast<int>(std::max(0L, track->getWayPointCount() - 1));
}

// Does nothing without points. Picking a way point always leaves free-cursor mode. The clamp keeps
// any index in range: -3 becomes 0, and 500 on a 120-point track becomes 119. The direction is
// updated before centring, and the status line comes last so it describes the final state.
void TrelvanoEngine::setCursor(int index) {
  Track* track = currentTrack();
  if (!track || track->getWayPointCount() < 1) return;
  mFreeCursorMode = false;
  if (mCursorMode) mCursorMode->setSelectedIndex(0, false);
  mCursor = static_cast<int>(std::clamp<long>(index, 0, track->getWayPointCount() - 1));
  updateDirection();
  if (mCenterCursorEnabled || mFollowDirectionEnabled) centerOnCursor();
  updateCursorStatus();
}

// Relies on setCursor's clamp, so stepping past either end stops at the first or last point.
void TrelvanoEngine::moveCursor(int delta) { setCursor(mCursor + delta); }

// Marks are way-point indices, so there is nothing to store while the cursor is a free coordinate.
// A negative mCursor means there is no cursor yet.
void TrelvanoEngine::setMark(bool first) {
  if (mFreeCursorMode) {
    setStatus(_("Marks require the waypoint cursor"));
    return;
  }
  if (!currentTrack() || mCursor < 0) return;
  (first ? mMarkA : mMarkB) = mCursor;
  updateMarkInfo();
  updateCursorStatus();
}

// Enabling starts the free cursor on the current way point and resets rotation, angles,
// follow-direction and perspective, so the view is unrotated for setFreeCursorPosition's inverse.
// Without a valid cursor, enabling falls into the else branch and stays in way-point mode.
void TrelvanoEngine::setFreeCursorMode(bool enabled) {
  Track* track = currentTrack();
  if (enabled && track && mCursor >= 0 && mCursor < track->getWayPointCount()) {
    const WayPoint* point = track->getWayPoint(mCursor);
    mFreeCursorLatitude = point->getLatitude();
    mFreeCursorLongitude = point->getLongitude();
    mFreeCursorMode = true;
    mAngleX = mAngleY = mAngleZ = 0;
    mRotation = 0;
    mFollowDirectionEnabled = false;
    if (mFollowDirection) {
      mFollowDirection->pressed = false;
      mFollowDirection->invalidate();
    }
    if (mPerspective) mPerspective->setSelectedIndex(0, false);
    updateAngleInputs();
  } else {
    mFreeCursorMode = false;
    if (mCursorMode) mCursorMode->setSelectedIndex(0, false);
  }
  updateCursorStatus();
}

void TrelvanoEngine::setFreeCursorPosition(int windowX, int windowY) {
  Track* track = currentTrack();
  if (!track || track->getWayPointCount() < 1) return;
  // The inverse of the projection for the unrotated view.
  mProjectionTrack = nullptr;  // recompute the box from all way points
  const ViewParameters view = viewParameters(track);
  // The smaller of the two axis fits is used, so the whole box fits the canvas. For example, 700
  // px over 0.07° gives 10000 px/°, and 500 px over 0.1° gives 5000; 5000 is used, times mZoom.
  // The 1e-12 floor avoids dividing by zero when the box has no width or height, such as a single
  // point.
  const double scale =
      mZoom * std::min((view.width - ViewProjection::kCanvasMargin) /
                           std::max(1e-12, view.maxLongitude - view.minLongitude),
                       (view.height - ViewProjection::kCanvasMargin) /
                           std::max(1e-12, view.maxLatitude - view.minLatitude));
  // Offsets from the canvas centre after panning; the box centre maps to that spot.
  const double x = windowX - canvasLeft() - mPanX - view.width / 2;
  const double y = windowY - canvasTop() - mPanY - view.height / 2;
  mFreeCursorLongitude = x / scale + (view.minLongitude + view.maxLongitude) / 2;
  // Screen y grows downwards, so latitude is subtracted. At 5000 px/°, a click 50 px below the
  // centre lies 0.01° south.
  mFreeCursorLatitude = (view.minLatitude + view.maxLatitude) / 2 - y / scale;
  if (mCenterCursorEnabled) centerOnCursor();
  updateCursorStatus();
}

// Projects every point with the current view and picks the nearest in squared pixels, which keeps
// the order without a sqrt. The height used matches the drawing: the point's elevation when
// heights are shown, otherwise the track's base.
void TrelvanoEngine::selectNearestWaypoint(int windowX, int windowY) {
  Track* track = currentTrack();
  if (!track || track->getWayPointCount() < 1) return;
  const double localX = windowX - canvasLeft();
  const double localY = windowY - canvasTop();
  const ViewProjection view(viewParameters(track));
  const double base = geodesy::baseElevation(*track);
  // Large enough that the first point always replaces it.
  double best = 1e100;
  int bestIndex = 0;
  for (long i = 0; i < track->getWayPointCount(); ++i) {
    const WayPoint* p = track->getWayPoint(i);
    double x, y;
    view.project(p->getLatitude(), p->getLongitude(),
                 mShowHeightEnabled && p->hasElevation() ? p->getElevation() : base, x, y);
    const double d = (x - localX) * (x - localX) + (y - localY) * (y - localY);
    if (d < best) {  // strictly closer: the lowest index wins a tie
      best = d;
      bestIndex = static_cast<int>(i);
    }
  }
  setCursor(bestIndex);
}

void TrelvanoEngine::updateCursorStatus() {
  Track* track = currentTrack();
  if (!track || mCursor < 0) return;
  std::ostringstream text;
  text << fileNameOf(mPath) << "  |  ";
  if (mFreeCursorMode) {
    // Always with decimal points: a German decimal comma would run into
    // the comma between the two numbers.
    std::ostringstream position;
    position.imbue(std::locale::classic());
    position << std::fixed << std::setprecision(6) << mFreeCursorLatitude << ", "
             << mFreeCursorLongitude;
    text << _("free cursor") << "  |  " << position.str();
    setStatus(text.str());
    return;
  }
  const long n = track->getWayPointCount();
  // A cursor left beyond a shorter track keeps the previous status text.
  if (mCursor >= n) return;
  const WayPoint* cursorPoint = track->getWayPoint(mCursor);
  // Shown one-based, so index 0 reads "point 1/120".
  text << _("point") << " " << mCursor + 1 << "/" << n << "  |  ";
  if (cursorPoint->hasElevation()) {
    text << cursorPoint->getElevation() << " m";
  } else {
    text << "- m";  // the point has no height
  }
  if (mMarkA >= 0 || mMarkB >= 0) {
    text << "  |  A: " << (mMarkA >= 0 ? std::to_string(mMarkA + 1) : "-")
         << "  B: " << (mMarkB >= 0 ? std::to_string(mMarkB + 1) : "-");
  }
  // Marks are checked against n because they may refer to a longer track. Ordering them lets B lie
  // before A.
  if (mMarkA >= 0 && mMarkB >= 0 && mMarkA < n && mMarkB < n) {
    const int begin = std::min(mMarkA, mMarkB), end = std::max(mMarkA, mMarkB);
    // The section's figures as the panel's A-B rows have them; analysed
    // once per section, not at every step of the cursor.
    if (!mSectionSummary || mSectionTrack != track || mSectionPoints != n ||
        mSectionBegin != begin || mSectionEnd != end) {
      // Cached by track, point count and both ends; a change to any of them analyses the section
      // again.
      mSectionSummary = summarizeTrack(*track, begin, end);
      mSectionTrack = track;
      mSectionPoints = n;
      mSectionBegin = begin;
      mSectionEnd = end;
    }
    const TrackSummary& section = *mSectionSummary;
    text << "  |  A-B: " << std::lround(section.distanceMetres) << " m";
    // A missing duration, or one that rounds to 0, leaves the seconds out.
    const long seconds = section.durationSeconds ? std::lround(*section.durationSeconds) : 0;
    if (seconds > 0) text << ", " << seconds << " s";
  }
  setStatus(text.str());
}

// Both methods pass straight to the global functions of the same name.
double TrelvanoEngine::pointDistance(WayPoint* a, WayPoint* b) { return ::pointDistance(a, b); }

double TrelvanoEngine::trackDistance(const Track* track, int begin, int end) {
  return ::trackDistance(track, begin, end);
}
