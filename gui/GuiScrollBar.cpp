// GuiScrollBar: thumb geometry, hit tests, drags and page clicks.
#include "GuiScrollBar.h"

#include <algorithm>
#include <cmath>

#include "GuiTypes.h"

void GuiScrollBar::layout(int x, int y, int w, int h, int contentSize, int viewSize,
                          int scrollPos, int maxScroll) {
  track = SDL_Rect{x, y, w, h};
  const int length = horizontal() ? w : h;
  // Example: a 200-pixel track, view 100 and content 400 give a ratio of 0.25 and a 50-pixel
  // thumb, unless minThumb is larger. Empty content gives a full-length thumb.
  const float ratio = contentSize <= 0 ? 1.0f : float(viewSize) / float(contentSize);
  const int thumbLen = std::max(int(lroundf(float(length) * ratio)), minThumb);
  if (maxScroll < 0) maxScroll = contentSize - viewSize;

  int offset = 0;
  // A thumb that fills or overruns the track has no room to move and stays at the track's start.
  if (thumbLen < length) {
    // The position is mapped linearly onto the free room: scrollPos 150 of max 300 with 150 pixels
    // of room gives 75. The max of 1 keeps a zero range from dividing by zero.
    offset = int(lroundf(float(scrollPos) / float(std::max(maxScroll, 1)) *
                         float(length - thumbLen)));
  }
  if (horizontal()) {
    thumb = SDL_Rect{x + offset, y, thumbLen, h};
  } else {
    thumb = SDL_Rect{x, y + offset, w, thumbLen};
  }
}

void GuiScrollBar::render(SDL_Renderer* renderer, SDL_Color trackColor, SDL_Color thumbColor) const {
  if (!visible || !renderer) return;
  SDL_SetRenderDrawColor(renderer, trackColor.r, trackColor.g, trackColor.b, trackColor.a);
  SDL_RenderFillRect(renderer, &track);
  // A thumb longer than the track (tiny bars) stays on it.
  SDL_Rect visibleThumb;
  // When the two rectangles do not overlap, only the track is drawn.
  if (!SDL_IntersectRect(&thumb, &track, &visibleThumb)) return;
  SDL_SetRenderDrawColor(renderer, thumbColor.r, thumbColor.g, thumbColor.b, thumbColor.a);
  SDL_RenderFillRect(renderer, &visibleThumb);
}

bool GuiScrollBar::hitTestThumb(int x, int y) const { return GuiRectContains(thumb, x, y); }
bool GuiScrollBar::hitTestTrack(int x, int y) const { return GuiRectContains(track, x, y); }

void GuiScrollBar::beginDrag(int mousePos) {
  dragging = true;
  dragStartMouse = mousePos;
  // Recording both starts makes dragTo move the thumb by the pointer's travel, so grabbing the
  // thumb off-centre does not make it jump.
  dragStartThumb = thumbStart();
}

int GuiScrollBar::dragTo(int mousePos, int contentSize, int viewSize, int maxScroll) const {
  if (maxScroll < 0) maxScroll = contentSize - viewSize;
  const int start = trackStart();
  const int room = trackLength() - thumbLength();
  int p = mousePos - dragStartMouse + dragStartThumb;
  // The thumb start is kept between the track start and the track start plus the room.
  p = std::min(p, start + room);
  p = std::max(p, start);
  // Example: room 150, thumb 75 pixels past the track start and max 300 give 150.
  return int(lroundf(float(p - start) / float(std::max(room, 1)) * float(std::max(maxScroll, 0))));
}

int GuiScrollBar::pageClick(int mousePos, int current, int page) const {
  if (mousePos < thumbStart()) return std::max(current - page, 0);
  // The page forward is not capped here; the caller's layout clamps it.
  if (mousePos >= thumbStart() + thumbLength()) return current + page;
  return current;
}
