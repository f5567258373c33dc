// GuiComboBox: one selected text out of a list of (id, label) items.
//
// The box shows the selected label and a down arrow at its right end. A
// left click, Return, Space or Down opens a drop-down list below it as a
// popup of the window (above it when the window has no room below);
// picking a row there selects the item, closes the drop-down and raises
// GUI_CMD_COMBOBOX_CHANGED with the item's id. The arrow is a small
// built-in image, one texture per renderer, released through the engine's
// renderer release hook when the renderer goes.
//
// Sources: GuiComboBox.cpp (items, selection, drop-down, input),
// GuiComboBoxRender.cpp (drawing and the arrow textures).
#pragma once

#include <SDL_ttf.h>

#include <string>
#include <vector>

#include "GuiObject.h"
#include "GuiTextTexture.h"

class GuiComboBoxDropDown;

class GuiComboBox : public GuiObject {
 public:
  struct Item {
    int id = 0;
    std::string label;
  };

  GuiComboBox(GuiObject* parent, int id, int x, int y, int w, int h, SDL_Color background,
              SDL_Color textColor, TTF_Font* font, int dropDownHeight);
  ~GuiComboBox() override;

  std::vector<Item> items;
  int selectedIndex = -1;
  TTF_Font* font;
  SDL_Color background;
  SDL_Color textColor;
  SDL_Color borderColor{80, 80, 80, 255};
  bool dropDownOpen = false;
  GuiComboBoxDropDown* dropDown = nullptr;  // owned by the window
  int dropDownHeight;
  int arrowWidth = 18;

  // Appends an item and returns its index; the first one becomes selected
  // (without a command).
  int addItem(int id, const std::string& label);
  // Removes all items and the selection; an open drop-down stays open.
  void clear();
  int count() const { return int(items.size()); }
  int getSelectedIndex() const { return selectedIndex; }
  int getSelectedId() const;
  std::string getSelectedLabel() const;
  GuiComboBoxDropDown* getDropDown() const { return dropDown; }
  // An index outside the items clears the selection silently; a valid one
  // is selected and, with notify, announced to the window.
  void setSelectedIndex(int index, bool notify);
  // Selects the first item with that id; an absent id changes nothing.
  void setSelectedId(int itemId, bool notify);

  // The selected label ("" for none).
  bool getValueText(std::string& out) const override;
  // "" clears the selection silently; a label selects its first item and
  // announces it; an unknown label fails.
  bool setValueText(const std::string& text) override;

  void openDropDown();
  void closeDropDown(bool unused = false);
  // A row picked in the drop-down: select it, announce it, close.
  void onDropDownSelected(int index);
  // Called by a drop-down that is being deleted (for instance by the
  // window closing its popups after a press outside them).
  void dropDownGone(GuiComboBoxDropDown* gone);

  bool wantsRenderCache() const override { return true; }
  const char* className() const override { return "GuiComboBox"; }
  void update(Uint32 now) override;
  void render(SDL_Renderer* renderer) override;
  void handleEvent(GuiEvent& event) override;
  bool usesKey(const SDL_Keysym& key) const override;
  void loseFocus() override;
  void refreshLayout() override {}

  // Destroys the arrow texture made for `renderer` and forgets it. The
  // engine calls it for every renderer about to be destroyed.
  static void ReleaseArrowTexture(SDL_Renderer* renderer);
  // Number of renderers with a cached arrow entry (for diagnostics).
  static size_t ArrowCacheSize();

 private:
  GuiTextTexture mLabel;  // the selected label, drawn once per change
  void toggleDropDown();
  // The drop-down was taken away by the window during the event being
  // handled: a press on the box in that same event must not reopen it.
  bool mClosedByWindow = false;
};
