// GuiComboBoxDropDown: keys and clicks of a combo box's open list.
#include "GuiComboBoxDropDown.h"

#include "GuiComboBox.h"
#include "GuiWindow.h"

GuiComboBoxDropDown::GuiComboBoxDropDown(GuiObject* parent_, int id_, int x_, int y_, int w_,
                                         int h_, SDL_Color background_, TTF_Font* font_,
                                         GuiComboBox* owner_)
    : GuiListCtrl(parent_, id_, x_, y_, w_, h_, background_, font_), owner(owner_) {}

GuiComboBoxDropDown::~GuiComboBoxDropDown() {
  // Lets the box drop its pointer and mark the close as the window's, so the same press on the box
  // does not reopen it.
  if (owner) owner->dropDownGone(this);
  owner = nullptr;
}

void GuiComboBoxDropDown::close() {
  if (owner) {
    // closeDropDown clears owner and closes this popup, which may delete this object, so nothing
    // may touch members after it.
    owner->closeDropDown(true);
    return;
  }
  // An orphan (its box was deleted while it was open) closes itself.
  if (window && !window->popups.empty() && window->popups.back() == this) {
    window->closeTopPopup(true);
  }
}

void GuiComboBoxDropDown::pickSelected() {
  // An orphan, or a list with no selection, just closes and raises no command.
  if (owner && selectedIndex >= 0) {
    owner->onDropDownSelected(selectedIndex);
  } else {
    close();
  }
}

void GuiComboBoxDropDown::handleEvent(GuiEvent& event) {
  if (!event.raw) return;
  const SDL_Event& raw = *event.raw;
  if (raw.type == SDL_KEYDOWN) {
    switch (raw.key.keysym.sym) {
      case SDLK_ESCAPE:
        close();
        return;
      case SDLK_RETURN:
      case SDLK_KP_ENTER:
        pickSelected();
        return;
      default:
        GuiListCtrl::handleEvent(event);
        return;
    }
  }
  if (raw.type == SDL_MOUSEBUTTONDOWN && raw.button.button == SDL_BUTTON_LEFT) {
    // A click that leaves selectedIndex as it was, such as one on the already selected row, picks
    // nothing and the list stays open.
    const int before = selectedIndex;
    GuiListCtrl::handleEvent(event);
    if (selectedIndex >= 0 && selectedIndex != before) pickSelected();
    return;
  }
  GuiListCtrl::handleEvent(event);
}
