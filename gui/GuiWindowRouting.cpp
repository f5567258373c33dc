// GuiWindow: event routing, commands and mouse capture.
//
// With a popup active, keys, text and the wheel go to it; motion tracks the
// popup under the pointer (and lets an open menu bar switch menus); a press
// outside every popup closes them all. Without popups, a press focuses and
// captures the child under the pointer, motion goes to the captured child
// during a drag and to the hovered child otherwise, and keys go to the
// focused child.
#include <algorithm>

#include "AppWindow.h"
#include "GuiDemoHooks.h"
#include "GuiEngine.h"
#include "GuiRoles.h"
#include "GuiWindow.h"

namespace {
bool pointerPosition(const SDL_Event& raw, int& px, int& py) {
  switch (raw.type) {
    case SDL_MOUSEMOTION:
      px = raw.motion.x;
      py = raw.motion.y;
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      px = raw.button.x;
      py = raw.button.y;
      return true;
    case SDL_MOUSEWHEEL:
      px = raw.wheel.mouseX;
      py = raw.wheel.mouseY;
      return true;
    default:
      return false;
  }
}
}  // namespace

void GuiWindow::deliver(GuiObject* target, GuiEvent& event) {
  if (!target) return;
  event.mEventObject = target;
  event.mId = target->id;
  target->handleEvent(event);
}

void GuiWindow::translate(const GuiObject* target, GuiEvent& event) const {
  int px = 0, py = 0;
  if (target && event.raw && pointerPosition(*event.raw, px, py)) {
    event.x = px - target->x;
    event.y = py - target->y;
  }
}

void GuiWindow::handleEvent(GuiEvent& event) {
  if (event.raw) {
    const SDL_Event& raw = *event.raw;
    switch (raw.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
      case SDL_TEXTEDITING:
      case SDL_TEXTINPUT:
        // Alt with a menu-bar mnemonic opens that menu whatever has the
        // focus; an open menu handles Alt keys itself.
        if (raw.type == SDL_KEYDOWN && !activePopup) {
          IMenuBar* bar = findMenuBar();
          if (bar && bar->openByMnemonic(raw.key.keysym.sym, raw.key.keysym.mod)) break;
        }
        deliver(activePopup ? activePopup : focus, event);
        break;
      case SDL_MOUSEWHEEL:
        if (activePopup) {
          deliver(activePopup, event);
        } else {
          routeWheel(event, raw.wheel);
        }
        break;
      case SDL_MOUSEMOTION:
        routeMotion(event, raw.motion);
        break;
      case SDL_MOUSEBUTTONDOWN:
        routeButtonDown(event, raw.button);
        break;
      case SDL_MOUSEBUTTONUP:
        if (activePopup) {
          // The popup gets the release even when another object holds the
          // capture, which stays as it is.
          translate(activePopup, event);
          deliver(activePopup, event);
        } else {
          routeButtonUp(event);
        }
        break;
      case SDL_WINDOWEVENT:
        routeWindowEvent(event, raw.window);
        break;
      default:
        deliver(focus, event);
        break;
    }
  }
  processDestroyQueue();
}

void GuiWindow::routeMotion(GuiEvent& event, const SDL_MouseMotionEvent& motion) {
  lastMouseX = motion.x;
  lastMouseY = motion.y;
  bool toPopup = activePopup != nullptr;
  if (!popups.empty()) {
    GuiObject* under = topmostPopupAt(motion.x, motion.y);
    if (under && under != activePopup) activePopup = popupOwner = under;
    toPopup = activePopup != nullptr;
  }
  if (toPopup) {
    if (IMenuBar* bar = findMenuBar()) {
      const int open = bar->openMenuIndex();
      if (open >= 0) {
        const int index = bar->hitTopIndex(motion.x, motion.y);
        if (index >= 0 && index != open) {
          bar->openTopMenuIndex(index);
          return;
        }
      }
    }
    activePopup->handleEvent(event);
    return;
  }
  if (capture) {
    // A drag stays with the pressed object; hover does not change meanwhile.
    translate(capture, event);
    deliver(capture, event);
    return;
  }
  HitInfo hit;
  if (!hitTestLocal(motion.x, motion.y, hit)) {
    if (hover) {
      GuiObject* old = hover;
      hover = nullptr;
      old->onMouseLeave();
      old->invalidate();
    }
    return;
  }
  hoverOver(hit.child, hit.localX, hit.localY);
  translate(hit.child, event);
  deliver(hit.child, event);
}

void GuiWindow::hoverOver(GuiObject* child, int localX, int localY) {
  if (child == hover) return;
  if (hover) {
    hover->onMouseLeave();
    hover->invalidate();
  }
  hover = child;
  child->onMouseEnter(localX, localY);
  child->invalidate();
}

void GuiWindow::routeButtonDown(GuiEvent& event, const SDL_MouseButtonEvent& button) {
  tooltipVisible = false;
  tooltipSince = SDL_GetTicks();
  if (!popups.empty() && !pointInAnyPopup(button.x, button.y)) {
    closeAllPopups(true);
    processDestroyQueue();
  }
  if (activePopup) {
    translate(activePopup, event);
    deliver(activePopup, event);
    return;
  }
  HitInfo hit;
  if (!hitTestLocal(button.x, button.y, hit)) return;
  setFocus(hit.child);
  capture = hit.child;
  translate(hit.child, event);
  deliver(hit.child, event);
}

void GuiWindow::routeButtonUp(GuiEvent& event) {
  if (capture) {
    GuiObject* target = capture;
    translate(target, event);
    deliver(target, event);
    capture = nullptr;
  } else if (focus) {
    translate(focus, event);
    deliver(focus, event);
  }
}

void GuiWindow::routeWindowEvent(GuiEvent& event, const SDL_WindowEvent& windowEvent) {
  if (windowEvent.event == SDL_WINDOWEVENT_FOCUS_LOST) closeAllPopups(true);
  if (windowEvent.event == SDL_WINDOWEVENT_FOCUS_LOST ||
      windowEvent.event == SDL_WINDOWEVENT_LEAVE) {
    // The pointer is no longer over anything of this window: nothing stays
    // hovered and no tooltip stays up or comes up later.
    if (hover) {
      GuiObject* old = hover;
      hover = nullptr;
      old->onMouseLeave();
      old->invalidate();
    }
    if (tooltipVisible) GuiEngine::requestFrame();
    tooltipVisible = false;
    tooltipObject = nullptr;
    tooltipSince = SDL_GetTicks();
  }
  for (size_t i = 0; i < children.size(); ++i) {
    if (children[i]) children[i]->handleEvent(event);
  }
}

void GuiWindow::routeWheel(GuiEvent& event, const SDL_MouseWheelEvent& wheel) {
  HitInfo hit;
  GuiObject* target = nullptr;
  if (hitTestLocal(wheel.mouseX, wheel.mouseY, hit)) {
    target = hit.child->wheelTargetAt(wheel.mouseX, wheel.mouseY);
  }
  deliver(target ? target : focus, event);
}

void GuiWindow::dispatchCommand(int cmd_id, int source_id, long param, GuiObject* source) {
  // While a modal dialog is open, only the dialog's own commands count.
  if (engine && engine->modalWindow && engine->modalWindow != this) return;
  GuiEvent event;
  event.type = GE_Command;
  event.window_id = appWindow ? appWindow->id : 0;
  event.cmd.cmd_id = cmd_id;
  event.cmd.source_id = source_id;
  event.cmd.param = param;
  event.cmd.source = source ? source : this;
  if (!engine) return;
  if (engine->demoRunner) engine->demoRunner->observeCommand(event);
  engine->onEvent(appWindow, event);
}

void GuiWindow::cancelMouseCapture() {
  if (!capture) return;
  GuiObject* former = capture;
  capture = nullptr;
  // The held object sees its button go up outside of everything.
  SDL_Event release{};
  release.type = SDL_MOUSEBUTTONUP;
  release.button.windowID = appWindow ? appWindow->id : 0;
  release.button.button = SDL_BUTTON_LEFT;
  release.button.state = SDL_RELEASED;
  release.button.x = -1;
  release.button.y = -1;
  GuiEvent event;
  event.raw = &release;
  former->handleEvent(event);
}
