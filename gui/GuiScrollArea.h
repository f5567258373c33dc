// GuiScrollArea: the scrolling part of a widget that shows more than fits.
//
// Not a widget: the list, the tree list and the multi-line text control
// each own one and tell it where it lies (its bounds, window pixels), how
// large their content is and how far one line goes; it keeps the scroll
// offsets, decides which of its two GuiScrollBar show, keeps the offsets
// within the content, turns presses and drags on the bars, wheel turns and
// key steps into offsets, brings a part of the content into view, and
// draws the bars.
//
// Content coordinates start at the view's top-left corner; the content
// point (cx, cy) shows at window point (viewX + cx - offsetX, viewY + cy -
// offsetY).
//
// Rules:
// - A bar shows when the content does not fit the bounds along its axis;
//   each bar takes its thickness from the other axis, so one bar may bring
//   the other. Without bars (setBarsShown(false)) the view is the bounds.
// - Offsets stay within 0..max, max = content - view (0 when the content
//   fits). Sideways, once the content is wider than the view, the offset
//   may go trailingRoom pixels further (room for a text caret behind the
//   last glyph). With a vertical snap, max and offsets are rounded down to
//   whole snaps (a text scrolls by whole lines).
// - A press on a thumb starts a drag; a press on the track before or after
//   the thumb moves by a page: the view less one line step.
// - A wheel notch moves by one line step; with Shift held, a vertical turn
//   moves sideways too.
#pragma once

#include <SDL.h>

#include "GuiScrollBar.h"

class GuiScrollArea {
 public:
  static constexpr SDL_Color kTrackColor{230, 230, 230, 255};
  static constexpr SDL_Color kThumbColor{160, 160, 160, 255};
  // One sideways wheel notch, and the overlap of a sideways page.
  static constexpr int kHorizontalStep = 40;

  GuiScrollArea(int barThickness, int minThumb);

  GuiScrollBar vbar;
  GuiScrollBar hbar;

  // --- what the owner tells; layout() applies it
  void setBounds(int x, int y, int w, int h);
  void setContentSize(int w, int h);
  // Pixels of one line: a vertical wheel notch, the overlap of a vertical
  // page. Not positive: 16.
  void setLineStep(int pixels);
  // Vertical offsets are kept at multiples of `pixels` (1: any pixel).
  void setSnapY(int pixels);
  void setTrailingRoom(int pixels);
  void setHorizontalScrolling(bool on);
  void setBarsShown(bool shown);

  // Decides which bars show, keeps the offsets within their range and
  // places the bars. Cheap; the owner calls it after every change.
  void layout();
  // Whether the last layout was made for these bounds (a moved or resized
  // owner lays out again).
  bool laidOutAt(int x, int y, int w, int h) const;

  // --- the state
  int offsetX() const { return mOffsetX; }
  int offsetY() const { return mOffsetY; }
  int maxOffsetX() const;
  int maxOffsetY() const;
  int viewWidth() const;
  int viewHeight() const;
  SDL_Rect view() const;
  int contentWidth() const { return mContentW; }
  int contentHeight() const { return mContentH; }
  int lineStep() const { return mLineStep; }
  int barThickness() const { return mThickness; }
  bool dragging() const { return vbar.dragging || hbar.dragging; }

  // --- moving; each lays out (and so clamps and snaps); true when an
  // offset changed
  bool setOffset(int x, int y);
  bool setOffsetX(int x) { return setOffset(x, mOffsetY); }
  bool setOffsetY(int y) { return setOffset(mOffsetX, y); }
  bool scrollBy(int dx, int dy) { return setOffset(mOffsetX + dx, mOffsetY + dy); }
  // Whole rows of `rowHeight` that fit the view, at least one: the step of
  // Page Up and Page Down in a list.
  int rowsPerPage(int rowHeight) const;
  // Scrolls as little as needed so that the content rectangle r lies in
  // the view with `marginX` / `marginY` pixels to spare on its sides: its
  // left / top edge when it lies before that room, else its right / bottom
  // edge when it lies beyond. Moving down with a vertical snap rounds up so
  // that the rectangle's bottom stays in view.
  bool makeVisible(const SDL_Rect& r, int marginX = 0, int marginY = 0);
  // The same for rows only: the vertical band top..top + height.
  bool makeRowVisible(int top, int height);

  // --- the mouse, window coordinates
  // A press on a visible bar: a thumb starts a drag, the track pages. True
  // when the press was on a bar (the owner does nothing more with it).
  bool mouseDown(int px, int py);
  // While a thumb drags: the offset follows the pointer; true then.
  bool mouseMove(int px, int py);
  void mouseUp();
  // One wheel event; `shift` adds a sideways move from a vertical turn.
  bool wheel(int dx, int dy, bool shift);

  // Both bars and, when both show, the corner square between them.
  void renderBars(SDL_Renderer* renderer) const;

 private:
  void clamp();

  int mThickness;
  int mX = 0, mY = 0, mW = 0, mH = 0;
  int mContentW = 0, mContentH = 0;
  int mLineStep = 16;
  int mSnapY = 1;
  int mTrailing = 0;
  bool mHorizontal = true;
  bool mBars = true;
  int mOffsetX = 0, mOffsetY = 0;
  bool mLaidOut = false;
  int mLaidX = 0, mLaidY = 0, mLaidW = 0, mLaidH = 0;
};
