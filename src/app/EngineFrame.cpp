// One frame of a window: the test tour's pace, the main window's layout and
// drawing, then the widgets.
#include <chrono>
#include <cmath>

#include "GuiWindow.h"
#include "MapTileWorkers.h"
#include "TrelvanoEngine.h"

void TrelvanoEngine::onFrame(AppWindow* window) {
  if (!window || !window->main_window || !window->renderer) return;
  // The layout and the canvases belong to the main window; a dialog's frame
  // only renders the dialog (the canvases' textures live on the main
  // window's renderer).
  if (window == mWindow) {
    pollMapDownload();
    const Uint32 now = SDL_GetTicks();
    const double pace = 400.0 / mTestSpeed;
    if (mTestmode && static_cast<double>(static_cast<Uint32>(now - mTestChecked)) >= pace) {
      mTestChecked = now;
      runTestStep(window);
    }
    // The loop sleeps between frames: the tour's next step wakes it.
    if (mTestmode) GuiEngine::requestFrameAt(mTestChecked + static_cast<Uint32>(std::ceil(pace)));
    layout(window);
    drawTrack();
  }
  window->main_window->update(SDL_GetTicks());
  window->main_window->render(window->renderer);
  SDL_RenderPresent(window->renderer);
  if (window == mWindow && !mFirstFramePresented) {
    // The wall clock, so that a script that started the program can tell
    // how long the start took (scripts/measure-startup).
    mFirstFramePresented = true;
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    SDL_Log("First frame presented (clock %lld ms)",
            static_cast<long long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count()));
  }
  // Time left after the frame finishes the map's cached image.
  if (window == mWindow) advanceMapCache();
}

void TrelvanoEngine::run() {
  frameOnDemand = true;
  startMapWorkers(MapTileWorkers::suitableCount());
  GuiEngine::run();
  mMapCacheTiles.stop();
}
