// GuiListCtrl: mouse presses on rows and scroll bars, thumb drags, the
// wheel and keyboard navigation.
#include <algorithm>

#include "GuiListCtrl.h"

void GuiListCtrl::handleEvent(GuiEvent& event) {
  // Events without an SDL event are ignored. onKeyDown's result is not used here.
  if (!event.raw) return;
  const SDL_Event& raw = *event.raw;
  switch (raw.type) {
    case SDL_MOUSEMOTION:
      onMouseMove(raw.motion);
      break;
    case SDL_MOUSEBUTTONDOWN:
      onMouseDown(raw.button);
      break;
    case SDL_MOUSEBUTTONUP:
      onMouseUp(raw.button);
      break;
    case SDL_MOUSEWHEEL:
      onMouseWheel(raw.wheel);
      break;
    case SDL_KEYDOWN:
      onKeyDown(raw.key);
      break;
    default:
      break;
  }
}

void GuiListCtrl::onMouseDown(const SDL_MouseButtonEvent& button) {
  focused = true;
  // The layout is refreshed so the bar hit test matches the current items. A bar press takes
  // precedence over the rows, and a press below the last row leaves the selection as it is.
  updateScrollbarsLayout();
  if (scroll.mouseDown(button.x, button.y)) {
    invalidate();
    return;
  }
  const int index = hitTestItemIndex(button.x, button.y);
  if (index >= 0) setSelectedIndex(index);
}

// Ends any thumb drag, whichever button was released.
void GuiListCtrl::onMouseUp(const SDL_MouseButtonEvent&) { scroll.mouseUp(); }

void GuiListCtrl::onMouseMove(const SDL_MouseMotionEvent& motion) {
  if (!scroll.dragging()) return;
  updateScrollbarsLayout();
  scroll.mouseMove(motion.x, motion.y);
  invalidate();
}

void GuiListCtrl::onMouseWheel(const SDL_MouseWheelEvent& wheel) {
  updateScrollbarsLayout();
  // Shift is read from the current modifier state, not from the event.
  scroll.wheel(wheel.x, wheel.y, (SDL_GetModState() & KMOD_SHIFT) != 0);
  invalidate();
}

bool GuiListCtrl::usesKey(const SDL_Keysym& key) const {
  // An empty list claims no key, in the same way onKeyDown uses none.
  if (items.empty()) return false;
  switch (key.sym) {
    case SDLK_UP:
    case SDLK_DOWN:
    case SDLK_HOME:
    case SDLK_END:
    case SDLK_PAGEUP:
    case SDLK_PAGEDOWN:
      return true;
    default:
      return false;
  }
}

bool GuiListCtrl::onKeyDown(const SDL_KeyboardEvent& key) {
  if (items.empty()) return false;
  const int last = count() - 1;
  if (layoutDirty) updateScrollbarsLayout();
  const int page = scroll.rowsPerPage(itemHeight);
  const int current = selectedIndex;
  int next = current;
  switch (key.keysym.sym) {
    case SDLK_UP:
      // Up with no selection picks the last row, while Down gives -1 + 1 = 0, the first.
      next = current < 0 ? last : current - 1;
      break;
    case SDLK_DOWN:
      next = current + 1;
      break;
    case SDLK_HOME:
      next = 0;
      break;
    case SDLK_END:
      next = last;
      break;
    case SDLK_PAGEUP:
      next = current < 0 ? 0 : current - page;
      break;
    case SDLK_PAGEDOWN:
      // With no selection, Page Down goes to the last row of the first page: page 5 with 12 items
      // selects 4.
      next = current < 0 ? std::min(page - 1, last) : current + page;
      break;
    default:
      return false;
  }
  // At either end the selection stays where it is, still in view.
  setSelectedIndex(std::clamp(next, 0, last));
  return true;
}
