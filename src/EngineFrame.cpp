// The engine's hooks into the main loop: raw events go on to the window's
// widgets; every frame draws the track view, then the widgets.
#include "GuiWindow.h"
#include "TrelvanoEngine.h"

void TrelvanoEngine::onEvent(AppWindow* window, GuiEvent& event) {
  if (event.raw && window && window->main_window) window->main_window->handleEvent(event);
}

void TrelvanoEngine::onFrame(AppWindow* window) {
  if (!window || !window->main_window || !window->renderer) return;
  if (window == mWindow) drawTrack();
  window->main_window->update(SDL_GetTicks());
  window->main_window->render(window->renderer);
  SDL_RenderPresent(window->renderer);
}
