// GuiMenu: items, mnemonics, keyboard and pointer input, sub-menus.
#include "GuiMenu.h"

#include <algorithm>
#include <utility>

#include "GuiMenuBar.h"
#include "GuiWindow.h"

namespace {

// Length of the UTF-8 sequence that `lead` starts (1 for anything that is
// not a lead byte of a longer sequence).
size_t utf8SequenceLength(unsigned char lead) {
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

Sint32 decodeCodepoint(const std::string& text, size_t offset, size_t length) {
  const auto lead = static_cast<unsigned char>(text[offset]);
  if (length == 1) return lead;
  Sint32 cp = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) cp = (cp << 6) | (static_cast<unsigned char>(text[offset + i]) & 0x3F);
  return cp;
}

Sint32 lowerAscii(Sint32 cp) { return (cp >= 'A' && cp <= 'Z') ? cp + ('a' - 'A') : cp; }

bool isPopupOf(const GuiWindow* window, const GuiObject* object) {
  return window && std::find(window->popups.begin(), window->popups.end(), object) != window->popups.end();
}

GuiMenuBar* menuBarOf(const GuiWindow* window) {
  return window ? dynamic_cast<GuiMenuBar*>(window->findMenuBar()) : nullptr;
}

}  // namespace

void parse_mnemonic(const std::string& label, std::string& display, int& mnemonicOffset,
                    int& mnemonicLength) {
  display.clear();
  mnemonicOffset = -1;
  mnemonicLength = 0;
  const size_t n = label.size();
  size_t i = 0;
  while (i < n) {
    if (label[i] == '&') {
      if (i + 1 < n && label[i + 1] == '&') {
        display += '&';
        i += 2;
        continue;
      }
      ++i;  // the mark itself is not shown
      if (i >= n) break;  // a trailing mark marks nothing
      // A sequence cut short by the end of the label is taken as far as it
      // goes, never read past the end.
      const size_t length = std::min(utf8SequenceLength(static_cast<unsigned char>(label[i])), n - i);
      mnemonicOffset = static_cast<int>(display.size());
      mnemonicLength = static_cast<int>(length);
      display.append(label, i, length);
      i += length;
      continue;
    }
    const size_t length = std::min(utf8SequenceLength(static_cast<unsigned char>(label[i])), n - i);
    display.append(label, i, length);
    i += length;
  }
}

Sint32 GuiMnemonicCodepoint(const std::string& label) {
  std::string display;
  int offset = -1, length = 0;
  parse_mnemonic(label, display, offset, length);
  if (offset < 0 || length <= 0) return 0;
  return lowerAscii(decodeCodepoint(display, static_cast<size_t>(offset), static_cast<size_t>(length)));
}

GuiMenu::GuiMenu(GuiObject* parent_, int id_, int x_, int y_, int w_, int h_, SDL_Color color_,
                 std::string name_, TTF_Font* font_)
    : GuiObject(parent_, id_, x_, y_, w_, h_, color_), font(font_), color(color_) {
  name = std::move(name_);
}

GuiMenu::~GuiMenu() {
  for (GuiMenuItem* item : items) delete item;
  items.clear();
  // Sub-menus and their parents may go in either order (the window deletes
  // its children in list order); neither keeps a pointer to the other.
  if (openSubmenu && openSubmenu->parentMenu == this) openSubmenu->parentMenu = nullptr;
  if (parentMenu && parentMenu->openSubmenu == this) parentMenu->openSubmenu = nullptr;
  if (menuBar) {
    for (GuiMenuBar::TopMenu& top : menuBar->menus) {
      if (top.menu == this) top.menu = nullptr;
    }
  }
}

GuiMenuItem* GuiMenu::addItem(int itemId, const std::string& label, const std::string& itemName) {
  auto* item = new GuiMenuItem;
  item->id = itemId;
  item->label = label;
  item->name = itemName;
  items.push_back(item);
  refreshLayout();
  return item;
}

GuiMenuItem* GuiMenu::addSubmenu(const std::string& label, std::function<void(GuiMenu*)> fill,
                                 const std::string& itemName) {
  GuiMenuItem* item = addItem(0, label, itemName);
  item->hasSubmenu = true;
  item->fillSubmenu = std::move(fill);
  return item;
}

const GuiMenuItem* GuiMenu::itemById(int itemId) const {
  for (const GuiMenuItem* item : items) {
    if (item && item->id == itemId) return item;
  }
  return nullptr;
}

int GuiMenu::lineHeight() const {
  const int skip = font ? TTF_FontLineSkip(font) + 5 : 0;
  return skip > 0 ? skip : kDefaultLineHeight;
}

int GuiMenu::rowAt(int px, int py) const {
  if (items.empty()) return -1;
  const int lh = lineHeight();
  const int rowsHeight = static_cast<int>(items.size()) * lh;
  if (!GuiRectContains(SDL_Rect{x, y, w, rowsHeight}, px, py)) return -1;
  return std::min((py - y) / lh, static_cast<int>(items.size()) - 1);
}

void GuiMenu::refreshLayout() {
  // Rendering sets the height too, but a menu must be hit-testable from the
  // moment it opens, before its first frame.
  const int height = static_cast<int>(items.size()) * lineHeight();
  if (height != h) {
    h = height;
    invalidate();
  }
}

bool GuiMenu::partRect(const std::string& part, SDL_Rect& out) const {
  if (part.empty()) return false;
  const int lh = lineHeight();
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i] && items[i]->name == part) {
      out = SDL_Rect{x, y + static_cast<int>(i) * lh, w, lh};
      return true;
    }
  }
  return false;
}

void GuiMenu::onMouseLeave() {
  highlighted = -1;
  invalidate();
}

void GuiMenu::setHighlight(int index) {
  if (highlighted == index) return;
  highlighted = index;
  invalidate();
}

void GuiMenu::forgetSubmenu() {
  if (openSubmenu && openSubmenu->parentMenu == this) openSubmenu->parentMenu = nullptr;
  openSubmenu = nullptr;
}

void GuiMenu::closeSubmenu() {
  if (isPopupOf(window, this)) window->closePopupsAfter(this);
  forgetSubmenu();
}

void GuiMenu::openSubmenuAt(int index) {
  if (!window || index < 0 || index >= static_cast<int>(items.size())) return;
  GuiMenuItem* item = items[static_cast<size_t>(index)];
  if (!item || !item->hasSubmenu) return;
  closeSubmenu();
  GuiWindow* win = window;
  // The window makes the position absolute when it adds the popup.
  auto* sub = new GuiMenu(nullptr, id, x + w - 2 - win->x, y + index * lineHeight() - win->y,
                          kSubmenuWidth, 0, color, "submenu", font);
  sub->parentMenu = this;
  sub->parentIndex = index;
  if (item->fillSubmenu) item->fillSubmenu(sub);
  win->openPopup(sub);
  openSubmenu = sub;
  highlighted = index;
  invalidate();
}

void GuiMenu::activate(int index) {
  if (!window || index < 0 || index >= static_cast<int>(items.size()) || !items[static_cast<size_t>(index)]) {
    return;
  }
  GuiMenuItem* item = items[static_cast<size_t>(index)];
  if (item->hasSubmenu) {
    openSubmenuAt(index);
    return;
  }
  // Close first: whatever the command opens (a dialog, another popup) must
  // not be closed with the menus. The menu itself lives on until the window
  // empties its destroy queue, after this event.
  GuiWindow* win = window;
  const int itemId = item->id;
  highlighted = -1;
  win->closeAllPopups(true);
  win->dispatchCommand(GUI_CMD_MENU, itemId, 0, this);
}

void GuiMenu::handleEvent(GuiEvent& event) {
  if (!event.raw) return;
  const SDL_Event& raw = *event.raw;
  switch (raw.type) {
    case SDL_KEYDOWN:
      handleKey(raw.key);
      break;
    case SDL_MOUSEMOTION:
      handleMotion(raw.motion.x, raw.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
      handlePress(raw.button.x, raw.button.y);
      break;
    default:
      break;
  }
}

void GuiMenu::handleMotion(int px, int py) {
  const int row = rowAt(px, py);
  if (row < 0) {
    setHighlight(-1);
    closeSubmenu();
    return;
  }
  const GuiMenuItem* item = items[static_cast<size_t>(row)];
  if (item && item->hasSubmenu) {
    // Moving within the row of the open sub-menu keeps it (and what the
    // user did in it).
    if (openSubmenu && openSubmenu->parentIndex == row && isPopupOf(window, openSubmenu)) {
      setHighlight(row);
      return;
    }
    openSubmenuAt(row);
    return;
  }
  setHighlight(row);
  closeSubmenu();
}

void GuiMenu::handlePress(int px, int py) {
  const int row = rowAt(px, py);
  if (row < 0) {
    // The press may belong to another open menu than the one the pointer
    // last moved over.
    GuiObject* other = window ? window->topmostPopupAt(px, py) : nullptr;
    if (auto* menu = dynamic_cast<GuiMenu*>(other); menu && menu != this) menu->handlePress(px, py);
    return;
  }
  const GuiMenuItem* item = items[static_cast<size_t>(row)];
  if (item && !item->hasSubmenu) activate(row);
}

void GuiMenu::handleKey(const SDL_KeyboardEvent& key) {
  const SDL_Keycode sym = key.keysym.sym;
  const Uint16 mod = key.keysym.mod;
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  const bool alt = (mod & KMOD_ALT) != 0;
  const bool gui = (mod & KMOD_GUI) != 0;
  const int count = static_cast<int>(items.size());

  if (alt && !ctrl && !gui) {
    // Alt+letter switches to another menu of the bar, as it opens one when
    // no menu is open.
    if (GuiMenuBar* bar = menuBarOf(window)) bar->openByMnemonic(sym, mod);
    return;
  }
  if (!ctrl && !alt && !gui) {
    const Sint32 wanted = lowerAscii(sym);
    for (int i = 0; i < count; ++i) {
      if (items[static_cast<size_t>(i)] && GuiMnemonicCodepoint(items[static_cast<size_t>(i)]->label) == wanted &&
          wanted != 0) {
        activate(i);
        return;
      }
    }
  }
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_SPACE:
    case SDLK_KP_ENTER:
      activate(highlighted);
      break;
    case SDLK_ESCAPE:
      if (window) window->closeAllPopups(true);
      break;
    case SDLK_DOWN:
    case SDLK_UP: {
      if (count == 0) break;
      int next;
      if (sym == SDLK_DOWN) {
        next = (highlighted < 0 || highlighted >= count - 1) ? 0 : highlighted + 1;
      } else {
        next = (highlighted <= 0 || highlighted >= count) ? count - 1 : highlighted - 1;
      }
      if (next != highlighted) {
        setHighlight(next);
        closeSubmenu();
      }
      break;
    }
    case SDLK_RIGHT:
      if (highlighted >= 0 && highlighted < count && items[static_cast<size_t>(highlighted)] &&
          items[static_cast<size_t>(highlighted)]->hasSubmenu) {
        openSubmenuAt(highlighted);
      } else if (!parentMenu && openedFromBar) {
        if (GuiMenuBar* bar = menuBarOf(window)) bar->openNextTopMenu();
      }
      break;
    case SDLK_LEFT:
      if (parentMenu) {
        GuiMenu* parentOfThis = parentMenu;
        if (window && !window->popups.empty() && window->popups.back() == this) window->closeTopPopup();
        parentOfThis->forgetSubmenu();
      } else if (openedFromBar) {
        if (GuiMenuBar* bar = menuBarOf(window)) bar->openPrevTopMenu();
      }
      break;
    default:
      // Num Lock and the keypad operators are swallowed like every other
      // key a menu does not use.
      break;
  }
}
