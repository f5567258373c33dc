// GuiTreeListCtrl: items, expansion, selection, paths, layout, drawing and
// mouse input.
#include "GuiTreeListCtrl.h"

#include <algorithm>

#include "GuiWindow.h"

namespace {
const SDL_Color kTrackColor{230, 230, 230, 255};
const SDL_Color kThumbColor{160, 160, 160, 255};

void fill(SDL_Renderer* renderer, const SDL_Rect& r, SDL_Color c) {
  SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
  SDL_RenderFillRect(renderer, &r);
}

void line(SDL_Renderer* renderer, int x1, int y1, int x2, int y2, SDL_Color c) {
  SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
  SDL_RenderDrawLine(renderer, x1, y1, x2, y2);
}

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
  updateMetrics();
  updateScrollbarsLayout();
}

GuiTreeListCtrl::~GuiTreeListCtrl() {
  items.clear();
  roots.clear();
  mRows.clear();
}

void GuiTreeListCtrl::changed() {
  updateScrollbarsLayout();
  invalidate();
}

int GuiTreeListCtrl::addColumn(const std::string& title, int width) {
  columns.push_back(Column{title, width});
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
  const int index = count();
  if (parentIndex >= 0 && parentIndex < count()) {
    item.parent = parentIndex;
    item.depth = items[size_t(parentIndex)].depth + 1;
    items.push_back(std::move(item));
    items[size_t(parentIndex)].children.push_back(index);
  } else {
    items.push_back(std::move(item));
    roots.push_back(index);
  }
  insertVisibleRow(index);
  changed();
  return index;
}

void GuiTreeListCtrl::clear() {
  items.clear();
  roots.clear();
  mRows.clear();
  mRowsStale = false;
  mShownCount = 0;
  selectedIndex = -1;
  scrollX = scrollY = 0;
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
  if (index < 0 || index >= count() || items[size_t(index)].expanded == expanded) return;
  items[size_t(index)].expanded = expanded;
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
  for (int i = 0; i < count(); ++i) {
    if (itemPath(i) != path) continue;
    std::vector<int> ancestors;
    for (int p = items[size_t(i)].parent; p >= 0; p = items[size_t(p)].parent) ancestors.push_back(p);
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
  if (mRowsStale) collectRows();
  return mRows;
}

void GuiTreeListCtrl::rebuildVisibleOrder() {
  collectRows();
  for (Item& item : items) item.shown = false;
  for (int index : mRows) items[size_t(index)].shown = true;
  mShownCount = int(mRows.size());
}

void GuiTreeListCtrl::insertVisibleRow(int index) {
  Item& item = items[size_t(index)];
  if (item.parent >= 0) {
    const Item& parentItem = items[size_t(item.parent)];
    item.shown = parentItem.shown && parentItem.expanded;
  } else {
    item.shown = true;
  }
  if (!item.shown) return;
  ++mShownCount;
  if (mRowsStale) return;
  // The row goes right below the last row of the parent's subtree as it
  // was before this item came (for a root: below everything); follow the
  // last shown children down.
  int last = -1;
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
    mRows.push_back(index);
  } else {
    mRowsStale = true;
  }
}

void GuiTreeListCtrl::updateMetrics() {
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
  const int contentH = contentHeight();
  const int contentW = contentWidth();
  const int bodyH = h - headerHeight();
  bool needV = contentH > bodyH;
  bool needH = contentW > w;
  if (needV && !needH && contentW > w - kScrollBarSize) needH = true;
  if (needH && !needV && contentH > bodyH - kScrollBarSize) needV = true;
  vbar.visible = needV;
  hbar.visible = needH;
  if (!needV) vbar.dragging = false;
  if (!needH) hbar.dragging = false;
  const int viewW = viewWidth();
  const int viewH = viewHeight();
  scrollY = std::clamp(scrollY, 0, std::max(contentH - viewH, 0));
  scrollX = std::clamp(scrollX, 0, std::max(contentW - viewW, 0));
  vbar.layout(x + viewW, y + headerHeight(), kScrollBarSize, viewH, contentH, viewH, scrollY, -1);
  hbar.layout(x, y + headerHeight() + viewH, viewW, kScrollBarSize, contentW, viewW, scrollX, -1);
  mLayoutX = x;
  mLayoutY = y;
  mLayoutW = w;
  mLayoutH = h;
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
  const std::vector<int>& rows = visibleRows();
  const auto found = std::find(rows.begin(), rows.end(), selectedIndex);
  if (selectedIndex < 0 || found == rows.end()) return;
  const int viewH = viewHeight();
  if (viewH <= 0) return;
  const int top = int(found - rows.begin()) * itemHeight;
  if (scrollY > top) {
    scrollY = top;
  } else if (scrollY + viewH < top + itemHeight) {
    scrollY = top + itemHeight - viewH;
  }
  changed();
}

void GuiTreeListCtrl::scrollToTop() {
  scrollY = 0;
  changed();
}

int GuiTreeListCtrl::hitTestRow(int px, int py) const {
  const int top = y + headerHeight();
  if (px < x || px >= x + viewWidth() || itemHeight <= 0) return -1;
  if (py < top || py >= y + h - (hbar.visible ? kScrollBarSize : 0)) return -1;
  const int row = (py - top + scrollY) / itemHeight;
  return row < mShownCount ? row : -1;
}

bool GuiTreeListCtrl::hitTestTwisty(int px, int itemIndex) const {
  const Item* item = getItem(itemIndex);
  if (!item || item->children.empty() || columns.empty()) return false;
  const int bx = x + item->depth * kIndent - scrollX + kTextPadding;
  return px >= bx && px <= bx + kTwistySize - 1;
}

// --- drawing

void GuiTreeListCtrl::drawText(SDL_Renderer* renderer, const std::string& text, SDL_Color color, int left,
                               int top) {
  if (text.empty() || !font) return;
  SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), color);
  if (!surface) return;
  if (SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface)) {
    const SDL_Rect dst{left, top + (itemHeight - surface->h) / 2, surface->w, surface->h};
    SDL_RenderCopy(renderer, texture, nullptr, &dst);
    SDL_DestroyTexture(texture);
  }
  SDL_FreeSurface(surface);
}

void GuiTreeListCtrl::render(SDL_Renderer* renderer) {
  if (!renderer) return;
  if (mLayoutX != x || mLayoutY != y || mLayoutW != w || mLayoutH != h) updateScrollbarsLayout();
  fill(renderer, rect(), background);
  renderHeader(renderer);
  renderRows(renderer);
  renderScrollbars(renderer);
}

void GuiTreeListCtrl::renderHeader(SDL_Renderer* renderer) {
  if (columns.empty()) return;
  const int hw = vbar.visible ? w - kScrollBarSize : w;
  const SDL_Rect header{x, y, hw, itemHeight};
  SDL_RenderSetClipRect(renderer, &header);
  fill(renderer, header, headerBackground);
  int left = x - scrollX;
  for (const Column& column : columns) {
    drawText(renderer, column.title, headerTextColor, left + kTextPadding, y);
    left += column.width;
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
  const int n = std::max(int(columns.size()), 1);
  const int first = scrollY / itemHeight;
  const std::vector<int>& rows = visibleRows();
  const int last = std::min((scrollY + viewH) / itemHeight, int(rows.size()) - 1);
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
            if (!item.expanded) line(renderer, textLeft + 4, by + 2, textLeft + 4, by + 6, twistyColor);
          }
          textLeft += kIndent;
        }
        if (size_t(c) < item.cells.size()) drawText(renderer, item.cells[size_t(c)], color, textLeft, top);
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

void GuiTreeListCtrl::renderScrollbars(SDL_Renderer* renderer) {
  vbar.render(renderer, kTrackColor, kThumbColor);
  hbar.render(renderer, kTrackColor, kThumbColor);
  if (vbar.visible && hbar.visible) {
    fill(renderer, SDL_Rect{vbar.track.x, hbar.track.y, kScrollBarSize, kScrollBarSize}, kTrackColor);
  }
}

// --- mouse

void GuiTreeListCtrl::handleEvent(GuiEvent& event) {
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
    default:
      break;
  }
}

void GuiTreeListCtrl::onMouseDown(const SDL_MouseButtonEvent& button) {
  focused = true;
  if (mLayoutX != x || mLayoutY != y || mLayoutW != w || mLayoutH != h) updateScrollbarsLayout();
  const int px = button.x, py = button.y;
  if (vbar.visible) {
    if (vbar.hitTestThumb(px, py)) {
      vbar.beginDrag(py);
      return;
    }
    if (vbar.hitTestTrack(px, py)) {
      scrollY = vbar.pageClick(py, scrollY, std::max(vbar.track.h - itemHeight, 1));
      changed();
      return;
    }
  }
  if (hbar.visible) {
    if (hbar.hitTestThumb(px, py)) {
      hbar.beginDrag(px);
      return;
    }
    if (hbar.hitTestTrack(px, py)) {
      scrollX = hbar.pageClick(px, scrollX, std::max(hbar.track.w - kHorizontalStep, 1));
      changed();
      return;
    }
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

void GuiTreeListCtrl::onMouseUp(const SDL_MouseButtonEvent&) {
  vbar.dragging = false;
  hbar.dragging = false;
}

void GuiTreeListCtrl::onMouseMove(const SDL_MouseMotionEvent& motion) {
  if (!vbar.dragging && !hbar.dragging) return;
  if (vbar.dragging) scrollY = vbar.dragTo(motion.y, contentHeight(), vbar.track.h, -1);
  if (hbar.dragging) scrollX = hbar.dragTo(motion.x, totalColumnsWidth(), hbar.track.w, -1);
  changed();
}

void GuiTreeListCtrl::onMouseWheel(const SDL_MouseWheelEvent& wheel) {
  // SDL has already applied the user's scrolling direction (natural or
  // not) to the sign, as for the map's zoom; a flipped device needs nothing
  // more.
  const int dy = wheel.y;
  const int dx = wheel.x;
  const int step = itemHeight > 0 ? itemHeight : 16;
  scrollY -= dy * step;
  scrollX -= kHorizontalStep * dx;
  if (dx == 0 && (SDL_GetModState() & KMOD_SHIFT)) scrollX -= kHorizontalStep * dy;
  changed();
}
