// GuiComboBox: items, selection, the drop-down and the box's input.
#include "GuiComboBox.h"

#include <algorithm>

#include "GuiComboBoxDropDown.h"
#include "GuiEngine.h"
#include "GuiWindow.h"

GuiComboBox::GuiComboBox(GuiObject* parent_, int id_, int x_, int y_, int w_, int h_,
                         SDL_Color background_, SDL_Color textColor_, TTF_Font* font_,
                         int dropDownHeight_)
    : GuiObject(parent_, id_, x_, y_, w_, h_, background_),
      font(font_),
      background(background_),
      textColor(textColor_),
      dropDownHeight(dropDownHeight_) {
  // The arrow textures must go before their renderers do.
  static const bool hookRegistered = [] {
    GuiAddRendererReleaseHook(&GuiComboBox::ReleaseArrowTexture);
    return true;
  }();
  (void)hookRegistered;
}

GuiComboBox::~GuiComboBox() {
  if (!dropDown) return;
  // The list outlives the box only as an orphan that closes itself.
  GuiComboBoxDropDown* list = dropDown;
  list->owner = nullptr;
  dropDown = nullptr;
  dropDownOpen = false;
  if (window && !window->popups.empty() && window->popups.back() == list) {
    window->closeTopPopup(true);
  }
}

int GuiComboBox::addItem(int itemId, const std::string& label) {
  items.push_back(Item{itemId, label});
  if (selectedIndex < 0) selectedIndex = 0;
  invalidate();
  return count() - 1;
}

void GuiComboBox::clear() {
  items.clear();
  selectedIndex = -1;
  invalidate();
}

int GuiComboBox::getSelectedId() const {
  return selectedIndex >= 0 && selectedIndex < count() ? items[size_t(selectedIndex)].id : -1;
}

std::string GuiComboBox::getSelectedLabel() const {
  return selectedIndex >= 0 && selectedIndex < count() ? items[size_t(selectedIndex)].label
                                                       : std::string();
}

void GuiComboBox::setSelectedIndex(int index, bool notify) {
  if (index < 0 || index >= count()) {
    selectedIndex = -1;
    invalidate();
    return;
  }
  selectedIndex = index;
  invalidate();
  if (notify && window) {
    window->dispatchCommand(GUI_CMD_COMBOBOX_CHANGED, id, items[size_t(index)].id, this);
  }
}

void GuiComboBox::setSelectedId(int itemId, bool notify) {
  for (int i = 0; i < count(); ++i) {
    if (items[size_t(i)].id == itemId) {
      setSelectedIndex(i, notify);
      return;
    }
  }
}

bool GuiComboBox::getValueText(std::string& out) const {
  out = getSelectedLabel();
  return true;
}

bool GuiComboBox::setValueText(const std::string& text) {
  if (text.empty()) {
    setSelectedIndex(-1, false);
    return true;
  }
  for (int i = 0; i < count(); ++i) {
    if (items[size_t(i)].label == text) {
      setSelectedIndex(i, true);
      return true;
    }
  }
  return false;
}

void GuiComboBox::openDropDown() {
  if (dropDownOpen || !window || items.empty()) return;
  // Below the box; above it when only there the whole list fits.
  const int windowH = window->h;
  int top = y + h;
  if (top + dropDownHeight > window->y + windowH && y - dropDownHeight >= window->y) {
    top = y - dropDownHeight;
  }
  // The list is positioned relative to the window, as addChild expects.
  auto* list = new GuiComboBoxDropDown(parent, id, x - window->x, top - window->y, w,
                                       dropDownHeight, background, font, this);
  for (const Item& item : items) list->addItem(item.id, item.label);
  if (selectedIndex >= 0 && selectedIndex < count()) list->setSelectedIndex(selectedIndex);
  dropDown = list;
  dropDownOpen = true;
  mClosedByWindow = false;
  window->addChild(list);
  window->openPopup(list);
  list->ensureSelectionVisible();
  list->focused = true;
  invalidate();
}

void GuiComboBox::closeDropDown(bool) {
  if (!dropDownOpen || !window) return;
  GuiComboBoxDropDown* list = dropDown;
  // Forget the list first: its deletion must not report back as a loss.
  dropDown = nullptr;
  dropDownOpen = false;
  if (list) {
    list->owner = nullptr;
    // Close the drop-down's popup, and with it anything opened above it.
    auto it = std::find(window->popups.begin(), window->popups.end(), list);
    if (it != window->popups.end()) {
      window->closePopupsAfter(list);
      window->closeTopPopup(true);
    }
  }
  invalidate();
}

void GuiComboBox::dropDownGone(GuiComboBoxDropDown* gone) {
  if (!gone || gone != dropDown) return;
  dropDown = nullptr;
  dropDownOpen = false;
  mClosedByWindow = true;
  invalidate();
}

void GuiComboBox::onDropDownSelected(int index) {
  setSelectedIndex(index, true);
  closeDropDown(true);
}

void GuiComboBox::toggleDropDown() {
  if (dropDownOpen) {
    closeDropDown(true);
  } else {
    openDropDown();
  }
}

void GuiComboBox::update(Uint32) {
  // A frame has passed since the window took the drop-down away.
  mClosedByWindow = false;
}

void GuiComboBox::loseFocus() {
  if (dropDownOpen) closeDropDown(true);
}

bool GuiComboBox::usesKey(const SDL_Keysym& key) const {
  if (!focused || dropDownOpen) return false;
  switch (key.sym) {
    case SDLK_RETURN:
    case SDLK_SPACE:
    case SDLK_DOWN:
      return count() > 0;
    case SDLK_UP:
      return selectedIndex > 0;
    default:
      return false;
  }
}

void GuiComboBox::handleEvent(GuiEvent& event) {
  if (!event.raw) return;
  const SDL_Event& raw = *event.raw;
  if (raw.type == SDL_KEYDOWN) {
    if (!focused) return;
    switch (raw.key.keysym.sym) {
      case SDLK_RETURN:
      case SDLK_SPACE:
      case SDLK_DOWN:
        if (!dropDownOpen) openDropDown();
        break;
      case SDLK_UP:
        if (!dropDownOpen && selectedIndex > 0) setSelectedIndex(selectedIndex - 1, true);
        break;
      default:
        break;
    }
    return;
  }
  if (raw.type == SDL_MOUSEBUTTONDOWN && raw.button.button == SDL_BUTTON_LEFT) {
    if (!GuiRectContains(rect(), raw.button.x, raw.button.y)) {
      focused = false;
      invalidate();
      return;
    }
    focused = true;
    if (mClosedByWindow) {
      // This very press closed the list (it fell outside the popup): a
      // click on the box while open closes, it does not reopen.
      mClosedByWindow = false;
      invalidate();
      return;
    }
    toggleDropDown();
  }
}
