// The main window's layout for its current size, and the fit-to-screen
// toggle.
#include <algorithm>
#include <string>

#include "AppLocale.h"
#include "GuiButton.h"
#include "GuiCairoPanel.h"
#include "GuiLabel.h"
#include "GuiTreeListCtrl.h"
#include "GuiWindow.h"
#include "NavigationLogic.h"
#include "TrelvanoEngine.h"

// Fits the controls to the window's current size. Each control is touched only when its position
// or size actually differs, and only then re-laid out and invalidated. A null window does nothing.
void TrelvanoEngine::layout(AppWindow* window) {
  if (!window) return;
  const int width = window->w;
  const int height = window->h;
  // The right column keeps its distance from the right edge.
  for (auto& [control, initialX] : mRightControls) {
    const int target = NavigationLogic::responsiveX(initialX, width, kLayoutWidth);
    // A control that is already at its target is skipped, so repeated layout passes at the same
    // width redraw nothing.
    if (control->x == target) continue;
    control->x = target;
    control->refreshLayout();
    control->invalidate();
  }
  // Both sizes are clamped to at least 1 so that a tiny window never asks for an empty canvas. For
  // a window of 1200 by 800, the centre is 620 wide and the canvas 602 high. The canvas then ends
  // at 42 + 602 = 644, which is exactly where the statistics canvas begins (800 - 156).
  const int centreWidth = std::max(1, width - 580);
  const int canvasHeight = std::max(1, height - 198);
  if (mCanvas) {
    mCanvas->x = 340;
    mCanvas->y = 42;
    if (mCanvas->w != centreWidth || mCanvas->h != canvasHeight) {
      // The canvas is resized only on a real change of size, so a layout pass at the same size
      // keeps the existing canvas.
      mCanvas->resize(window->renderer, centreWidth, canvasHeight);
    }
  }
  if (mStatCanvas) {
    mStatCanvas->x = 340;
    mStatCanvas->y = height - 156;
    if (mStatCanvas->w != centreWidth || mStatCanvas->h != 130) {
      mStatCanvas->resize(window->renderer, centreWidth, 130);
    }
  }
  // The status label sits 22 pixels above the bottom edge and is 16 pixels narrower than the
  // window. This leaves it just below the statistics canvas, which ends at height - 26.
  if (mStatus && (mStatus->y != height - 22 || mStatus->w != width - 16)) {
    mStatus->y = height - 22;
    mStatus->w = width - 16;
    mStatus->invalidate();
  }
  if (mInfoTree) {
    // The tree fills the height minus 128, so an 800-high window gives a 672-high tree.
    const int treeHeight = std::max(1, height - 128);
    if (mInfoTree->h != treeHeight) {
      mInfoTree->h = treeHeight;
      mInfoTree->refreshLayout();
      mInfoTree->invalidate();
    }
  }
}

// Switches between two states, kept in mWindowExpanded. Expanding first saves the current position
// and size in the mRestore fields, then fills the display's usable bounds. Restoring puts the
// saved geometry back. If leaving fullscreen fails, the method returns and the state stays
// expanded.
void TrelvanoEngine::toggleMaximized() {
  if (!mWindow || !mWindow->window) return;
  SDL_Window* window = mWindow->window;
  if (mWindowExpanded) {
    const Uint32 flags = SDL_GetWindowFlags(window);
    if ((flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0 &&
        SDL_SetWindowFullscreen(window, 0) != 0) {
      SDL_Log("Could not leave fullscreen: %s", SDL_GetError());
      return;
    }
    SDL_SetWindowSize(window, mRestoreWidth, mRestoreHeight);
    SDL_SetWindowPosition(window, mRestoreX, mRestoreY);
    mWindowExpanded = false;
    updateMaximizeLabel();
    return;
  }
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(window, &x, &y);
  SDL_GetWindowSize(window, &w, &h);
  // These are saved before the display lookup. If that lookup fails, the flag stays false, so the
  // overwritten values are never used to restore.
  mRestoreX = x;
  mRestoreY = y;
  mRestoreWidth = w;
  mRestoreHeight = h;
  const int display = SDL_GetWindowDisplayIndex(window);
  SDL_Rect bounds{};
  if (display < 0 || SDL_GetDisplayUsableBounds(display, &bounds) != 0) {
    setStatus(std::string(_("Could not determine screen size: ")) + SDL_GetError());
    return;
  }
  // Leaving the platform's maximised or minimised state first lets the position and size set next
  // apply to a normal window.
  SDL_RestoreWindow(window);
  SDL_SetWindowPosition(window, bounds.x, bounds.y);
  SDL_SetWindowSize(window, bounds.w, bounds.h);
  mWindowExpanded = true;
  updateMaximizeLabel();
}

void TrelvanoEngine::updateMaximizeLabel() {
  if (!mMaximize || !mWindow) return;
  // The label names what the next toggle will do.
  mMaximize->text = mWindowExpanded ? _("Restore window") : _("Fit window to screen");
  mMaximize->invalidate();
}
