// The test tour: seven steps through loading, track switching, zoom, cursor,
// markers and a window resize, one step per pacing interval, each checked.
#include <SDL.h>

#include <stdexcept>
#include <string>

#include "Track.h"
#include "TrelvanoEngine.h"

namespace {

// A failed check ends the step with a std::runtime_error carrying the message, so the later steps
// of the switch are never reached.
void check(bool condition, const char* message) {
  if (!condition) throw std::runtime_error(message);
}

}  // namespace

void TrelvanoEngine::runTestStep(AppWindow* window) {
  // The counter advances before the step runs, so the log line below prints the 1-based number:
  // step 0 logs "step 1 passed". A step that throws has still been used up.
  const uint32_t step = mTestStep++;
  switch (step) {
    case 0: {
      const Track* track = currentTrack();
      check(mGpx && mGpx->getTrackCount() > 1 && track && track->getWayPointCount() > 2,
            "Test GPX tracks missing");
      check(!mMapWays.empty(), "Test OSM map missing");
      check(mFlagStart && mFlagFinish && mFlagA && mFlagB, "Flag assets missing");
      break;
    }
    case 1:
      selectTrack(1);
      check(mSelectedTrack == 1, "Track switch failed");
      break;
    case 2:
      zoomBy(1.25);
      check(mZoom > 1, "Zoom in failed");
      break;
    case 3:
      moveCursor(1);
      check(mCursor == 1, "Cursor movement failed");
      setMark(true);
      break;
    case 4:
      setCursor(lastWaypoint());
      setMark(false);
      // Step 3 set A at cursor 1. Here the cursor first moves to the last way point, so B must
      // land on lastWaypoint().
      check(mMarkA == 1 && mMarkB == lastWaypoint(), "Track marks failed");
      break;
    case 5:
      if (window && window->window) SDL_SetWindowSize(window->window, 1000, 700);
      break;
    case 6: {
      int w = 0, h = 0;
      if (window && window->window) SDL_GetWindowSize(window->window, &w, &h);
      // This is checked one step after the resize request, so the size can take effect in between.
      // Without a window, w and h stay 0 and the check fails.
      check(w == 1000 && h == 700, "Resize failed");
      zoomBy(0.8);
      resetView();
      selectTrack(0);
      break;
    }
    // The eighth call, past step 6, marks the tour passed and shuts down without the per-step log
    // line.
    default:
      mTestPassed = true;
      SDL_Log("Test mode: passed");
      shutdown();
      return;
  }
  SDL_Log("Test tour step %u passed", static_cast<unsigned>(mTestStep));
}
