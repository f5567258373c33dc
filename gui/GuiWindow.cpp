// GuiWindow: children, focus, popups, the destroy queue and lookups.
#include "GuiWindow.h"

#include <algorithm>

#include "AppWindow.h"
#include "GuiEngine.h"
#include "GuiRetire.h"
#include "GuiRoles.h"

namespace {
// Removes every occurrence of value from list and keeps the rest in order; a value that is absent
// leaves the list unchanged.
void eraseValue(std::vector<GuiObject*>& list, const GuiObject* value) {
  list.erase(std::remove(list.begin(), list.end(), value), list.end());
}
}  // namespace

// The window is its own root and has no parent. engine is taken from the app window and stays null
// when app is null, so every engine use below checks it first.
GuiWindow::GuiWindow(AppWindow* app, int id_, int x_, int y_, int w_, int h_, SDL_Color bg)
    : GuiObject(nullptr, id_, x_, y_, w_, h_, bg),
      appWindow(app),
      engine(app ? app->gui_engine : nullptr) {}

GuiWindow::~GuiWindow() {
  // Take the lists first: a child's destructor may still talk to its
  // window (queue a sub-object, ask for a frame).
  std::vector<GuiObject*> owned;
  owned.swap(children);
  // These pointers are cleared before any child is deleted, so nothing that runs during the
  // deletions can reach a freed child through focus, hover or a popup pointer.
  focus = capture = hover = activePopup = popupOwner = tooltipObject = nullptr;
  popups.clear();
  for (GuiObject* child : owned) delete child;
  // Queued objects that had already left the children list.
  while (!destroyQueue.empty()) {
    std::vector<GuiObject*> queued;
    queued.swap(destroyQueue);
    for (GuiObject* obj : queued) {
      // An object still in owned was already deleted by the loop above, so it is skipped here.
      // Each swap takes the queue afresh, so objects that these destructors queue are handled in
      // the next round.
      if (std::find(owned.begin(), owned.end(), obj) == owned.end()) delete obj;
    }
  }
  // The scratch texture is passed to GuiRetireTexture with the renderer instead of being destroyed
  // here; without an app window or renderer the pointer is just dropped.
  if (scratchTexture && appWindow && appWindow->renderer) {
    GuiRetireTexture(appWindow->renderer, scratchTexture);
  }
  scratchTexture = nullptr;
}

// A null child is ignored and null is returned. The child's coordinates are shifted by the
// window's position, so a child at (10, 20) in a window at (100, 50) ends at (110, 70). Its layout
// is refreshed, and it is appended last, which puts it on top.
GuiObject* GuiWindow::addChild(GuiObject* child) {
  if (!child) return nullptr;
  child->parent = this;
  child->window = this;
  child->x += x;
  child->y += y;
  child->refreshLayout();
  children.push_back(child);
  return child;
}

void GuiWindow::setFocus(GuiObject* obj) {
  // Setting the current focus again does nothing, so an object that keeps the focus never gets
  // loseFocus.
  if (obj == focus) return;
  if (focus) {
    focus->focused = false;
    focus->loseFocus();
    focus->invalidate();
  }
  // The focused flag is cleared on every child, not only the old focus, so afterwards only obj can
  // be marked.
  for (GuiObject* child : children) {
    if (child) child->focused = false;
  }
  focus = obj;
  if (obj) {
    obj->focused = true;
    obj->invalidate();
  }
  // The engine's active editable follows the focus: the new object when it implements IEditable,
  // otherwise null, including when obj is null.
  if (engine) engine->activeEditable = obj ? dynamic_cast<IEditable*>(obj) : nullptr;
}

void GuiWindow::openPopup(GuiObject* popup) {
  if (!popup) return;
  // Typed text must not reach an edit field behind a menu or drop-down.
  SDL_StopTextInput();
  popup->parent = this;
  // A popup that is already a child is not added again, so addChild does not shift its coordinates
  // by the window offset a second time.
  if (std::find(children.begin(), children.end(), popup) == children.end()) addChild(popup);
  // Popups form a stack with the newest last; it becomes both the active popup and the popup
  // owner.
  popups.push_back(popup);
  activePopup = popupOwner = popup;
}

// Pops one popup and returns the new top, or null when none remain.
GuiObject* GuiWindow::closeTopPopup(bool) {
  if (!popups.empty()) {
    GuiObject* top = popups.back();
    popups.pop_back();
    auto* menu = dynamic_cast<IMenuBarMenu*>(top);
    // A menu owned by the menu bar is only detached: it leaves the children and every window
    // pointer that named it, but it is not deleted. Any other popup calls requestDestroy.
    if (menu && menu->ownedByMenuBar()) {
      // The menu bar keeps the menu for the next time it opens.
      eraseValue(children, top);
      top->parent = nullptr;
      if (hover == top) hover = nullptr;
      if (capture == top) capture = nullptr;
      if (focus == top) focus = nullptr;
      if (tooltipObject == top) tooltipObject = nullptr;
    } else if (top) {
      top->requestDestroy();
    }
  }
  // This runs even when the stack was already empty, so calling the method with no popups just
  // clears activePopup and popupOwner.
  activePopup = popupOwner = popups.empty() ? nullptr : popups.back();
  // With the last popup gone, typing reaches the focused field again.
  if (popups.empty()) SDL_StartTextInput();
  return activePopup;
}

void GuiWindow::closeAllPopups(bool resetMenuBar) {
  while (!popups.empty()) closeTopPopup();
  // With resetMenuBar, the menu bar, if there is one, resets its open menu, and text input is
  // started even when no popup was open.
  if (resetMenuBar) {
    if (IMenuBar* bar = findMenuBar()) bar->resetOpenMenu();
    SDL_StartTextInput();
  }
}

// Closes from the top down until popup is on top; a popup that is not in the stack leads to all of
// them being closed.
void GuiWindow::closePopupsAfter(GuiObject* popup) {
  while (!popups.empty() && popups.back() != popup) closeTopPopup();
}

// Acts only on popupOwner and does not pop the popups stack; the owner gets onMouseLeave before
// requestDestroy.
void GuiWindow::closePopup(bool) {
  if (popupOwner) {
    popupOwner->onMouseLeave();
    popupOwner->requestDestroy();
  }
  popupOwner = activePopup = nullptr;
}

bool GuiWindow::pointInAnyPopup(int px, int py) const {
  for (const GuiObject* popup : popups) {
    if (popup && GuiRectContains(popup->rect(), px, py)) return true;
  }
  return false;
}

// Searches from the top of the stack down, so where popups overlap, the newest one that holds the
// point wins.
GuiObject* GuiWindow::topmostPopupAt(int px, int py) const {
  for (auto it = popups.rbegin(); it != popups.rend(); ++it) {
    if (*it && GuiRectContains((*it)->rect(), px, py)) return *it;
  }
  return nullptr;
}

IMenuBar* GuiWindow::findMenuBar() const {
  for (GuiObject* child : children) {
    if (auto* bar = dynamic_cast<IMenuBar*>(child)) return bar;
  }
  return nullptr;
}

// Null is ignored and an object that is already queued is not added twice, so one pass of
// processDestroyQueue deletes each object only once.
void GuiWindow::enqueueDestroy(GuiObject* obj) {
  if (!obj) return;
  if (std::find(destroyQueue.begin(), destroyQueue.end(), obj) == destroyQueue.end()) {
    destroyQueue.push_back(obj);
  }
}

void GuiWindow::processDestroyQueue() {
  // Destructors may queue further objects; they are deleted in a later
  // round of this same call, never while a round is being walked.
  while (!destroyQueue.empty()) {
    std::vector<GuiObject*> queued;
    queued.swap(destroyQueue);
    for (GuiObject* obj : queued) {
      // Every window pointer that names the object is cleared before it is deleted. A destroyed
      // tooltip object also hides the tooltip.
      if (focus == obj) focus = nullptr;
      if (hover == obj) hover = nullptr;
      if (capture == obj) capture = nullptr;
      if (activePopup == obj) activePopup = nullptr;
      if (popupOwner == obj) popupOwner = nullptr;
      if (tooltipObject == obj) {
        tooltipObject = nullptr;
        tooltipVisible = false;
      }
      // Example: with one popup open and that popup being deleted, the stack goes from one entry
      // to empty and text input starts again. Deleting a non-popup while popups are open starts
      // nothing.
      const bool wasPopup = !popups.empty();
      eraseValue(popups, obj);
      // A popup destroyed without being closed (closePopup) was the last.
      if (wasPopup && popups.empty()) SDL_StartTextInput();
      if (engine) {
        IEditable* editable = dynamic_cast<IEditable*>(obj);
        if (editable && engine->activeEditable == editable) engine->activeEditable = nullptr;
        if (editable && engine->savedEditable == editable) engine->savedEditable = nullptr;
      }
      // The object leaves the children list, if it is there, and is deleted either way.
      eraseValue(children, obj);
      delete obj;
    }
  }
}

// Children are walked from the end, topmost first. The first whose rectangle holds the point is
// reported with the point made relative to its corner: px 130 on a child at x 100 gives localX 30.
bool GuiWindow::hitTestLocal(int px, int py, HitInfo& out) const {
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    GuiObject* child = *it;
    if (child && GuiRectContains(child->rect(), px, py)) {
      out.child = child;
      out.localX = px - child->x;
      out.localY = py - child->y;
      return true;
    }
  }
  return false;
}

GuiObject* GuiWindow::objectAt(int px, int py) {
  HitInfo hit;
  // The hit child resolves the point further with its own objectAt. A point in no child gives the
  // window itself when it lies inside the window's rectangle, and null otherwise.
  if (hitTestLocal(px, py, hit)) return hit.child->objectAt(px, py);
  return GuiRectContains(rect(), px, py) ? this : nullptr;
}

GuiObject* GuiWindow::findByName(const std::string& wanted) {
  // The window's own name is checked first, then the children in list order, so the earliest match
  // wins.
  if (GuiObject* self = GuiObject::findByName(wanted)) return self;
  for (GuiObject* child : children) {
    if (!child) continue;
    if (GuiObject* found = child->findByName(wanted)) return found;
  }
  return nullptr;
}

bool GuiWindow::findPart(const std::string& part, GuiObject*& object, SDL_Rect& out) {
  // Open popups are searched from the top first and then all children, so a part in the topmost
  // popup is found before the same part lower down.
  for (auto it = popups.rbegin(); it != popups.rend(); ++it) {
    if (*it && (*it)->findPart(part, object, out)) return true;
  }
  for (GuiObject* child : children) {
    if (child && child->findPart(part, object, out)) return true;
  }
  return false;
}

bool GuiWindow::locate(const GuiObject* obj, const SDL_Rect& r, GuiLocation& out) {
  if (!obj) return false;
  SDL_Rect visible = r;
  const GuiObject* root = obj;
  // The rectangle is clipped by each ancestor's rectangle in turn; if any clip leaves nothing, the
  // object cannot be seen and the call fails.
  for (const GuiObject* ancestor = obj->parent; ancestor; ancestor = ancestor->parent) {
    const SDL_Rect bounds = ancestor->rect();
    if (!SDL_IntersectRect(&visible, &bounds, &visible)) return false;
    root = ancestor;
  }
  // The parent chain must end at this window; an object from another tree is rejected.
  if (root != this) return false;
  // Example: a visible rectangle (10, 20, 40, 10) gives the centre (30, 25).
  const int cx = visible.x + visible.w / 2;
  const int cy = visible.y + visible.h / 2;
  // A covered object cannot be aimed at: what lies at its centre must be
  // the object itself or something inside it.
  const GuiObject* found = objectAt(cx, cy);
  while (found && found != obj) found = found->parent;
  if (!found) return false;
  int wx = 0, wy = 0;
  // The screen rectangle adds the window's position; without an SDL window the offset stays zero
  // and screenRect equals rect.
  if (appWindow && appWindow->window) SDL_GetWindowPosition(appWindow->window, &wx, &wy);
  out.rect = visible;
  out.screenRect = SDL_Rect{visible.x + wx, visible.y + wy, visible.w, visible.h};
  out.center.x = cx;
  out.center.y = cy;
  return true;
}

bool GuiWindow::locate(const GuiObject* obj, GuiLocation& out) {
  return obj && locate(obj, obj->rect(), out);
}

void GuiWindow::move(int newX, int newY) {
  // A value of -1 keeps that coordinate. Each child is then placed at the window position plus its
  // relX and relY.
  if (newX != -1) x = newX;
  if (newY != -1) y = newY;
  for (GuiObject* child : children) {
    if (!child) continue;
    child->x = x + child->relX;
    child->y = y + child->relY;
  }
}

void GuiWindow::update(Uint32 now) {
  // An index that re-reads the size on every pass is used instead of iterators, so children
  // appended during update do not invalidate the loop and are updated in the same pass.
  for (size_t i = 0; i < children.size(); ++i) {
    if (children[i]) children[i]->update(now);
  }
  updateTooltip(now);
}
