// GuiMenuBar: a horizontal bar of top-level menu labels.
//
// Each entry opens its GuiMenu as a popup of the window, right below the
// entry. While a menu is open, moving along the bar switches menus (the
// window asks the bar through IMenuBar), Left and Right in a menu go to the
// neighbouring entries, and Alt with an entry's mnemonic opens that entry.
// The bar owns its menus and keeps them between openings.
//
// Sources: GuiMenuBar.cpp (entries, layout, input), GuiMenuRender.cpp
// (drawing).
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>
#include <vector>

#include "GuiMenu.h"
#include "GuiObject.h"
#include "GuiRoles.h"

class GuiMenuBar : public GuiObject, public IMenuBar {
 public:
  // Padding added to each entry's text width (12 on either side).
  static constexpr int kEntryPadding = 24;

  struct TopMenu {
    std::string label;  // with mnemonic marks
    GuiMenu* menu = nullptr;  // owned
    int x = 0;          // offset from the bar's left edge
    int width = 0;
  };

  GuiMenuBar(GuiObject* parent, int id, SDL_Color color, std::string name, TTF_Font* font);
  ~GuiMenuBar() override;

  std::vector<TopMenu> menus;
  TTF_Font* font;
  SDL_Color color;
  int activeIndex = -1;

  // Appends an entry; the bar takes ownership of `menu`.
  void addTopMenu(const std::string& label, GuiMenu* menu);
  // Opens the entry whose label equals `label` exactly; false if none.
  bool openTopMenuLabel(const std::string& label);
  void openNextTopMenu();
  void openPrevTopMenu();
  // Opens the entry whose mnemonic is `key` when only Alt (and perhaps
  // Shift) is held; true when an entry opened.
  bool openByMnemonic(int key, unsigned modifiers) override;

  // IMenuBar
  int openMenuIndex() const override { return activeIndex; }
  void resetOpenMenu() override;
  int hitTopIndex(int px, int py) const override;
  void openTopMenuIndex(int index) override;

  bool partRect(const std::string& part, SDL_Rect& out) const override;
  bool wantsRenderCache() const override { return true; }
  const char* className() const override { return "GuiMenuBar"; }
  void render(SDL_Renderer* renderer) override;
  void handleEvent(GuiEvent& event) override;
  // Takes the parent's width and places the entries from the left.
  void refreshLayout() override;

 private:
  // The entries' labels as drawn, one per entry.
  std::vector<GuiTextTexture> mLabels;
};
