// GuiTreeListCtrl: items, expansion, selection, paths, layout, drawing,
// mouse and keys.
#include "GuiTreeListCtrl.h"

#include <algorithm>

#include "GuiWindow.h"

namespace {
// Sets the renderer's draw colour before filling; the colour stays set on the renderer afterwards,
// so each drawing step here sets its own.
void fill(SDL_Renderer* renderer, const SDL_Rect& r, SDL_Color c) {
  SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
  SDL_RenderFillRect(renderer, &r);
}

void line(SDL_Renderer* renderer, int x1, int y1, int x2, int y2, SDL_Color c) {
  SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
  SDL_RenderDrawLine(renderer, x1, y1, x2, y2);
}

// Puts a backslash before each slash and backslash, so a path splits only at unescaped slashes:
// "a/b" becomes "a\/b" and "a\b" becomes "a\\b".
std::string escapeSegment(const std::string& cell) {
  std::string out;
  out.reserve(cell.size());
  for (char c : cell) {
    if (c == '/' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}
}  // namespace

GuiTreeListCtrl::GuiTreeListCtrl(GuiObject* parent_, int id_, int x_, int y_, int w_, int h_,
                                 SDL_Color background_, TTF_Font* font_)
    : GuiObject(parent_, id_, x_, y_, w_, h_, background_), background(background_), font(font_) {
  // The row height must come from the font before the first layout, because the header height and
  // the scroll line step both use it.
  updateMetrics();
  updateScrollbarsLayout();
}

GuiTreeListCtrl::~GuiTreeListCtrl() {
  items.clear();
  roots.clear();
  mRows.clear();
}

void GuiTreeListCtrl::changed() {
  // Content size depends on the column widths and the number of shown rows, so every structural
  // change lays out the scroll area again before the redraw.
  updateScrollbarsLayout();
  invalidate();
}

int GuiTreeListCtrl::addColumn(const std::string& title, int width) {
  columns.push_back(Column{title, width});
  // The first column also makes the header appear (headerHeight goes from 0 to itemHeight), which
  // is another reason to lay out again.
  changed();
  return int(columns.size()) - 1;
}

void GuiTreeListCtrl::setColumnWidth(int index, int width) {
  if (index < 0 || index >= int(columns.size())) return;
  columns[size_t(index)].width = width;
  changed();
}

const GuiTreeListCtrl::Column* GuiTreeListCtrl::getColumn(int index) const {
  if (index < 0 || index >= int(columns.size())) return nullptr;
  return &columns[size_t(index)];
}

int GuiTreeListCtrl::totalColumnsWidth() const {
  int total = 0;
  for (const Column& c : columns) total += c.width;
  return total;
}

int GuiTreeListCtrl::addItem(int parentIndex, int itemId, const std::vector<std::string>& cells) {
  Item item;
  item.id = itemId;
  item.cells = cells;
  // The new index is taken before the push. The parent check also uses the count from before the
  // push, so an item can never be its own parent.
  const int index = count();
  if (parentIndex >= 0 && parentIndex < count()) {
    item.parent = parentIndex;
    // A child sits one level below its parent: a parent at depth 1 gives depth 2.
    item.depth = items[size_t(parentIndex)].depth + 1;
    items.push_back(std::move(item));
    items[size_t(parentIndex)].children.push_back(index);
  } else {
    items.push_back(std::move(item));
    roots.push_back(index);
  }
  // insertVisibleRow needs the item already stored and already listed among its parent's children.
  insertVisibleRow(index);
  changed();
  return index;
}

void GuiTreeListCtrl::clear() {
  items.clear();
  roots.clear();
  mRows.clear();
  // An empty row list matches an empty tree, so it is not stale. Columns and their title textures
  // are kept.
  mRowsStale = false;
  mShownCount = 0;
  selectedIndex = -1;
  scroll.setOffset(0, 0);
  changed();
}

const GuiTreeListCtrl::Item* GuiTreeListCtrl::getItem(int index) const {
  if (index < 0 || index >= count()) return nullptr;
  return &items[size_t(index)];
}

int GuiTreeListCtrl::getSelectedId() const {
  const Item* item = getSelectedItem();
  return item ? item->id : -1;
}

int GuiTreeListCtrl::getItemIndexAtRow(int row) const {
  const std::vector<int>& rows = visibleRows();
  if (row < 0 || row >= int(rows.size())) return -1;
  return rows[size_t(row)];
}

bool GuiTreeListCtrl::isExpanded(int index) const {
  const Item* item = getItem(index);
  return item && item->expanded;
}

void GuiTreeListCtrl::setSelectedIndex(int index, bool notify) {
  // An invalid index clears the selection without sending a command. A valid one notifies even
  // when it is already selected; moveSelection avoids that.
  if (index < 0 || index >= count()) {
    selectedIndex = -1;
    invalidate();
    return;
  }
  selectedIndex = index;
  ensureSelectionVisible();
  invalidate();
  if (notify && window) {
    window->dispatchCommand(GUI_CMD_TREE_SELECTION_CHANGED, id, items[size_t(index)].id, this);
  }
}

void GuiTreeListCtrl::setExpanded(int index, bool expanded, bool notify) {
  // An unchanged flag returns before anything is rebuilt, so no command is sent.
  if (index < 0 || index >= count() || items[size_t(index)].expanded == expanded) return;
  items[size_t(index)].expanded = expanded;
  // Folding or unfolding hides or shows a whole subtree, so the shown flags and the row order are
  // worked out again for all items.
  rebuildVisibleOrder();
  changed();
  if (notify && window) {
    window->dispatchCommand(GUI_CMD_TREE_EXPANSION_CHANGED, id, items[size_t(index)].id, this);
  }
}

std::string GuiTreeListCtrl::itemPath(int index) const {
  if (index < 0 || index >= count()) return std::string();
  std::vector<std::string> segments;
  // Parents always come before their children, so the walk ends.
  for (int i = index; i >= 0; i = items[size_t(i)].parent) {
    const Item& item = items[size_t(i)];
    segments.push_back(item.cells.empty() ? std::string() : escapeSegment(item.cells.front()));
  }
  std::string path;
  for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
    // A slash goes before every segment but the first. With an empty root text and a child "x",
    // the second test still adds it, giving "/x"; a root "a" with child "b/c" gives "a/b\/c".
    if (!path.empty() || it != segments.rbegin()) path += '/';
    path += *it;
  }
  return path;
}

bool GuiTreeListCtrl::getValueText(std::string& out) const {
  out = selectedIndex >= 0 ? itemPath(selectedIndex) : std::string();
  return true;
}

bool GuiTreeListCtrl::setValueText(const std::string& path) {
  if (path.empty()) {
    setSelectedIndex(-1, true);
    return true;
  }
  // Each item's path is built and compared in index order, so the first match wins and the cost
  // grows with items times depth.
  for (int i = 0; i < count(); ++i) {
    if (itemPath(i) != path) continue;
    std::vector<int> ancestors;
    for (int p = items[size_t(i)].parent; p >= 0; p = items[size_t(p)].parent) ancestors.push_back(p);
    // Ancestors are unfolded from the root down, each with notify. Only those that really change
    // send an expansion command, and the selection command follows.
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) setExpanded(*it, true, true);
    setSelectedIndex(i, true);
    return true;
  }
  return false;
}

void GuiTreeListCtrl::collectRows() const {
  // Depth first, pre-order, with a stack of its own: a deep chain of items
  // must not exhaust the call stack.
  mRows.clear();
  // The roots, and later the children, are pushed in reverse so the first one is popped first.
  // With roots [0,3] and children [1,2] under 0, the rows come out 0,1,2,3.
  std::vector<int> pending(roots.rbegin(), roots.rend());
  while (!pending.empty()) {
    const int current = pending.back();
    pending.pop_back();
    mRows.push_back(current);
    const Item& item = items[size_t(current)];
    if (item.expanded) pending.insert(pending.end(), item.children.rbegin(), item.children.rend());
  }
  mRowsStale = false;
}

const std::vector<int>& GuiTreeListCtrl::visibleRows() const {
  // A stale list is collected lazily, only when someone first asks for it.
  if (mRowsStale) collectRows();
  return mRows;
}

void GuiTreeListCtrl::rebuildVisibleOrder() {
  collectRows();
  for (Item& item : items) item.shown = false;
  // Only items reached through expanded parents get a row; collectRows has already cleared the
  // stale flag.
  for (int index : mRows) items[size_t(index)].shown = true;
  mShownCount = int(mRows.size());
}

void GuiTreeListCtrl::insertVisibleRow(int index) {
  Item& item = items[size_t(index)];
  if (item.parent >= 0) {
    const Item& parentItem = items[size_t(item.parent)];
    // A child has a row only when its parent has one and is unfolded; a root always has one.
    item.shown = parentItem.shown && parentItem.expanded;
  } else {
    item.shown = true;
  }
  if (!item.shown) return;
  // The count grows even while the list is stale, so contentHeight stays right without collecting
  // the rows.
  ++mShownCount;
  if (mRowsStale) return;
  // The row goes right below the last row of the parent's subtree as it
  // was before this item came (for a root: below everything); follow the
  // last shown children down.
  int last = -1;
  // Example: parent P, unfolded, with children [A,B,C], where C is new. The first step looks at
  // the two older children and moves to B; B has no children, so the walk stops with last = B.
  if (item.parent >= 0) {
    last = item.parent;
    for (;;) {
      const Item& current = items[size_t(last)];
      const std::vector<int>& kids = current.children;
      // The parent's own last child is the new item itself.
      const size_t older = last == item.parent ? kids.size() - 1 : kids.size();
      if (!current.expanded || older == 0) break;
      last = kids[older - 1];
    }
  }
  // Items mostly come in display order, where that row is the last one;
  // anywhere else the order is collected again when it is next needed.
  if (item.parent < 0 || (!mRows.empty() && mRows.back() == last)) {
    // A root always follows every existing row, so it can be appended.
    mRows.push_back(index);
  } else {
    mRowsStale = true;
  }
}

void GuiTreeListCtrl::updateMetrics() {
  // Without a font the current itemHeight (20 by default) stays. Otherwise the line skip is
  // preferred, plus 4 pixels: a skip of 17 gives rows 21 high.
  if (!font) return;
  const int skip = TTF_FontLineSkip(font);
  const int height = TTF_FontHeight(font);
  if (skip > 0) {
    itemHeight = skip + 4;
  } else if (height > 0) {
    itemHeight = height + 4;
  } else {
    itemHeight = 24;
  }
}

void GuiTreeListCtrl::updateScrollbarsLayout() {
  // The rows scroll below the header.
  scroll.setBounds(x, y + headerHeight(), w, h - headerHeight());
  scroll.setContentSize(contentWidth(), contentHeight());
  // The wheel and arrow steps of the scroll area move one row.
  scroll.setLineStep(itemHeight);
  scroll.layout();
}

void GuiTreeListCtrl::syncLayout() {
  // Lays out again only when the stored bounds differ from the current ones; this is cheap to call
  // before any use of the offsets.
  if (!scroll.laidOutAt(x, y + headerHeight(), w, h - headerHeight())) updateScrollbarsLayout();
}

void GuiTreeListCtrl::refreshLayout() {
  updateMetrics();
  updateScrollbarsLayout();
}

void GuiTreeListCtrl::resize(SDL_Renderer* renderer, int newW, int newH) {
  GuiObject::resize(renderer, newW, newH);
  changed();
}

void GuiTreeListCtrl::ensureSelectionVisible() {
  // A selection hidden under a folded parent is not scrolled to, and nothing happens while the
  // view has no height.
  if (selectedIndex < 0 || selectedIndex >= count() || !items[size_t(selectedIndex)].shown) return;
  syncLayout();
  if (viewHeight() <= 0) return;
  // The row's top is given in content pixels: row 5 with rows 20 high gives 100.
  scroll.makeRowVisible(rowOf(selectedIndex) * itemHeight, itemHeight);
  invalidate();
}

void GuiTreeListCtrl::scrollToTop() {
  syncLayout();
  scroll.setOffsetY(0);
  invalidate();
}

int GuiTreeListCtrl::rowOf(int index) const {
  if (index < 0 || index >= count()) return -1;
  while (items[size_t(index)].parent >= 0 && !items[size_t(index)].shown) index = items[size_t(index)].parent;
  const std::vector<int>& rows = visibleRows();
  const auto found = std::find(rows.begin(), rows.end(), index);
  return found == rows.end() ? -1 : int(found - rows.begin());
}

int GuiTreeListCtrl::hitTestRow(int px, int py) const {
  const int top = y + headerHeight();
  if (px < x || px >= x + viewWidth() || itemHeight <= 0) return -1;
  if (py < top || py >= top + viewHeight()) return -1;
  // Example: body top 40, rows 20 high, offsetY 30 and py 75 give (75-40+30)/20 = 3.
  const int row = (py - top + scroll.offsetY()) / itemHeight;
  // Rows at or past the number of items with a row are empty space.
  return row < mShownCount ? row : -1;
}

bool GuiTreeListCtrl::hitTestTwisty(int px, int itemIndex) const {
  const Item* item = getItem(itemIndex);
  if (!item || item->children.empty() || columns.empty()) return false;
  // Only x is tested, against the same box renderRows draws. At depth 2 with x 10 and no scroll,
  // bx is 10+32+4 = 46, so pixels 46 to 53 hit.
  const int bx = x + item->depth * kIndent - scroll.offsetX() + kTextPadding;
  return px >= bx && px <= bx + kTwistySize - 1;
}

// --- drawing

void GuiTreeListCtrl::drawText(SDL_Renderer* renderer, GuiTextTexture& shown, const std::string& text,
                               SDL_Color color, int left, int top) {
  if (!shown.update(renderer, font, text, color)) return;
  // Centres the text vertically: a row 21 high with text 15 high draws it 3 pixels down.
  shown.draw(renderer, left, top + (itemHeight - shown.height()) / 2);
}

void GuiTreeListCtrl::render(SDL_Renderer* renderer) {
  if (!renderer) return;
  syncLayout();
  // Draws background, header, rows and then the bars, so the bars lie on top.
  fill(renderer, rect(), background);
  renderHeader(renderer);
  renderRows(renderer);
  scroll.renderBars(renderer);
}

void GuiTreeListCtrl::renderHeader(SDL_Renderer* renderer) {
  if (columns.empty()) return;
  const int hw = viewWidth();
  const SDL_Rect header{x, y, hw, itemHeight};
  // The header is clipped to the view width, so titles never run under the vertical bar. It
  // follows only the horizontal offset.
  SDL_RenderSetClipRect(renderer, &header);
  fill(renderer, header, headerBackground);
  int left = x - scroll.offsetX();
  // The title textures are kept per column index, so only a changed title is drawn again.
  mTitleTexts.resize(columns.size());
  for (size_t c = 0; c < columns.size(); ++c) {
    const Column& column = columns[c];
    drawText(renderer, mTitleTexts[c], column.title, headerTextColor, left + kTextPadding, y);
    left += column.width;
    // Each column gets a grid line on its last pixel.
    line(renderer, left - 1, y, left - 1, y + itemHeight - 1, gridColor);
  }
  line(renderer, x, y + itemHeight - 1, x + hw, y + itemHeight - 1, gridColor);
  SDL_RenderSetClipRect(renderer, nullptr);
}

void GuiTreeListCtrl::renderRows(SDL_Renderer* renderer) {
  const int viewW = viewWidth();
  const int viewH = viewHeight();
  if (viewW <= 0 || viewH <= 0 || itemHeight <= 0) return;
  const int bodyTop = y + headerHeight();
  const SDL_Rect body{x, bodyTop, viewW, viewH};
  SDL_RenderSetClipRect(renderer, &body);
  // With no columns, one cell spans the whole view width.
  const int n = std::max(int(columns.size()), 1);
  const int scrollX = scroll.offsetX();
  const int scrollY = scroll.offsetY();
  // Example: scrollY 45, rows 20 high, view 100 high. Rows 2 to 7 are drawn, the first starting 5
  // pixels above the body top, and there are 7 row slots.
  const int first = scrollY / itemHeight;
  const std::vector<int>& rows = visibleRows();
  const int last = std::min((scrollY + viewH) / itemHeight, int(rows.size()) - 1);
  // The rows from first to last number at most viewH / itemHeight + 2, so two rows in view never
  // share a slot.
  const size_t rowSlots = size_t(viewH / itemHeight + 2);
  mCellTexts.resize(rowSlots * size_t(n));
  for (int row = first; row <= last; ++row) {
    const Item& item = items[size_t(rows[size_t(row)])];
    const bool selected = rows[size_t(row)] == selectedIndex;
    const int top = bodyTop - (scrollY % itemHeight) + (row - first) * itemHeight;
    fill(renderer, SDL_Rect{x, top, viewW, itemHeight}, selected ? selectionColor : background);
    const SDL_Color color = selected ? selectedTextColor : textColor;
    int left = x - scrollX;
    for (int c = 0; c < n; ++c) {
      const int width = columns.empty() ? viewW : columns[size_t(c)].width;
      // The cell, kept inside the body so a text never spills into the
      // neighbouring column or the scroll bars.
      SDL_Rect cell{left, top, width, itemHeight};
      SDL_Rect clip;
      // A cell wholly outside the body is skipped and its texture is kept.
      if (SDL_IntersectRect(&cell, &body, &clip)) {
        SDL_RenderSetClipRect(renderer, &clip);
        int textLeft = left + kTextPadding;
        if (c == 0) {
          textLeft += item.depth * kIndent;
          if (!item.children.empty()) {
            const int by = top + (itemHeight - kTwistySize) / 2;
            const SDL_Rect box{textLeft, by, kTwistySize, kTwistySize};
            SDL_SetRenderDrawColor(renderer, twistyColor.r, twistyColor.g, twistyColor.b, twistyColor.a);
            SDL_RenderDrawRect(renderer, &box);
            line(renderer, textLeft + 2, by + 4, textLeft + 6, by + 4, twistyColor);
            // The minus bar is always drawn; a folded item also gets the vertical bar, making a
            // plus.
            if (!item.expanded) line(renderer, textLeft + 4, by + 2, textLeft + 4, by + 6, twistyColor);
          }
          // The twisty's space is skipped for leaves too, so sibling texts line up.
          textLeft += kIndent;
        }
        GuiTextTexture& shown = mCellTexts[size_t(row) % rowSlots * size_t(n) + size_t(c)];
        if (size_t(c) < item.cells.size()) {
          drawText(renderer, shown, item.cells[size_t(c)], color, textLeft, top);
        } else {
          // A missing cell frees its slot, so the slot cannot go on showing an earlier row's text.
          shown.release();
        }
        // Returns to the body clip for the next cell.
        SDL_RenderSetClipRect(renderer, &body);
      }
      left += width;
    }
  }
  if (!columns.empty()) {
    int edge = x - scrollX;
    for (const Column& column : columns) {
      edge += column.width;
      line(renderer, edge - 1, bodyTop, edge - 1, bodyTop + viewH - 1, gridColor);
    }
  }
  SDL_RenderSetClipRect(renderer, nullptr);
}

// --- mouse

void GuiTreeListCtrl::handleEvent(GuiEvent& event) {
  // Only wrapped SDL events are handled; command events are ignored.
  if (!event.raw) return;
  const SDL_Event& raw = *event.raw;
  switch (raw.type) {
    case SDL_MOUSEMOTION:
      onMouseMove(raw.motion);
      break;
    case SDL_MOUSEBUTTONDOWN:
      onMouseDown(raw.button);
      break;
    case SDL_MOUSEBUTTONUP:
      onMouseUp(raw.button);
      break;
    case SDL_MOUSEWHEEL:
      onMouseWheel(raw.wheel);
      break;
    case SDL_KEYDOWN:
      onKeyDown(raw.key);
      break;
    default:
      break;
  }
}

void GuiTreeListCtrl::onMouseDown(const SDL_MouseButtonEvent& button) {
  // Any mouse button focuses the tree and acts on rows, since the button is not checked.
  focused = true;
  syncLayout();
  const int px = button.x, py = button.y;
  // The scroll bars get the press first; a press they take never selects a row.
  if (scroll.mouseDown(px, py)) {
    invalidate();
    return;
  }
  const int index = getItemIndexAtRow(hitTestRow(px, py));
  if (index < 0) return;
  // The command may lead the owner to rebuild the tree: nothing of the item
  // is used after it.
  if (hitTestTwisty(px, index)) {
    setExpanded(index, !items[size_t(index)].expanded, true);
  } else {
    setSelectedIndex(index, true);
  }
}

void GuiTreeListCtrl::onMouseUp(const SDL_MouseButtonEvent&) { scroll.mouseUp(); }

void GuiTreeListCtrl::onMouseMove(const SDL_MouseMotionEvent& motion) {
  // Motion matters only while a scroll bar thumb is dragged.
  if (!scroll.dragging()) return;
  syncLayout();
  scroll.mouseMove(motion.x, motion.y);
  invalidate();
}

void GuiTreeListCtrl::onMouseWheel(const SDL_MouseWheelEvent& wheel) {
  syncLayout();
  // Both wheel axes go to the scroll area together with the Shift state.
  scroll.wheel(wheel.x, wheel.y, (SDL_GetModState() & KMOD_SHIFT) != 0);
  invalidate();
}

// --- keys

bool GuiTreeListCtrl::usesKey(const SDL_Keysym& key) const {
  // An empty tree leaves every navigation key unused.
  if (visibleRows().empty()) return false;
  switch (key.sym) {
    case SDLK_UP:
    case SDLK_DOWN:
    case SDLK_LEFT:
    case SDLK_RIGHT:
    case SDLK_HOME:
    case SDLK_END:
    case SDLK_PAGEUP:
    case SDLK_PAGEDOWN:
      return true;
    default:
      return false;
  }
}

void GuiTreeListCtrl::moveSelection(int index) {
  // Reselecting the same item would send a command again, so it is only scrolled into view.
  if (index == selectedIndex) {
    ensureSelectionVisible();
    return;
  }
  setSelectedIndex(index, true);
}

bool GuiTreeListCtrl::onKeyDown(const SDL_KeyboardEvent& key) {
  const std::vector<int>& rows = visibleRows();
  if (rows.empty()) return false;
  syncLayout();
  const int last = int(rows.size()) - 1;
  const int page = scroll.rowsPerPage(itemHeight);
  const int current = rowOf(selectedIndex);
  int next = current;
  switch (key.keysym.sym) {
    case SDLK_UP:
      // Without a selection, Up goes to the last row and Down to row 0 (current + 1 with current
      // -1).
      next = current < 0 ? last : current - 1;
      break;
    case SDLK_DOWN:
      next = current + 1;
      break;
    case SDLK_HOME:
      next = 0;
      break;
    case SDLK_END:
      next = last;
      break;
    case SDLK_PAGEUP:
      next = current < 0 ? 0 : current - page;
      break;
    case SDLK_PAGEDOWN:
      // Without a selection, Page Down goes to the last row of the first page.
      next = current < 0 ? std::min(page - 1, last) : current + page;
      break;
    case SDLK_LEFT:
    case SDLK_RIGHT: {
      if (current < 0) {
        next = 0;
        break;
      }
      // A selection hidden under a folded parent first moves to the row
      // that stands for it.
      const int index = rows[size_t(current)];
      // rowOf gave the row of the folded ancestor; next stays at that row, so the clamp below
      // selects it.
      if (index != selectedIndex) break;
      const Item& item = items[size_t(index)];
      const bool right = key.keysym.sym == SDLK_RIGHT;
      // Right unfolds a folded parent and Left folds an unfolded one, without moving the
      // selection.
      if (!item.children.empty() && item.expanded != right) {
        setExpanded(index, right, true);
        return true;
      }
      if (right) {
        // Children directly follow an unfolded parent, so the next row is its first child; a leaf
        // stays where it is.
        next = item.children.empty() ? current : current + 1;
      } else if (item.parent >= 0) {
        // Left on a leaf or a folded item goes to the parent; on a root the break leaves next at
        // current.
        moveSelection(item.parent);
        return true;
      }
      break;
    }
    default:
      return false;
  }
  // At either end the selection stays where it is, still in view.
  moveSelection(rows[size_t(std::clamp(next, 0, last))]);
  return true;
}
