// GuiScrollArea: bar visibility, offset ranges, key and wheel steps, making
// content visible, bar presses and drags, and drawing the bars.
#include "GuiScrollArea.h"

#include <algorithm>

namespace {
void fill(SDL_Renderer* renderer, const SDL_Rect& r, SDL_Color c) {
  SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
  SDL_RenderFillRect(renderer, &r);
}
}  // namespace

GuiScrollArea::GuiScrollArea(int barThickness, int minThumb)
    : vbar(GuiScrollBar::kVertical, minThumb),
      hbar(GuiScrollBar::kHorizontal, minThumb),
      mThickness(barThickness) {}

// Only stores the bounds; nothing moves and the bars stay where they are until the next layout()
// call.
void GuiScrollArea::setBounds(int x, int y, int w, int h) {
  mX = x;
  mY = y;
  mW = w;
  mH = h;
}

void GuiScrollArea::setContentSize(int w, int h) {
  // Negative sizes become 0, so the max offsets computed from them can never be negative.
  mContentW = std::max(w, 0);
  mContentH = std::max(h, 0);
}

void GuiScrollArea::setLineStep(int pixels) { mLineStep = pixels > 0 ? pixels : 16; }
// Kept at 1 or more because maxOffsetY() and clamp() take the offset modulo mSnapY, and a zero
// would divide by zero.
void GuiScrollArea::setSnapY(int pixels) { mSnapY = std::max(pixels, 1); }
void GuiScrollArea::setTrailingRoom(int pixels) { mTrailing = std::max(pixels, 0); }
void GuiScrollArea::setHorizontalScrolling(bool on) { mHorizontal = on; }
void GuiScrollArea::setBarsShown(bool shown) { mBars = shown; }

// Uses the bar visibility from the last layout(), so the result is stale between a size change and
// the next layout.
int GuiScrollArea::viewWidth() const { return vbar.visible ? mW - mThickness : mW; }
int GuiScrollArea::viewHeight() const { return hbar.visible ? mH - mThickness : mH; }
SDL_Rect GuiScrollArea::view() const { return SDL_Rect{mX, mY, viewWidth(), viewHeight()}; }

int GuiScrollArea::maxOffsetX() const {
  // The trailing room is added only when the content is wider than the view: content 300, view
  // 200, trailing 25 gives 125, but content 180 gives 0.
  if (!mHorizontal || mContentW <= viewWidth()) return 0;
  return mContentW + mTrailing - viewWidth();
}

int GuiScrollArea::maxOffsetY() const {
  // Rounded down to whole snaps: content 250, view 100, snap 16 gives most = 150 and a max of 144.
  const int most = std::max(mContentH - viewHeight(), 0);
  return most - most % mSnapY;
}

void GuiScrollArea::clamp() {
  mOffsetX = std::clamp(mOffsetX, 0, maxOffsetX());
  mOffsetY = std::clamp(mOffsetY, 0, maxOffsetY());
  // The clamped value is already at most the snapped max; this step also rounds offsets inside the
  // range down, e.g. 37 with snap 16 becomes 32.
  mOffsetY -= mOffsetY % mSnapY;
}

void GuiScrollArea::layout() {
  bool needV = false, needH = false;
  if (mBars) {
    // Each bar is first judged against the full bounds, then the two lines below account for the
    // other bar's thickness. Example: bounds 100x100, thickness 12, content 95x150: the vertical
    // bar shows, which leaves a view 88 wide, so 95 no longer fits and the horizontal bar shows
    // too.
    needV = mContentH > mH;
    needH = mHorizontal && mContentW > mW;
    if (needV && !needH && mHorizontal && mContentW > mW - mThickness) needH = true;
    if (needH && !needV && mContentH > mH - mThickness) needV = true;
  }
  vbar.visible = needV;
  hbar.visible = needH;
  // A hidden bar cannot keep a drag alive, or mouseMove would go on moving an offset that has no
  // bar.
  if (!needV) vbar.dragging = false;
  if (!needH) hbar.dragging = false;
  // Clamping must follow the visibility decision, since the view size and so both maxima depend on
  // which bars show.
  clamp();
  const int viewW = viewWidth();
  const int viewH = viewHeight();
  const int scrollW = mContentW > viewW ? mContentW + mTrailing : mContentW;
  vbar.layout(mX + viewW, mY, mThickness, viewH, mContentH, viewH, mOffsetY, maxOffsetY());
  hbar.layout(mX, mY + viewH, viewW, mThickness, scrollW, viewW, mOffsetX, maxOffsetX());
  mLaidOut = true;
  mLaidX = mX;
  mLaidY = mY;
  mLaidW = mW;
  mLaidH = mH;
}

bool GuiScrollArea::laidOutAt(int x, int y, int w, int h) const {
  // False before the first layout, so an owner that checks this always lays out at least once.
  return mLaidOut && x == mLaidX && y == mLaidY && w == mLaidW && h == mLaidH;
}

bool GuiScrollArea::setOffset(int x, int y) {
  const int oldX = mOffsetX, oldY = mOffsetY;
  mOffsetX = x;
  mOffsetY = y;
  layout();
  // Compares after layout() has clamped, so a request past the end while already at the end
  // returns false.
  return mOffsetX != oldX || mOffsetY != oldY;
}

int GuiScrollArea::rowsPerPage(int rowHeight) const {
  // Example: view 100, rows 30 gives 3; rows 0 or a view shorter than one row gives 1.
  return std::max(rowHeight > 0 ? viewHeight() / rowHeight : 1, 1);
}

bool GuiScrollArea::makeVisible(const SDL_Rect& r, int marginX, int marginY) {
  int x = mOffsetX, y = mOffsetY;
  const int viewW = viewWidth();
  const int viewH = viewHeight();
  if (r.x < x + marginX) {
    x = r.x - marginX;
  } else if (r.x + r.w > x + viewW - marginX) {
    x = r.x + r.w - viewW + marginX;
  }
  if (r.y < y + marginY) {
    y = r.y - marginY;
  } else if (r.y + r.h > y + viewH - marginY) {
    y = r.y + r.h - viewH + marginY;
    // Rounding down to whole snaps must not cut the rectangle off below.
    if (y > 0 && y % mSnapY) y += mSnapY - y % mSnapY;
  }
  return setOffset(x, y);
}

bool GuiScrollArea::makeRowVisible(int top, int height) {
  // A view with no height has nothing to scroll to, so nothing changes.
  if (viewHeight() <= 0) return false;
  int y = mOffsetY;
  if (y > top) {
    y = top;
  } else if (y + viewHeight() < top + height) {
    y = top + height - viewHeight();
  }
  return setOffsetY(y);
}

bool GuiScrollArea::mouseDown(int px, int py) {
  if (vbar.visible) {
    // The thumb lies inside the track, so it is tested first; otherwise a press on the thumb would
    // page instead of starting a drag.
    if (vbar.hitTestThumb(px, py)) {
      vbar.beginDrag(py);
      return true;
    }
    if (vbar.hitTestTrack(px, py)) {
      // A page is the track length less one line step and at least 1: a 200-pixel track with a
      // 16-pixel step pages by 184.
      setOffsetY(vbar.pageClick(py, mOffsetY, std::max(vbar.track.h - mLineStep, 1)));
      return true;
    }
  }
  if (hbar.visible) {
    if (hbar.hitTestThumb(px, py)) {
      hbar.beginDrag(px);
      return true;
    }
    if (hbar.hitTestTrack(px, py)) {
      setOffsetX(hbar.pageClick(px, mOffsetX, std::max(hbar.track.w - kHorizontalStep, 1)));
      return true;
    }
  }
  return false;
}

bool GuiScrollArea::mouseMove(int px, int py) {
  if (!dragging()) return false;
  int x = mOffsetX, y = mOffsetY;
  // maxOffsetY() is never negative, so dragTo maps the thumb onto it directly.
  if (vbar.dragging) y = vbar.dragTo(py, mContentH, vbar.track.h, maxOffsetY());
  if (hbar.dragging) {
    // Same scroll width that layout() gave the horizontal bar, so the drag maps back over the same
    // range the thumb was placed with.
    const int scrollW = mContentW > viewWidth() ? mContentW + mTrailing : mContentW;
    x = hbar.dragTo(px, scrollW, hbar.track.w, maxOffsetX());
  }
  setOffset(x, y);
  return true;
}

void GuiScrollArea::mouseUp() {
  vbar.dragging = false;
  hbar.dragging = false;
}

bool GuiScrollArea::wheel(int dx, int dy, bool shift) {
  // SDL has already applied the user's scrolling direction (natural or
  // not) to the sign; a flipped device needs nothing more.
  int moveX = -kHorizontalStep * dx;
  // Only a turn with no sideways part is redirected; the vertical move below is still applied as
  // well.
  if (dx == 0 && shift) moveX -= kHorizontalStep * dy;
  // A turn away from the user (dy = 1) lowers the vertical offset by one line step, e.g. 16
  // pixels.
  return scrollBy(moveX, -dy * mLineStep);
}

void GuiScrollArea::renderBars(SDL_Renderer* renderer) const {
  if (!renderer) return;
  vbar.render(renderer, kTrackColor, kThumbColor);
  hbar.render(renderer, kTrackColor, kThumbColor);
  if (vbar.visible && hbar.visible) {
    // The corner square sits at the vertical track's x and the horizontal track's y, where neither
    // track reaches.
    fill(renderer, SDL_Rect{vbar.track.x, hbar.track.y, mThickness, mThickness}, kTrackColor);
  }
}
