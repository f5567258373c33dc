// GuiListCtrl: a single-column list of text items with one selection.
//
// Items carry an integer id and a UTF-8 text and are drawn in one font.
// The list scrolls (GuiScrollArea) vertically and horizontally by wheel
// (Shift+wheel goes sideways), thumb drags and page clicks on its scroll
// bars, and moves its selection with the arrow keys, Home/End and Page
// Up/Down while it has the keyboard. It raises no command: owners read the selection when they need
// it. The file dialog lists directories in it; the combo box's drop-down is
// one.
//
// Sources: GuiListCtrl.cpp (items, selection, layout, drawing),
// GuiListCtrlInput.cpp (mouse, wheel and keys).
#pragma once

#include <SDL_ttf.h>

#include <string>
#include <vector>

#include "GuiObject.h"
#include "GuiScrollArea.h"
#include "GuiTextTexture.h"

class GuiListCtrl : public GuiObject {
 public:
  struct Item {
    int id = 0;
    std::string text;
    mutable int width = 0;  // the text's width in `font`, measured once when added
  };

  // Thickness of both scroll bars.
  static constexpr int kScrollBarSize = 14;
  // Row height without a font.
  static constexpr int kDefaultItemHeight = 20;
  // Space left of (and, for the content width, right of) each row's text.
  static constexpr int kTextPadding = 4;

  GuiListCtrl(GuiObject* parent, int id, int x, int y, int w, int h, SDL_Color background,
              TTF_Font* font);
  ~GuiListCtrl() override;

  bool layoutDirty = true;
  std::vector<Item> items;
  SDL_Color background;
  SDL_Color textColor{0, 0, 0, 255};
  SDL_Color selectionColor{0, 120, 215, 255};
  SDL_Color selectedTextColor{255, 255, 255, 255};
  TTF_Font* font;
  int itemHeight = kDefaultItemHeight;
  // Offsets, bars, wheel and page steps of the rows.
  GuiScrollArea scroll{kScrollBarSize, 16};
  int selectedIndex = -1;

  // Appends an item and returns its index.
  int addItem(int id, const std::string& text);
  // Removes the item at the index (the selection follows its item; a
  // removed selected item leaves none); false for an index out of range.
  bool removeItem(int index);
  // Removes every item, the selection and the scroll offsets.
  void clear();
  int count() const { return int(items.size()); }
  const Item* getItem(int index) const;
  const Item* getSelectedItem() const { return getItem(selectedIndex); }
  int getSelectedIndex() const { return selectedIndex; }
  int getSelectedId() const;
  // An index outside the items clears the selection; a valid one is
  // selected and scrolled into view. Notifies nobody.
  void setSelectedIndex(int index);

  // The selected text ("" for none).
  bool getValueText(std::string& out) const override;
  // "" clears the selection; otherwise selects the first item with exactly
  // that text, or fails and keeps the selection.
  bool setValueText(const std::string& text) override;

  // Row under a window point; -1 outside the rows' view area or below the
  // last row.
  int hitTestItemIndex(int px, int py) const;
  void scrollToTop();
  void ensureSelectionVisible();
  void updateMetrics();
  void updateScrollbarsLayout();

  int contentHeight() const { return count() * itemHeight; }
  // Widest text plus its padding on both sides; 0 without font or items.
  int contentWidth() const;
  // The rows' area: the control less the visible scroll bars.
  int viewWidth() const { return scroll.viewWidth(); }
  int viewHeight() const { return scroll.viewHeight(); }

  bool wantsMouseWheel() const override { return true; }
  bool usesKey(const SDL_Keysym& key) const override;
  bool wantsRenderCache() const override { return true; }
  const char* className() const override { return "GuiListCtrl"; }
  void render(SDL_Renderer* renderer) override;
  void resize(SDL_Renderer* renderer, int newW, int newH) override;
  void handleEvent(GuiEvent& event) override;
  void refreshLayout() override;

 protected:
  void renderItems(SDL_Renderer* renderer);
  void onMouseDown(const SDL_MouseButtonEvent& button);
  void onMouseUp(const SDL_MouseButtonEvent& button);
  void onMouseMove(const SDL_MouseMotionEvent& motion);
  void onMouseWheel(const SDL_MouseWheelEvent& wheel);
  // Arrow keys, Home/End and Page Up/Down; true when the key was used.
  bool onKeyDown(const SDL_KeyboardEvent& key);

 private:
  // The widest item's text width, kept as items come and go so that a
  // layout does not measure every item.
  mutable int mWidest = 0;
  // The font the widths were measured in; another font measures again.
  mutable TTF_Font* mMeasuredFont = nullptr;
  // The texts of the rows in view, kept while their rows stay: the row of
  // item i uses slot i mod the slot count, one more than the rows a view
  // can show at once.
  std::vector<GuiTextTexture> mRowTexts;
  int measure(const std::string& text) const;
  void remeasureIfFontChanged() const;
};
