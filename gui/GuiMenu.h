// GuiMenu: a popup list of menu items.
//
// An item either raises GUI_CMD_MENU with its id or opens a sub-menu, a new
// GuiMenu built on demand by the item's fillSubmenu callback. Labels carry
// keyboard mnemonics marked with "&" ("&Open" underlines the O, "&&" is a
// plain ampersand). A menu is driven by the pointer (hover highlights, a
// press chooses) and by the keyboard (arrows, Return, Escape, mnemonics).
//
// A menu opened from a GuiMenuBar belongs to the bar: closing its popup only
// takes it out of the window. Sub-menus and free-standing menus belong to
// the window once opened and are destroyed when their popup closes.
//
// Sources: GuiMenu.cpp (items, mnemonics, input), GuiMenuRender.cpp
// (drawing, shared with the menu bar).
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <functional>
#include <string>
#include <vector>

#include "GuiObject.h"
#include "GuiRoles.h"
#include "GuiTextTexture.h"

class GuiMenu;
class GuiMenuBar;

// Splits a label into the text to show and its mnemonic: "&" marks the next
// character, "&&" shows one "&". UTF-8 sequences are kept whole; with
// several marks the last wins. Without a mark mnemonicOffset is -1 and
// mnemonicLength 0; a trailing "&" marks nothing.
void parse_mnemonic(const std::string& label, std::string& display, int& mnemonicOffset,
                    int& mnemonicLength);

// The code point of the mnemonic character of a label, lower-cased for
// ASCII letters; 0 when the label has none.
Sint32 GuiMnemonicCodepoint(const std::string& label);

struct GuiMenuItem {
  int id = 0;              // sent with GUI_CMD_MENU
  std::string label;       // with mnemonic marks
  bool hasSubmenu = false;
  std::function<void(GuiMenu*)> fillSubmenu;  // populates a fresh sub-menu
  std::string name;        // part name for partRect and scripts
};

class GuiMenu : public GuiObject, public IMenuBarMenu {
 public:
  // Sub-menus open this wide.
  static constexpr int kSubmenuWidth = 240;
  // Row height when there is no font to ask.
  static constexpr int kDefaultLineHeight = 25;

  GuiMenu(GuiObject* parent, int id, int x, int y, int w, int h, SDL_Color color,
          std::string name, TTF_Font* font);
  ~GuiMenu() override;

  TTF_Font* font;
  SDL_Color color;                 // background
  std::vector<GuiMenuItem*> items;  // owned; filled by the owner
  int highlighted = -1;
  bool openedFromBar = false;
  GuiMenu* parentMenu = nullptr;   // null for a top-level menu
  int parentIndex = -1;
  GuiMenu* openSubmenu = nullptr;
  GuiMenuBar* menuBar = nullptr;   // the bar that owns this menu, if any

  // Appends an item that raises GUI_CMD_MENU with `itemId`.
  GuiMenuItem* addItem(int itemId, const std::string& label, const std::string& itemName = "");
  // Appends an item that opens a sub-menu filled by `fill`.
  GuiMenuItem* addSubmenu(const std::string& label, std::function<void(GuiMenu*)> fill,
                          const std::string& itemName = "");
  // The first item with that id, or null (scripts name the item a command
  // came from this way).
  const GuiMenuItem* itemById(int itemId) const;

  // TTF_FontLineSkip + 5, or kDefaultLineHeight without a usable font.
  int lineHeight() const;
  // The item row under an absolute point, -1 outside the rows.
  int rowAt(int px, int py) const;

  // Opens the sub-menu of item `index` (closing popups after this menu).
  void openSubmenuAt(int index);

  bool ownedByMenuBar() const override { return openedFromBar; }

  bool partRect(const std::string& part, SDL_Rect& out) const override;
  bool wantsRenderCache() const override { return true; }
  const char* className() const override { return "GuiMenu"; }
  void render(SDL_Renderer* renderer) override;
  void handleEvent(GuiEvent& event) override;
  void onMouseLeave() override;
  // The height follows the item count.
  void refreshLayout() override;

 private:
  void handleKey(const SDL_KeyboardEvent& key);
  void handleMotion(int px, int py);
  void handlePress(int px, int py);
  // Chooses item `index`: a sub-menu opens, any other item raises its
  // command and closes every popup.
  void activate(int index);
  void setHighlight(int index);
  // Closes the popups above this one and forgets the open sub-menu.
  void closeSubmenu();
  void forgetSubmenu();

  // The items' labels as drawn, one per item.
  std::vector<GuiTextTexture> mLabels;
};

// Draws a label's display text at (textX, vertically centred in the row
// rowY..rowY+rowH) in `color`, the mnemonic character underlined in
// `underline`. `shown` keeps the drawn text for the next frame.
void GuiDrawMenuLabel(SDL_Renderer* renderer, GuiTextTexture& shown, TTF_Font* font,
                      const std::string& label, int textX, int rowY, int rowH, SDL_Color color,
                      SDL_Color underline);
// Width of a label's display text; 0 without a font.
int GuiMenuLabelWidth(TTF_Font* font, const std::string& label);
