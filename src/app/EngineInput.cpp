// Input of the main window: commands of its controls, the keyboard table,
// wheel zoom, clicks on the track view and the graph, right-button panning.
// Whatever the view does not use goes on to the window's widgets.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "GuiCairoPanel.h"
#include "GuiComboBox.h"
#include "GuiWindow.h"
#include "Track.h"
#include "TrelvanoEngine.h"

namespace {

bool inside(const GuiObject* object, int px, int py) {
  return object && px >= object->x && px < object->x + object->w && py >= object->y &&
         py < object->y + object->h;
}

bool mouseInside(const GuiObject* object) {
  int px = 0, py = 0;
  SDL_GetMouseState(&px, &py);
  return inside(object, px, py);
}

}  // namespace

bool TrelvanoEngine::mouseOverCanvas() const { return mouseInside(mCanvas); }

bool TrelvanoEngine::mouseOverStatistics() const { return mouseInside(mStatCanvas); }

void TrelvanoEngine::onEvent(AppWindow* window, GuiEvent& event) {
  if (!window) return;
  GuiWindow* root = window->main_window;
  if (event.type == GE_Command && event.cmd.cmd_id == GUI_CMD_MODAL_CLOSED) {
    handleDialogClosed(window, event);
    return;
  }
  // The toolkit's modal rules: an open dialog gets its own commands, and
  // every other window only draws (typing, clicks and the wheel there do
  // nothing). A pan in progress ends all the same when its button comes up.
  if (applyModalRules(window, event)) {
    if (event.raw && event.raw->type == SDL_MOUSEBUTTONUP &&
        event.raw->button.button == SDL_BUTTON_RIGHT) {
      mDragging = false;
    }
    return;
  }
  if (event.type == GE_Command) {
    if (window == mWindow) handleCommand(event);
    return;
  }
  const SDL_Event* raw = event.raw;
  if (!raw) return;
  // A quit request of the system (SIGTERM, logout) ends the program like
  // the window's close button; the widgets have no use for it.
  if (raw->type == SDL_QUIT) {
    shutdown();
    return;
  }
  if (raw->type == SDL_DROPFILE || raw->type == SDL_DROPTEXT) {
    handleDrop(window, *raw);
    return;
  }
  // The view's keys and mouse rules belong to the main window: what is
  // typed or clicked in a dialog stays in the dialog.
  if (window == mWindow && handleViewInput(*raw, event)) return;
  if (root) root->handleEvent(event);
}

void TrelvanoEngine::handleCommand(const GuiEvent& event) {
  const int source = event.cmd.source_id;
  if (event.cmd.cmd_id == GUI_CMD_COMBOBOX_CHANGED) {
    switch (source) {
      case ID_TRACK_CHOICE:
        if (mTrackChoice) selectTrack(mTrackChoice->getSelectedIndex());
        break;
      case ID_STAT_CHOICE:
        if (mStatChoice) mStatisticMode = mStatChoice->getSelectedId();
        break;
      case ID_PERSPECTIVE:
        if (mPerspective) applyPerspective(mPerspective->getSelectedIndex());
        break;
      case ID_CURSOR_MODE:
        if (mCursorMode) setFreeCursorMode(mCursorMode->getSelectedIndex() == 1);
        break;
      default:
        break;
    }
    return;
  }
  if (event.cmd.cmd_id == GUI_CMD_MENU) {
    handleMenuCommand(source);
    return;
  }
  if (event.cmd.cmd_id != GUI_CMD_BUTTON) return;
  switch (source) {
    case ID_OPEN: openFileDialog(); break;
    case ID_PREVIOUS_TRACK: selectTrack(mSelectedTrack - 1); break;
    case ID_NEXT_TRACK: selectTrack(mSelectedTrack + 1); break;
    case ID_ZOOM_IN: zoomBy(1.25); break;
    case ID_ZOOM_OUT: zoomBy(0.8); break;
    case ID_RESET_VIEW: resetView(); break;
    case ID_CURSOR_PREVIOUS: moveCursor(-1); break;
    case ID_CURSOR_NEXT: moveCursor(1); break;
    case ID_CURSOR_HOME: setCursor(0); break;
    case ID_CURSOR_END: setCursor(lastWaypoint()); break;
    case ID_CENTER_VIEW: centerOnCursor(); break;
    case ID_SET_MARK_A: setMark(true); break;
    case ID_SET_MARK_B: setMark(false); break;
    case ID_ROTATE_X_LEFT: rotateAngle(mAngleX, -5); break;
    case ID_ROTATE_X_RIGHT: rotateAngle(mAngleX, 5); break;
    case ID_ROTATE_Y_LEFT: rotateAngle(mAngleY, -5); break;
    case ID_ROTATE_Y_RIGHT: rotateAngle(mAngleY, 5); break;
    case ID_ROTATE_Z_LEFT: rotateAngle(mAngleZ, -5); break;
    case ID_ROTATE_Z_RIGHT: rotateAngle(mAngleZ, 5); break;
    case ID_OPEN_MAP: openMapDialog(); break;
    case ID_MAXIMIZE_WINDOW: toggleMaximized(); break;
    default: break;
  }
}

bool TrelvanoEngine::handleKey(const SDL_KeyboardEvent& key) {
  const SDL_Keycode code = key.keysym.sym;
  const Uint16 mod = key.keysym.mod;
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  const bool plain = (mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) == 0;
  const int step = ctrl ? 10 : 1;
  if (code == SDLK_o && ctrl) {
    openFileDialog();
  } else if (code == SDLK_s && ctrl) {
    openSaveSectionDialog();
  } else if (code == SDLK_e && ctrl) {
    openSaveViewDialog();
  } else if (code == SDLK_PLUS || code == SDLK_KP_PLUS || code == SDLK_EQUALS) {
    // On keyboards where "+" is Shift with the "=" key, SDL reports that
    // key: it zooms in as well.
    zoomBy(1.25);
  } else if (code == SDLK_MINUS || code == SDLK_KP_MINUS) {
    zoomBy(0.8);
  } else if (code == SDLK_PAGEUP) {
    moveCursor(step);
  } else if (code == SDLK_PAGEDOWN) {
    moveCursor(-step);
  } else if (code == SDLK_HOME) {
    setCursor(0);
  } else if (code == SDLK_END) {
    setCursor(lastWaypoint());
  } else if (code == SDLK_ESCAPE) {
    // While a map downloads, Escape stops it (the status line says so).
    if (!cancelMapDownload()) resetView();
  } else if (code == SDLK_F11) {
    toggleMaximized();
  } else if (code == SDLK_a && plain) {
    setMark(true);
  } else if (code == SDLK_b && plain) {
    setMark(false);
  } else if (code == SDLK_w && plain) {
    toggleOption(mShowWaypoints, mShowWaypointsEnabled);
  } else if (code == SDLK_h && plain) {
    toggleOption(mShowHeight, mShowHeightEnabled);
  } else if (code == SDLK_d && plain) {
    toggleOption(mShowDirect, mShowDirectEnabled);
  } else if (code == SDLK_m && plain) {
    toggleOption(mShowMap, mShowMapEnabled);
  } else if (code == SDLK_c && plain) {
    toggleOption(mCenterCursor, mCenterCursorEnabled);
  } else if (code == SDLK_f && plain) {
    toggleOption(mFollowDirection, mFollowDirectionEnabled);
  } else if (code == SDLK_LEFT) {
    mPanX -= 50;
  } else if (code == SDLK_RIGHT) {
    mPanX += 50;
  } else if (code == SDLK_UP) {
    mPanY -= 50;
  } else if (code == SDLK_DOWN) {
    mPanY += 50;
  } else {
    return false;
  }
  return true;
}

bool TrelvanoEngine::handleViewInput(const SDL_Event& raw, GuiEvent& event) {
  GuiWindow* root = mWindow ? mWindow->main_window : nullptr;
  // An open drop-down or menu lies above the canvas and the graph: what
  // happens over it is its own.
  const auto overPopup = [root](int px, int py) { return root && root->pointInAnyPopup(px, py); };
  switch (raw.type) {
    case SDL_KEYDOWN: {
      // An open popup takes every key; then a focused control the keys it
      // acts on. The view's key table gets what they leave.
      if (root && (root->activePopup || !root->popups.empty())) return false;
      if (angleInputFocused()) {
        const SDL_Keycode code = raw.key.keysym.sym;
        if (code == SDLK_RETURN || code == SDLK_KP_ENTER) {
          applyAngleInputs();
        } else if (root) {
          root->handleEvent(event);
        }
        return true;
      }
      if (root && root->focus && root->focus->usesKey(raw.key.keysym)) return false;
      return handleKey(raw.key);
    }
    case SDL_MOUSEWHEEL: {
      // The pointer's place when the wheel turned (SDL records it with
      // the event).
      const int px = raw.wheel.mouseX;
      const int py = raw.wheel.mouseY;
      if (!inside(mCanvas, px, py) || overPopup(px, py)) return false;
      // One notch zooms by 1.5 (away from the user) or 2/3 (towards the
      // user, and a purely sideways turn); turns that queued up arrive
      // folded into one event and zoom once by all their notches.
      const int notches = raw.wheel.y != 0 ? raw.wheel.y : (raw.wheel.x != 0 ? -1 : 0);
      if (notches == 0) return true;
      const double factor = std::pow(notches > 0 ? 1.5 : 2.0 / 3.0, std::abs(notches));
      if (mCenterCursorEnabled) {
        zoomBy(factor);
        centerOnCursor();
      } else {
        zoomAt(factor, px - mCanvas->x, py - mCanvas->y);
      }
      return true;
    }
    case SDL_MOUSEBUTTONDOWN: {
      const int px = raw.button.x;
      const int py = raw.button.y;
      if (overPopup(px, py)) return false;
      const bool inCanvas = inside(mCanvas, px, py);
      const bool inGraph = !inCanvas && inside(mStatCanvas, px, py);
      if (inCanvas || inGraph) releaseControls();
      if (inCanvas) {
        if (raw.button.button == SDL_BUTTON_LEFT) {
          if (mFreeCursorMode) {
            setFreeCursorPosition(px, py);
          } else {
            selectNearestWaypoint(px, py);
          }
        } else if (raw.button.button == SDL_BUTTON_MIDDLE) {
          centerOnCursor();
        } else if (raw.button.button == SDL_BUTTON_RIGHT) {
          mDragging = true;
          mDragMoved = false;
          mDragX = px;
          mDragY = py;
        }
        return true;
      }
      if (raw.button.button == SDL_BUTTON_LEFT && inGraph) {
        Track* track = currentTrack();
        if (track && track->getWayPointCount() > 0) {
          const double fraction = std::clamp(
              (px - mStatCanvas->x - 12) / std::max(1.0, mStatCanvas->w - 24.0), 0.0, 1.0);
          setCursor(static_cast<int>(std::lround((track->getWayPointCount() - 1) * fraction)));
        }
        return true;
      }
      return false;
    }
    case SDL_MOUSEBUTTONUP:
      if (raw.button.button == SDL_BUTTON_RIGHT && mDragging) {
        mDragging = false;
        // A right click that did not move the view opens the context menu.
        if (!mDragMoved && inside(mCanvas, raw.button.x, raw.button.y)) {
          openCanvasMenu(raw.button.x, raw.button.y);
          return true;
        }
      }
      return false;
    case SDL_MOUSEMOTION:
      if (!mDragging) return false;
      if (std::abs(raw.motion.x - mDragX) + std::abs(raw.motion.y - mDragY) > 0) mDragMoved = true;
      mPanX += raw.motion.x - mDragX;
      mPanY += raw.motion.y - mDragY;
      mDragX = raw.motion.x;
      mDragY = raw.motion.y;
      return true;
    default:
      return false;
  }
}

void TrelvanoEngine::releaseControls() {
  GuiWindow* root = mWindow ? mWindow->main_window : nullptr;
  if (!root) return;
  // As a press on any other part of the window does: open drop-downs and
  // menus close, no tooltip stays up, and the keyboard leaves the fields.
  if (!root->popups.empty() || root->activePopup) {
    root->closeAllPopups(true);
    root->processDestroyQueue();
  }
  root->tooltipVisible = false;
  root->tooltipSince = SDL_GetTicks();
  root->setFocus(nullptr);
}
