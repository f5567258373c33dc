// GuiScrollBar: the geometry of one scroll bar (track and thumb).
//
// Not a widget: the list, the tree list and the text control each own a
// vertical and a horizontal bar, lay them out from content size, view size
// and scroll position, hit-test them, and turn thumb drags and track clicks
// into new scroll positions. Coordinates are window pixels.
#pragma once

#include <SDL.h>

struct GuiScrollBar {
  static constexpr int kVertical = 0;
  static constexpr int kHorizontal = 1;

  bool visible = false;  // drawn and hit-tested only when set (by the owner)
  int orientation = kVertical;
  int minThumb = 16;     // smallest thumb length in pixels
  SDL_Rect track{0, 0, 0, 0};
  SDL_Rect thumb{0, 0, 0, 0};
  bool dragging = false;
  int dragStartMouse = 0;  // mouse coordinate along the axis at drag start
  int dragStartThumb = 0;  // thumb start along the axis at drag start

  GuiScrollBar() = default;
  GuiScrollBar(int orientation_, int minThumb_) : orientation(orientation_), minThumb(minThumb_) {}

  bool horizontal() const { return orientation == kHorizontal; }

  // Places the track at {x, y, w, h} and the thumb for the scroll position.
  // A maxScroll of -1 (any negative value) means contentSize - viewSize.
  void layout(int x, int y, int w, int h, int contentSize, int viewSize, int scrollPos,
              int maxScroll = -1);
  // Track, then thumb; nothing while hidden.
  void render(SDL_Renderer* renderer, SDL_Color trackColor, SDL_Color thumbColor) const;
  // Half-open hit tests on the thumb and on the whole track.
  bool hitTestThumb(int x, int y) const;
  bool hitTestTrack(int x, int y) const;
  // Starts a thumb drag at the mouse coordinate along the bar's axis.
  void beginDrag(int mousePos);
  // The scroll position for the thumb dragged to mousePos, kept on the track.
  int dragTo(int mousePos, int contentSize, int viewSize, int maxScroll = -1) const;
  // One page back before the thumb (not below 0), one page on beyond it
  // (the owner's next layout clamps), unchanged on the thumb.
  int pageClick(int mousePos, int current, int page) const;

  int trackStart() const { return horizontal() ? track.x : track.y; }
  int trackLength() const { return horizontal() ? track.w : track.h; }
  int thumbStart() const { return horizontal() ? thumb.x : thumb.y; }
  int thumbLength() const { return horizontal() ? thumb.w : thumb.h; }
};
