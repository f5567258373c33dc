// GuiEngine: the event source, event routing and the paced main loop.
#include <chrono>
#include <thread>

#include "GuiDemoHooks.h"
#include "GuiDialog.h"
#include "GuiEngine.h"

namespace {
// The window an event names itself, if it is of a kind that names one.
bool ownWindowId(const SDL_Event& event, Uint32& id) {
  switch (event.type) {
    case SDL_WINDOWEVENT: id = event.window.windowID; return true;
    case SDL_MOUSEMOTION: id = event.motion.windowID; return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: id = event.button.windowID; return true;
    case SDL_MOUSEWHEEL: id = event.wheel.windowID; return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP: id = event.key.windowID; return true;
    case SDL_TEXTEDITING: id = event.edit.windowID; return true;
    case SDL_TEXTEDITING_EXT: id = event.editExt.windowID; return true;
    case SDL_TEXTINPUT: id = event.text.windowID; return true;
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
    case SDL_DROPBEGIN:
    case SDL_DROPCOMPLETE: id = event.drop.windowID; return true;
    default: return false;
  }
}
}  // namespace

void GuiEngine::requestFrame() {
  sFrameRequested = true;
  sFrameRequestedNext = true;
}

void GuiEngine::finishFrame() {
  sFrameRequested = sFrameRequestedNext;
  sFrameRequestedNext = false;
}

bool GuiEngine::frameNeeded() const {
  if (!frameOnDemand) return true;
  if (demoRunner && demoRunner->isRunning()) return true;
  return sFrameRequested;
}

bool GuiEngine::pollEvent(SDL_Event& event) {
  if (!injectedEvents.empty()) {
    event = injectedEvents.front();
    injectedEvents.pop_front();
    return true;
  }
  for (;;) {
    if (!SDL_PollEvent(&event)) return false;
    if (!demoRunner || demoRunner->acceptRealEvent(event)) break;
  }
  if (event.type == SDL_MOUSEMOTION) {
    // Only motion directly behind this one is merged: a press or release in
    // between keeps its place, so a drag starts where the button went down.
    SDL_Event next;
    while (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
           next.type == SDL_MOUSEMOTION && next.motion.windowID == event.motion.windowID) {
      SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_MOUSEMOTION, SDL_MOUSEMOTION);
      event = next;
    }
  }
  return true;
}

void GuiEngine::handleCloseRequest(Uint32 id) {
  const auto found = windows.find(id);
  AppWindow* app = found == windows.end() ? nullptr : found->second;
  auto* dialog = app ? dynamic_cast<GuiDialog*>(app->main_window) : nullptr;
  if (!dialog || app == MainAppWindow) {
    quitRequested = true;
    return;
  }
  // A dialog's close button means Cancel, not "quit the program".
  if (modalWindow == dialog) dialog->onCancel();
  if (modalWindow != dialog) requestDestroy(id);
}

void GuiEngine::routeEvent(SDL_Event& event) {
  requestFrame();
  if (event.type == SDL_WINDOWEVENT) {
    const Uint32 id = event.window.windowID;
    switch (event.window.event) {
      case SDL_WINDOWEVENT_CLOSE:
        handleCloseRequest(id);
        event.window.event = SDL_WINDOWEVENT_NONE;
        break;
      case SDL_WINDOWEVENT_SIZE_CHANGED: {
        const auto found = windows.find(id);
        if (found != windows.end()) {
          AppWindow* app = found->second;
          resizeAppWindow(app, event.window.data1, event.window.data2);
          if (app->main_window) {
            app->main_window->resize(app->renderer, event.window.data1, event.window.data2);
          }
        }
        break;
      }
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        activeWindowId = id;
        break;
      default:
        break;
    }
  }
  if (event.type == SDL_MOUSEBUTTONDOWN && windows.count(event.button.windowID)) {
    activeWindowId = event.button.windowID;
  }
  if (activeWindowId == 0) {
    if (SDL_Window* focusWindow = SDL_GetKeyboardFocus()) activeWindowId = SDL_GetWindowID(focusWindow);
  }
  Uint32 target = 0;
  const bool named = ownWindowId(event, target);
  if (!named) target = activeWindowId;

  if (!handleFullscreenKey(event)) {
    const auto found = windows.find(target);
    if (found != windows.end()) {
      GuiEvent guiEvent;
      guiEvent.type = GE_RawSDL;
      guiEvent.window_id = named ? target : 0;
      guiEvent.raw = &event;
      onEvent(found->second, guiEvent);
    } else if (event.type == SDL_QUIT) {
      quitRequested = true;
    }
  }
  processDestroyRequests();
}

void GuiEngine::deliverQuitNotifications() {
  mPassIds.clear();
  for (AppWindow* app : GuiGlobalWindowList) mPassIds.push_back(app->id);
  for (Uint32 id : mPassIds) {
    const auto found = windows.find(id);
    if (found == windows.end()) continue;
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    GuiEvent guiEvent;
    guiEvent.raw = &close;
    onEvent(found->second, guiEvent);
  }
  quitNow = true;
}

void GuiEngine::framePass() {
  // Windows created by a hook during the pass get their first frame in the
  // next iteration; windows destroyed meanwhile are skipped.
  mPassIds.clear();
  for (AppWindow* app : GuiGlobalWindowList) mPassIds.push_back(app->id);
  for (Uint32 id : mPassIds) {
    auto found = windows.find(id);
    if (found == windows.end()) continue;
    AppWindow* app = found->second;
    int w = 0, h = 0;
    if (app->window) SDL_GetWindowSize(app->window, &w, &h);
    if (w > 0 && h > 0 && (w != app->w || h != app->h)) {
      resizeAppWindow(app, w, h);
      if (app->main_window) app->main_window->resize(app->renderer, w, h);
    }
    onFrame(app);
    found = windows.find(id);
    if (found != windows.end() && found->second->renderer) GuiRotateRetireBins(found->second->renderer);
  }
}

void GuiEngine::run() {
  // Let SDL take in what the window system has said so far (the first
  // expose and size events) without dropping any of it.
  SDL_PumpEvents();
  const int fps = targetFps > 0 ? targetFps : 60;
  const auto frameLength = std::chrono::nanoseconds(1000000000LL / fps);
  applyStartWindowSize();
  while (!quitNow) {
    const auto frameStart = std::chrono::steady_clock::now();
    SDL_Event event;
    if (pollEvent(event)) routeEvent(event);
    if (demoRunner) {
      if (demoRunner->isRunning()) requestFrame();
      demoRunner->update(SDL_GetTicks());
    }
    if (quitRequested) deliverQuitNotifications();
    framePass();
    finishFrame();
    // Sleeping to an exact deadline keeps the loop at or below targetFps.
    std::this_thread::sleep_until(frameStart + frameLength);
  }
  GuiDestroyAllRetiredTextures();
  SDL_StopTextInput();
}
