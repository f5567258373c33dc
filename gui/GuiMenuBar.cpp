// GuiMenuBar: entries, layout, opening menus by pointer and keyboard.
#include "GuiMenuBar.h"

#include <algorithm>
#include <utility>

#include "GuiWindow.h"

GuiMenuBar::GuiMenuBar(GuiObject* parent_, int id_, SDL_Color color_, std::string name_, TTF_Font* font_)
    : GuiObject(parent_, id_, 0, 0, 100, 25, color_), font(font_), color(color_) {
  name = std::move(name_);
}

// Each menu is detached from the bar before it is handled, so no menu is left pointing at the
// destroyed bar.
GuiMenuBar::~GuiMenuBar() {
  for (TopMenu& top : menus) {
    GuiMenu* menu = top.menu;
    top.menu = nullptr;
    if (!menu) continue;
    menu->menuBar = nullptr;
    if (menu->parent) {
      // Open right now: it is a child of the window, which deletes it with
      // its other children or when the popup closes.
      menu->openedFromBar = false;
    } else {
      // A menu without a parent is not in any window, so the bar, as its owner, deletes it here.
      delete menu;
    }
  }
}

// A null menu is allowed: the entry still takes space and is drawn, but openTopMenuIndex ignores
// it. The layout is recomputed on every add.
void GuiMenuBar::addTopMenu(const std::string& label, GuiMenu* menu) {
  TopMenu top;
  top.label = label;
  top.menu = menu;
  if (menu) menu->menuBar = this;
  menus.push_back(std::move(top));
  refreshLayout();
  invalidate();
}

void GuiMenuBar::refreshLayout() {
  if (parent) w = parent->w;
  int offset = 0;
  for (TopMenu& top : menus) {
    top.x = offset;
    // The width is the drawn text (mnemonic marks removed) plus 24; e.g. text 40 px wide gives
    // width 64, so the next entry starts at offset 64.
    top.width = GuiMenuLabelWidth(font, top.label) + kEntryPadding;
    offset += top.width;
  }
  invalidate();
}

int GuiMenuBar::hitTopIndex(int px, int py) const {
  // Points inside the bar but right of the last entry fall through the loop and give -1, as do
  // points outside the bar.
  if (!GuiRectContains(rect(), px, py)) return -1;
  for (size_t i = 0; i < menus.size(); ++i) {
    const int left = x + menus[i].x;
    if (px >= left && px < left + menus[i].width) return static_cast<int>(i);
  }
  return -1;
}

void GuiMenuBar::openTopMenuIndex(int index) {
  // On any early return activeIndex keeps its old value; openTopMenuLabel and openByMnemonic read
  // it to learn whether the open happened.
  if (index < 0 || index >= static_cast<int>(menus.size()) || !window) return;
  GuiMenu* menu = menus[static_cast<size_t>(index)].menu;
  if (!menu) return;
  GuiWindow* win = window;
  SDL_StopTextInput();
  // Popups already open, including the previous top menu, are closed before the new one opens.
  win->closeAllPopups(false);
  menu->openedFromBar = true;
  // Menus are reused between openings, so the previous highlight is cleared.
  menu->highlighted = -1;
  // Relative to the window; the window adds its own position.
  menu->x = menu->relX = x + menus[static_cast<size_t>(index)].x - win->x;
  // E.g. bar at y 0 with h 25 in a window at y 0: the menu's top is 25, right under the bar.
  menu->y = menu->relY = y + h - win->y;
  activeIndex = index;
  // The release of the press that opened the menu goes to the menu; the bar
  // must not keep receiving motion as if it were being dragged.
  if (win->capture == this) win->capture = nullptr;
  win->openPopup(menu);
  menu->invalidate();
  invalidate();
}

bool GuiMenuBar::openTopMenuLabel(const std::string& label) {
  for (size_t i = 0; i < menus.size(); ++i) {
    if (menus[i].label == label) {
      openTopMenuIndex(static_cast<int>(i));
      return activeIndex == static_cast<int>(i);
    }
  }
  return false;
}

void GuiMenuBar::openNextTopMenu() {
  const int count = static_cast<int>(menus.size());
  if (count == 0) return;
  // Wraps forward: with 3 entries, 2 goes to 0; with none open, the first opens.
  openTopMenuIndex(activeIndex < 0 ? 0 : (activeIndex + 1) % count);
}

void GuiMenuBar::openPrevTopMenu() {
  const int count = static_cast<int>(menus.size());
  if (count == 0) return;
  // Wraps backward: with 3 entries, 0 goes to 2; with none open, the last opens.
  openTopMenuIndex(activeIndex < 0 ? count - 1 : (activeIndex - 1 + count) % count);
}

bool GuiMenuBar::openByMnemonic(int key, unsigned modifiers) {
  // Alt is required and Ctrl or GUI rejects the key; Shift does not matter.
  if (!(modifiers & KMOD_ALT) || (modifiers & (KMOD_CTRL | KMOD_GUI))) return false;
  // ASCII capitals are folded to lower case, so 'F' and 'f' reach the same entry; other keys are
  // compared unchanged.
  const Sint32 wanted = (key >= 'A' && key <= 'Z') ? key + ('a' - 'A') : key;
  if (wanted == 0) return false;
  for (size_t i = 0; i < menus.size(); ++i) {
    // When two labels share a mnemonic, the first entry in the bar wins.
    if (GuiMnemonicCodepoint(menus[i].label) == wanted) {
      openTopMenuIndex(static_cast<int>(i));
      return activeIndex == static_cast<int>(i);
    }
  }
  return false;
}

void GuiMenuBar::resetOpenMenu() {
  activeIndex = -1;
  invalidate();
}

// Parts are matched by the menu's name, not the label; an empty part never matches, and the
// rectangle spans the bar's full height.
bool GuiMenuBar::partRect(const std::string& part, SDL_Rect& out) const {
  if (part.empty()) return false;
  for (const TopMenu& top : menus) {
    if (top.menu && top.menu->name == part) {
      out = SDL_Rect{x + top.x, y, top.width, h};
      return true;
    }
  }
  return false;
}

void GuiMenuBar::handleEvent(GuiEvent& event) {
  if (!event.raw) return;
  const SDL_Event& raw = *event.raw;
  switch (raw.type) {
    case SDL_MOUSEMOTION:
      // Motion only switches menus while one is open; moving within the open entry does nothing,
      // so the menu is not reopened on every move.
      if (activeIndex >= 0 && window && !window->popups.empty()) {
        const int index = hitTopIndex(raw.motion.x, raw.motion.y);
        if (index >= 0 && index != activeIndex) openTopMenuIndex(index);
      }
      break;
    case SDL_MOUSEBUTTONDOWN: {
      const int index = hitTopIndex(raw.button.x, raw.button.y);
      // A press on an entry opens it, reopening it if it is already open; presses between or after
      // entries are ignored.
      if (index >= 0) openTopMenuIndex(index);
      break;
    }
    case SDL_KEYDOWN:
      // The result is not used here.
      openByMnemonic(raw.key.keysym.sym, raw.key.keysym.mod);
      break;
    default:
      break;
  }
}
