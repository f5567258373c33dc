// GuiListCtrl: mouse presses on rows and scroll bars, thumb drags, the
// wheel and keyboard navigation.
#include <algorithm>

#include "GuiListCtrl.h"

void GuiListCtrl::handleEvent(GuiEvent& event) {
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
  if (layoutDirty) updateScrollbarsLayout();
  const int px = button.x, py = button.y;
  if (vbar.visible) {
    if (vbar.hitTestThumb(px, py)) {
      vbar.beginDrag(py);
      return;
    }
    if (vbar.hitTestTrack(px, py)) {
      scrollY = vbar.pageClick(py, scrollY, std::max(vbar.track.h - itemHeight, 1));
      scrolled();
      return;
    }
  }
  if (hbar.visible) {
    if (hbar.hitTestThumb(px, py)) {
      hbar.beginDrag(px);
      return;
    }
    if (hbar.hitTestTrack(px, py)) {
      scrollX = hbar.pageClick(px, scrollX, std::max(hbar.track.w - kHorizontalStep, 1));
      scrolled();
      return;
    }
  }
  const int index = hitTestItemIndex(px, py);
  if (index >= 0) setSelectedIndex(index);
}

void GuiListCtrl::onMouseUp(const SDL_MouseButtonEvent&) {
  vbar.dragging = false;
  hbar.dragging = false;
}

void GuiListCtrl::onMouseMove(const SDL_MouseMotionEvent& motion) {
  if (!vbar.dragging && !hbar.dragging) return;
  if (vbar.dragging) scrollY = vbar.dragTo(motion.y, contentHeight(), vbar.track.h, -1);
  if (hbar.dragging) scrollX = hbar.dragTo(motion.x, contentWidth(), hbar.track.w, -1);
  scrolled();
}

void GuiListCtrl::onMouseWheel(const SDL_MouseWheelEvent& wheel) {
  // SDL has already applied the user's scrolling direction (natural or
  // not) to the sign, as for the map's zoom; a flipped device needs nothing
  // more.
  const int dy = wheel.y;
  const int dx = wheel.x;
  const int step = itemHeight > 0 ? itemHeight : 16;
  scrollY -= dy * step;
  scrollX -= kHorizontalStep * dx;
  if (dx == 0 && (SDL_GetModState() & KMOD_SHIFT)) scrollX -= kHorizontalStep * dy;
  scrolled();
}

bool GuiListCtrl::usesKey(const SDL_Keysym& key) const {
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
  // Rows that fit the view, at least one: the step of Page Up/Down.
  const int page = std::max(itemHeight > 0 ? viewHeight() / itemHeight : 1, 1);
  const int current = selectedIndex;
  int next = current;
  switch (key.keysym.sym) {
    case SDLK_UP:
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
      next = current < 0 ? std::min(page - 1, last) : current + page;
      break;
    default:
      return false;
  }
  // At either end the selection stays where it is, still in view.
  setSelectedIndex(std::clamp(next, 0, last));
  return true;
}
