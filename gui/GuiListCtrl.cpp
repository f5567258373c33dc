// GuiListCtrl: items, selection, metrics, scroll-bar layout and drawing.
#include "GuiListCtrl.h"

#include <algorithm>

namespace {
// Sets the renderer's draw colour before filling, and leaves it set to `c` afterwards.
void fill(SDL_Renderer* renderer, const SDL_Rect& r, SDL_Color c) {
  SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
  SDL_RenderFillRect(renderer, &r);
}
}  // namespace

GuiListCtrl::GuiListCtrl(GuiObject* parent_, int id_, int x_, int y_, int w_, int h_,
                         SDL_Color background_, TTF_Font* font_)
    : GuiObject(parent_, id_, x_, y_, w_, h_, background_), background(background_), font(font_) {
  // Metrics come first because the scroll layout uses itemHeight as its line step and to compute
  // the content height.
  updateMetrics();
  updateScrollbarsLayout();
}

GuiListCtrl::~GuiListCtrl() { items.clear(); }

int GuiListCtrl::measure(const std::string& text) const {
  int tw = 0, th = 0;
  // A missing font or a failed measurement counts as width 0, so that text adds nothing to the
  // content width.
  if (!font || TTF_SizeUTF8(font, text.c_str(), &tw, &th) != 0) return 0;
  return tw;
}

// Cached widths belong to one font, and `font` is a public field that can be replaced. When the
// pointer differs from the one measured with, every item is measured again and mWidest is rebuilt.
// The mutable members let const callers such as contentWidth do this.
void GuiListCtrl::remeasureIfFontChanged() const {
  if (font == mMeasuredFont) return;
  mMeasuredFont = font;
  mWidest = 0;
  for (const Item& item : items) {
    item.width = measure(item.text);
    mWidest = std::max(mWidest, item.width);
  }
}

int GuiListCtrl::addItem(int itemId, const std::string& text) {
  // Widths are brought up to date first, so the new width is compared against widths measured in
  // the same font.
  remeasureIfFontChanged();
  const int width = measure(text);
  items.push_back(Item{itemId, text, width});
  mWidest = std::max(mWidest, width);
  // Layout is deferred here, so many additions cost one layout, done later by render,
  // ensureSelectionVisible or onKeyDown.
  layoutDirty = true;
  invalidate();
  return count() - 1;
}

bool GuiListCtrl::removeItem(int index) {
  if (index < 0 || index >= count()) return false;
  remeasureIfFontChanged();
  const int width = items[size_t(index)].width;
  items.erase(items.begin() + index);
  // `>=` also catches ties. For example, with widths 30, 50 and 50, removing one 50 rescans and
  // finds the other 50.
  if (width >= mWidest) {
    // The widest may be gone: the next one is among the kept widths.
    mWidest = 0;
    for (const Item& item : items) mWidest = std::max(mWidest, item.width);
  }
  // The selection follows its item: with item 5 selected, removing item 2 makes it 4.
  if (selectedIndex == index) {
    selectedIndex = -1;
  } else if (selectedIndex > index) {
    --selectedIndex;
  }
  // Unlike addItem, removal lays out immediately.
  updateScrollbarsLayout();
  invalidate();
  return true;
}

void GuiListCtrl::clear() {
  items.clear();
  mWidest = 0;
  selectedIndex = -1;
  // Offsets are reset before the layout, so the new content size does not have to clamp a stale
  // offset.
  scroll.setOffset(0, 0);
  updateScrollbarsLayout();
  invalidate();
}

const GuiListCtrl::Item* GuiListCtrl::getItem(int index) const {
  if (index < 0 || index >= count()) return nullptr;
  return &items[size_t(index)];
}

int GuiListCtrl::getSelectedId() const {
  const Item* item = getSelectedItem();
  return item ? item->id : -1;
}

void GuiListCtrl::setSelectedIndex(int index) {
  if (index < 0 || index >= count()) {
    selectedIndex = -1;
  } else {
    selectedIndex = index;
    ensureSelectionVisible();
  }
  invalidate();
}

bool GuiListCtrl::getValueText(std::string& out) const {
  const Item* item = getSelectedItem();
  out = item ? item->text : std::string();
  return true;
}

bool GuiListCtrl::setValueText(const std::string& text) {
  if (text.empty()) {
    setSelectedIndex(-1);
    return true;
  }
  for (int i = 0; i < count(); ++i) {
    if (items[size_t(i)].text == text) {
      setSelectedIndex(i);
      return true;
    }
  }
  return false;
}

int GuiListCtrl::hitTestItemIndex(int px, int py) const {
  const SDL_Rect view{x, y, viewWidth(), viewHeight()};
  if (!GuiRectContains(view, px, py) || itemHeight <= 0) return -1;
  // py is at least y after the view test, so the index is never negative. With itemHeight 20,
  // scroll offset 35 and a click 10 pixels below the top, (10 + 35) / 20 gives row 2.
  const int index = (py - y + scroll.offsetY()) / itemHeight;
  return index < count() ? index : -1;
}

void GuiListCtrl::scrollToTop() {
  updateScrollbarsLayout();
  scroll.setOffsetY(0);
  invalidate();
}

void GuiListCtrl::ensureSelectionVisible() {
  if (!getSelectedItem()) return;
  // Bar visibility depends on items added since the last layout.
  if (layoutDirty) updateScrollbarsLayout();
  // An empty view shows no row, so there is nothing to scroll toward.
  if (viewHeight() <= 0) return;
  // The row's top in content coordinates: row 3 at height 20 starts at 60.
  scroll.makeRowVisible(selectedIndex * itemHeight, itemHeight);
  invalidate();
}

void GuiListCtrl::updateMetrics() {
  if (!font) return;
  // Height is line skip + 4, else font height + 4, else 24. With a line skip of 17 it is 21.
  // Without a font, itemHeight keeps its current value.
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

int GuiListCtrl::contentWidth() const {
  if (!font || items.empty()) return 0;
  remeasureIfFontChanged();
  // The text starts kTextPadding in; leave as much after it so the last
  // pixels of the widest row can be scrolled into view.
  return mWidest + 2 * kTextPadding;
}

void GuiListCtrl::updateScrollbarsLayout() {
  scroll.setBounds(x, y, w, h);
  // The content size must be set before layout(), which decides from it which bars are shown and
  // therefore the view size.
  scroll.setContentSize(contentWidth(), contentHeight());
  scroll.setLineStep(itemHeight);
  scroll.layout();
  layoutDirty = false;
}

void GuiListCtrl::refreshLayout() {
  // Metrics are refreshed first, because the layout reads itemHeight.
  updateMetrics();
  updateScrollbarsLayout();
}

void GuiListCtrl::resize(SDL_Renderer* renderer, int newW, int newH) {
  GuiObject::resize(renderer, newW, newH);
  updateScrollbarsLayout();
  invalidate();
}

void GuiListCtrl::render(SDL_Renderer* renderer) {
  if (!renderer) return;
  fill(renderer, rect(), background);
  // The control can be moved or resized without resize(); laidOutAt catches bounds that changed
  // since the last layout.
  if (layoutDirty || !scroll.laidOutAt(x, y, w, h)) updateScrollbarsLayout();
  renderItems(renderer);
  scroll.renderBars(renderer);
}

void GuiListCtrl::renderItems(SDL_Renderer* renderer) {
  const int viewW = viewWidth();
  const int viewH = viewHeight();
  if (!font || items.empty() || viewW <= 0 || viewH <= 0 || itemHeight <= 0) return;

  // Keep whatever clip an enclosing drawing set.
  SDL_Rect outerClip{0, 0, 0, 0};
  const bool outerClipped = SDL_RenderIsClipEnabled(renderer) == SDL_TRUE;
  if (outerClipped) SDL_RenderGetClipRect(renderer, &outerClip);
  SDL_Rect clip{x, y, viewW, viewH};
  // If there is no overlap with the outer clip, nothing is drawn and the clip is left untouched.
  if (outerClipped && !SDL_IntersectRect(&clip, &outerClip, &clip)) return;
  SDL_RenderSetClipRect(renderer, &clip);

  const int scrollX = scroll.offsetX();
  const int scrollY = scroll.offsetY();
  // For example, with itemHeight 20, viewH 100 and scrollY 35, first is 1 and last is min(6, count
  // - 1).
  const int first = scrollY / itemHeight;
  const int last = std::min((viewH + scrollY) / itemHeight, count() - 1);
  // At most viewH/itemHeight + 2 rows are ever visible (6 in the example), so consecutive rows
  // taken modulo the slot count never share a slot. Resizing discards all cached textures when the
  // view height changes.
  const size_t slots = size_t(viewH / itemHeight + 2);
  if (mRowTexts.size() != slots) mRowTexts.resize(slots);
  for (int i = first; i <= last; ++i) {
    const bool selected = i == selectedIndex;
    // The first row starts above the view by the part already scrolled past: 35 % 20 = 15, and the
    // clip hides that part.
    const int rowTop = y - (scrollY % itemHeight) + (i - first) * itemHeight;
    fill(renderer, SDL_Rect{x, rowTop, viewW, itemHeight}, selected ? selectionColor : background);

    GuiTextTexture& shown = mRowTexts[size_t(i) % slots];
    const SDL_Color color = selected ? selectedTextColor : textColor;
    // If the text cannot be rendered, the row keeps its filled background and has no text.
    if (!shown.update(renderer, font, items[size_t(i)].text, color)) continue;
    shown.draw(renderer, x - scrollX + kTextPadding, rowTop + (itemHeight - shown.height()) / 2);
  }
  // Restores the enclosing clip, or turns clipping off if none was set.
  SDL_RenderSetClipRect(renderer, outerClipped ? &outerClip : nullptr);
}
