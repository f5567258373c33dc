// One frame of a window: the test tour's pace, the main window's layout and
// drawing, then the widgets.
#include "GuiWindow.h"
#include "TrelvanoEngine.h"

void TrelvanoEngine::onFrame(AppWindow* window) {
  if (!window || !window->main_window || !window->renderer) return;
  // The layout and the canvases belong to the main window; a dialog's frame
  // only renders the dialog (the canvases' textures live on the main
  // window's renderer).
  if (window == mWindow) {
    pollMapDownload();
    const Uint32 now = SDL_GetTicks();
    if (mTestmode && static_cast<double>(static_cast<Uint32>(now - mTestChecked)) >=
                         400.0 / mTestSpeed) {
      mTestChecked = now;
      runTestStep(window);
    }
    layout(window);
    drawTrack();
  }
  window->main_window->update(SDL_GetTicks());
  window->main_window->render(window->renderer);
  SDL_RenderPresent(window->renderer);
  // Time left after the frame finishes the map's cached image.
  if (window == mWindow) completeMapCache();
}
