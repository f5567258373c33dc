// The points at which the engine and its windows call a scripted demo
// runner. The runner plays scripted pointer and keyboard scenes into the
// program's windows; an application attaches one by storing it in
// GuiEngine::demoRunner (not owned). Without one, the engine skips every
// hook.
#pragma once

#include <SDL.h>

struct AppWindow;
struct GuiEvent;

class GuiDemoHooks {
 public:
  virtual ~GuiDemoHooks() = default;
  // True while a script is playing: the engine then renders every frame.
  virtual bool isRunning() const = 0;
  // Once per main-loop iteration.
  virtual void update(Uint32 now) = 0;
  // Asked for every real SDL event; false drops it.
  virtual bool acceptRealEvent(const SDL_Event& event) = 0;
  // Sees every command before the application does.
  virtual void observeCommand(const GuiEvent& event) = 0;
  // Draws over a window at the end of its render.
  virtual void drawOverlay(AppWindow* window, SDL_Renderer* renderer) = 0;
  // Closes the runner's fonts; called when the engine goes.
  virtual void releaseFonts() = 0;
};
