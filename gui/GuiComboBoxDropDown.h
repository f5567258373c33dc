// GuiComboBoxDropDown: the list a combo box opens as a window popup.
//
// A GuiListCtrl with a link back to the box that opened it. The arrow keys
// move its selection; Return or keypad Enter picks the selected row,
// Escape closes it; a click on a row other than the selected one picks
// that row. The window owns it and deletes it when its popup closes; the
// box is told so that it never keeps a pointer to a deleted list.
#pragma once

#include "GuiListCtrl.h"

class GuiComboBox;

class GuiComboBoxDropDown : public GuiListCtrl {
 public:
  GuiComboBoxDropDown(GuiObject* parent, int id, int x, int y, int w, int h, SDL_Color background,
                      TTF_Font* font, GuiComboBox* owner);
  ~GuiComboBoxDropDown() override;

  GuiComboBox* owner;  // cleared when the box goes first

  const char* className() const override { return "GuiComboBoxDropDown"; }
  void handleEvent(GuiEvent& event) override;

 private:
  // Closes through the box, or by itself once the box is gone.
  void close();
  void pickSelected();
};
