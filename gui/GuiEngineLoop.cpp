// GuiEngine: the event source, event routing and the paced main loop.
#include <algorithm>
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
  return sFrameRequested || timeToTimer(SDL_GetTicks()) == 0;
}

void GuiEngine::requestFrameAt(Uint32 tick) {
  // Tick differences are taken as signed, so that the counter's wrap after
  // 49 days does not matter.
  if (!sTimerArmed || static_cast<Sint32>(tick - sTimerTick) < 0) sTimerTick = tick;
  sTimerArmed = true;
}

int GuiEngine::timeToTimer(Uint32 now) {
  if (!sTimerArmed) return -1;
  const Sint32 left = static_cast<Sint32>(sTimerTick - now);
  return left > 0 ? left : 0;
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
  } else if (event.type == SDL_MOUSEWHEEL) {
    // A wheel spun faster than frames are drawn: the turns queued directly
    // behind this one become one turn by their sum, at the pointer's last
    // place, so that a zoom is drawn once and not once per notch.
    SDL_Event next;
    while (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
           next.type == SDL_MOUSEWHEEL && next.wheel.windowID == event.wheel.windowID &&
           next.wheel.which == event.wheel.which &&
           next.wheel.direction == event.wheel.direction) {
      SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_MOUSEWHEEL, SDL_MOUSEWHEEL);
      next.wheel.x += event.wheel.x;
      next.wheel.y += event.wheel.y;
      next.wheel.preciseX += event.wheel.preciseX;
      next.wheel.preciseY += event.wheel.preciseY;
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
  // The frame's widgets arm again the timers they still need.
  sTimerArmed = false;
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

void GuiEngine::waitForWork() {
  // Woken by any event, also one pushed by another thread; the wait is cut
  // short now and then all the same, which costs nothing and keeps a
  // missed wake-up from freezing the window.
  constexpr int kLongestWait = 500;
  const int timer = timeToTimer(SDL_GetTicks());
  const int wait = timer < 0 ? kLongestWait : std::min(timer, kLongestWait);
  if (wait > 0) SDL_WaitEventTimeout(nullptr, wait);
}

void GuiEngine::run() {
  // Let SDL take in what the window system has said so far (the first
  // expose and size events) without dropping any of it.
  SDL_PumpEvents();
  const int fps = targetFps > 0 ? targetFps : 60;
  const auto frameLength = std::chrono::nanoseconds(1000000000LL / fps);
  applyStartWindowSize();
  requestFrame();
  while (!quitNow) {
    const auto frameStart = std::chrono::steady_clock::now();
    SDL_Event event;
    const bool routed = pollEvent(event);
    if (routed) routeEvent(event);
    if (demoRunner) {
      if (demoRunner->isRunning()) requestFrame();
      demoRunner->update(SDL_GetTicks());
    }
    if (quitRequested) deliverQuitNotifications();
    if (frameNeeded()) {
      framePass();
      finishFrame();
      // Sleeping to an exact deadline keeps the loop at or below targetFps.
      std::this_thread::sleep_until(frameStart + frameLength);
    } else if (!routed && injectedEvents.empty() && !quitNow) {
      waitForWork();
    }
  }
  GuiDestroyAllRetiredTextures();
  SDL_StopTextInput();
}
