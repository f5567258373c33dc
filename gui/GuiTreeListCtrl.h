// GuiTreeListCtrl: a forest of items in rows under a header of titled,
// fixed-width columns.
//
// Each item has an id, one text per column, a parent and an expanded flag;
// the children of a collapsed item are hidden. A plus/minus box in the first
// column toggles an item that has children; one item can be selected. Both
// changes reach the window as commands (GUI_CMD_TREE_SELECTION_CHANGED,
// GUI_CMD_TREE_EXPANSION_CHANGED) with the item's id as parameter. Scrolling
// works as in the list control (GuiScrollArea), below a header one row
// high. An item's index is its position in `items` and stays valid until
// clear().
//
// While it has the keyboard the tree moves its selection with Up/Down,
// Page Up/Down and Home/End; Right unfolds a folded item or goes to the
// first child of an unfolded one, Left folds an unfolded item or goes to
// the parent. Each change reaches the window as the mouse's would.
#pragma once

#include <SDL_ttf.h>

#include <string>
#include <vector>

#include "GuiObject.h"
#include "GuiScrollArea.h"
#include "GuiTextTexture.h"

class GuiTreeListCtrl : public GuiObject {
 public:
  struct Column {
    std::string title;
    int width = 0;
  };
  struct Item {
    int id = 0;
    std::vector<std::string> cells;  // one per column; may be shorter
    int parent = -1;                 // item index, -1 for a root
    std::vector<int> children;       // item indexes in insertion order
    bool expanded = true;
    int depth = 0;
    bool shown = false;  // has a row: no ancestor is collapsed
  };

  static constexpr int kScrollBarSize = 14;
  static constexpr int kDefaultItemHeight = 20;
  static constexpr int kIndent = 16;        // per depth level
  static constexpr int kTextPadding = 4;
  static constexpr int kTwistySize = 8;

  GuiTreeListCtrl(GuiObject* parent, int id, int x, int y, int w, int h, SDL_Color background,
                  TTF_Font* font);
  ~GuiTreeListCtrl() override;

  std::vector<Column> columns;
  std::vector<Item> items;
  std::vector<int> roots;
  SDL_Color background;
  SDL_Color textColor{0, 0, 0, 255};
  SDL_Color selectionColor{0, 120, 215, 255};
  SDL_Color selectedTextColor{255, 255, 255, 255};
  SDL_Color headerBackground{225, 225, 225, 255};
  SDL_Color headerTextColor{0, 0, 0, 255};
  SDL_Color gridColor{210, 210, 210, 255};
  SDL_Color twistyColor{90, 90, 90, 255};
  TTF_Font* font;
  int itemHeight = kDefaultItemHeight;
  // Offsets, bars, wheel and page steps of the rows below the header.
  GuiScrollArea scroll{kScrollBarSize, 16};
  int selectedIndex = -1;

  int addColumn(const std::string& title, int width);
  void setColumnWidth(int index, int width);
  const Column* getColumn(int index) const;
  int totalColumnsWidth() const;

  // A parentIndex outside the items makes a root. Returns the new index.
  int addItem(int parentIndex, int id, const std::vector<std::string>& cells);
  // Removes all items (columns stay), the selection and the scroll offsets.
  void clear();
  int count() const { return int(items.size()); }
  const Item* getItem(int index) const;
  const Item* getSelectedItem() const { return getItem(selectedIndex); }
  int getSelectedIndex() const { return selectedIndex; }
  int getSelectedId() const;
  int getItemIndexAtRow(int row) const;
  bool isExpanded(int index) const;
  // An invalid index clears the selection silently; a valid one is selected,
  // scrolled into view and, with notify, reported to the window.
  void setSelectedIndex(int index, bool notify);
  // Only a real change counts: it is stored, shown and, with notify,
  // reported to the window.
  void setExpanded(int index, bool expanded, bool notify);
  // First cells from the root down, joined by "/"; "/" and "\" inside a
  // cell are preceded by "\". Empty for an invalid index.
  std::string itemPath(int index) const;

  // The selected item's path ("" for none).
  bool getValueText(std::string& out) const override;
  // "" clears the selection; a path selects the first item (in index order)
  // with that path after expanding its ancestors; an unknown path fails.
  bool setValueText(const std::string& path) override;

  int headerHeight() const { return columns.empty() ? 0 : itemHeight; }
  // Item indexes in display order (worked out again when items were added
  // out of that order).
  const std::vector<int>& visibleRows() const;
  int contentHeight() const { return mShownCount * itemHeight; }
  int contentWidth() const { return totalColumnsWidth(); }
  int viewWidth() const { return scroll.viewWidth(); }
  int viewHeight() const { return scroll.viewHeight(); }
  // The row position of an item: its own row, or for an item under a
  // folded parent the row of its nearest shown ancestor; -1 for an
  // invalid index.
  int rowOf(int index) const;

  // Visible row position under a window point, -1 outside the rows.
  int hitTestRow(int px, int py) const;
  bool hitTestTwisty(int px, int itemIndex) const;
  void rebuildVisibleOrder();
  // Gives a newly added item its row without walking the whole tree.
  void insertVisibleRow(int index);
  void ensureSelectionVisible();
  void scrollToTop();
  void updateMetrics();
  void updateScrollbarsLayout();

  bool wantsMouseWheel() const override { return true; }
  bool usesKey(const SDL_Keysym& key) const override;
  bool wantsRenderCache() const override { return true; }
  const char* className() const override { return "GuiTreeListCtrl"; }
  void render(SDL_Renderer* renderer) override;
  void resize(SDL_Renderer* renderer, int newW, int newH) override;
  void handleEvent(GuiEvent& event) override;
  void refreshLayout() override;

 protected:
  void renderHeader(SDL_Renderer* renderer);
  void renderRows(SDL_Renderer* renderer);
  void onMouseDown(const SDL_MouseButtonEvent& button);
  void onMouseUp(const SDL_MouseButtonEvent& button);
  void onMouseMove(const SDL_MouseMotionEvent& motion);
  void onMouseWheel(const SDL_MouseWheelEvent& wheel);
  // Keyboard navigation; true when the key was used.
  bool onKeyDown(const SDL_KeyboardEvent& key);

 private:
  void changed();
  // Lays out again when the control moved or changed size.
  void syncLayout();
  // Selects the item and reports it, unless it is selected already (then
  // it is only scrolled into view).
  void moveSelection(int index);
  // Draws `text` at `left`, centred in the row starting at `top`, through
  // `shown`, which keeps it for the next frame.
  void drawText(SDL_Renderer* renderer, GuiTextTexture& shown, const std::string& text, SDL_Color color,
                int left, int top);
  // The column titles, one per column.
  std::vector<GuiTextTexture> mTitleTexts;
  // The cells of the rows in view, kept while their rows stay: cell c of
  // row r uses slot (r mod the row slots) x columns + c, with one row slot
  // more than a view can show at once.
  std::vector<GuiTextTexture> mCellTexts;
  // The rows in display order; stale after an item was added anywhere but
  // at the end, and then collected again when they are next needed, so
  // that adding n items costs linear time in any order.
  mutable std::vector<int> mRows;
  mutable bool mRowsStale = false;
  int mShownCount = 0;  // items with a row
  void collectRows() const;
};
