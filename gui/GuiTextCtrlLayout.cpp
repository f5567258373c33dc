// GuiTextCtrl: glyph layout with FreeType, content size, scroll bars,
// hit tests and keeping the caret in view.
//
// Entries are in text order and their baselines never decrease, so lines
// are found by binary search; one layout is one pass over the text. Glyph
// measurements are kept per glyph index as long as the face keeps its size.
#include <algorithm>

#include "GuiTextCtrl.h"

namespace {
// Code points for line feed and tab, and the bullet that masks passwords when the face has a glyph
// for it.
constexpr uint64 kLineFeed = 10;
constexpr uint64 kTab = 9;
constexpr uint64 kBullet = 0x2022;
}  // namespace

void GuiTextCtrl::layout() { updateCharPositions_FT(face, text); }

void GuiTextCtrl::syncLayout() {
  // Lays out again only when x, y, w or h differ from those recorded by the last layout, so it is
  // cheap to call before every event and frame.
  if (x != mLayoutX || y != mLayoutY || w != mLayoutW || h != mLayoutH) layout();
}

// Cached by glyph index. updateCharPositions_FT clears the cache when the face or size changes.
// Failed loads are cached with ok false, so they are not retried. The advance is 26.6 fixed point,
// hence the division by 64.
const GuiTextCtrl::GlyphInfo& GuiTextCtrl::glyphInfo(FT_Face layoutFace, FT_UInt glyph) {
  auto found = mGlyphs.find(glyph);
  if (found != mGlyphs.end()) return found->second;
  GlyphInfo info;
  if (FT_Load_Glyph(layoutFace, glyph, FT_LOAD_RENDER) == 0) {
    info.ok = true;
    info.advance = int(layoutFace->glyph->advance.x / 64);
    info.left = layoutFace->glyph->bitmap_left;
    info.width = int(layoutFace->glyph->bitmap.width);
  }
  return mGlyphs.emplace(glyph, info).first->second;
}

// Builds one CharMetrics entry per code point, holding pen x, baseline and width before any scroll
// offset. It then derives the content size and lays out the scroll bars.
void GuiTextCtrl::updateCharPositions_FT(FT_Face layoutFace, const std::string& content) {
  chars.clear();
  chars.reserve(size_t(mCount) + 1);
  mLayoutX = x;
  mLayoutY = y;
  mLayoutW = w;
  mLayoutH = h;
  if (layoutFace && layoutFace->size) {
    lineHeight = int(layoutFace->size->metrics.height >> 6);
    ascender = int(layoutFace->size->metrics.ascender >> 6);
    descender = int(layoutFace->size->metrics.descender >> 6);
    // Both ppem values are packed into one key, x in the high 16 bits, so a change to either
    // clears the glyph cache.
    const FT_UInt ppem = FT_UInt(layoutFace->size->metrics.x_ppem) << 16 | layoutFace->size->metrics.y_ppem;
    if (layoutFace != mGlyphFace || ppem != mGlyphPpem) {
      mGlyphs.clear();
      mGlyphFace = layoutFace;
      mGlyphPpem = ppem;
    }
  }
  const int left = x + kMargin;
  // The wrap limit lies w - 22 pixels past the first pen position, at least one pixel.
  const int limit = x + kMargin + std::max(w - 22, 1);
  int penX = left;
  int baseline = y + ascender + kMargin;
  const bool kerning = layoutFace && FT_HAS_KERNING(layoutFace);
  uint64 mask = '*';
  // Every code point is masked, tabs and line feeds included, so a password never breaks into
  // lines.
  if (password && layoutFace && FT_Get_Char_Index(layoutFace, kBullet) != 0) mask = kBullet;

  size_t lineStart = 0;   // first entry of the current line
  long lastBreak = -1;    // last space or tab of the current line
  bool afterBreak = true;  // previous entry is a space, a tab or the line start
  FT_UInt previousGlyph = 0;
  uint64 cp = 0;
  for (size_t i = 0; i < content.size();) {
    const int n = read_utf8_char(content.data() + i, content.size() - i, &cp);
    i += n > 0 ? size_t(n) : 1;
    if (password) cp = mask;
    const size_t index = chars.size();
    if (cp == kTab) {
      // A tab is a fixed kTabWidth cell and a break point, with no kerning against the next glyph.
      chars.push_back(CharMetrics{penX, baseline, kTabWidth, kTab});
      penX += kTabWidth;
      lastBreak = long(index);
      afterBreak = true;
      continue;
    }
    if (cp == kLineFeed) {
      // A line feed is a zero-width entry ending its line; the next entry starts one line height
      // lower.
      chars.push_back(CharMetrics{penX, baseline, 0, kLineFeed});
      penX = left;
      baseline += lineHeight;
      lineStart = index + 1;
      lastBreak = -1;
      afterBreak = true;
      continue;
    }
    const bool space = cp == ' ';
    FT_UInt glyph = 0;
    GlyphInfo info;
    if (layoutFace) {
      glyph = FT_Get_Char_Index(layoutFace, FT_ULong(cp));
      // Kerning applies only between two glyphs with no space, tab or line start between them.
      if (kerning && !afterBreak && previousGlyph) {
        FT_Vector delta{0, 0};
        if (FT_Get_Kerning(layoutFace, previousGlyph, glyph, FT_KERNING_DEFAULT, &delta) == 0) {
          penX += int(delta.x / 64);
        }
      }
      info = glyphInfo(layoutFace, glyph);
    }
    const int advance = info.ok ? info.advance : 0;
    // The width is the larger of bitmap and advance, so an overhanging glyph still fits its box.
    const int width = info.ok ? std::max(info.width, advance) : 0;
    const int bearing = info.ok ? info.left : 0;
    // Only non-space glyphs trigger a wrap, so spaces may hang past the limit. A line's first
    // entry never wraps.
    if (wordWrap && !space && penX + bearing + width > limit && index > lineStart) {
      if (lastBreak >= long(lineStart)) {
        // Carry the unfinished word over to the next line.
        const size_t from = size_t(lastBreak) + 1;
        // Carried entries keep their spacing. A word starting at x 300 with the pen starting at 10
        // shifts by -290.
        const int shift = from < index ? left - chars[from].x : 0;
        for (size_t k = from; k < index; ++k) {
          chars[k].x += shift;
          chars[k].y += lineHeight;
        }
        penX = from < index ? penX + shift : left;
        baseline += lineHeight;
        lineStart = from;
        lastBreak = -1;
      }
      // A word still too wide after being carried, or a line without a break, is split before this
      // glyph.
      if (penX + bearing + width > limit && index > lineStart) {
        penX = left;
        baseline += lineHeight;
        lineStart = index;
        lastBreak = -1;
      }
    }
    chars.push_back(CharMetrics{penX + bearing, baseline, width, cp});
    penX += advance;
    previousGlyph = glyph;
    afterBreak = space;
    if (space) lastBreak = long(index);
  }
  // A trailing line feed gets an extra entry on the new line, so the caret and hit tests have a
  // position there.
  if (!password && !content.empty() && content.back() == '\n') {
    chars.push_back(CharMetrics{penX, baseline, 0, 32});
  }

  int right = x;
  int bottom = y;
  // Width runs to the rightmost entry edge. Height runs to the last baseline minus the descender,
  // which FreeType gives as negative, plus 10.
  for (size_t i = 0; i < chars.size(); ++i) right = std::max(right, entryRight(i));
  if (!chars.empty()) bottom = chars.back().y - descender + 10;
  mContentW = std::max(right - x, 0);
  mContentH = std::max(bottom - y, 0);
  updateScrollbarsLayout();
  invalidate();
}

// An entry reaches to the next entry's x on the same baseline, which covers kerning and advance
// gaps. A line's last entry uses its own width, at least one pixel.
int GuiTextCtrl::entryRight(size_t i) const {
  const CharMetrics& c = chars[i];
  if (i + 1 < chars.size() && chars[i + 1].y == c.y) return chars[i + 1].x;
  return c.x + std::max(c.width, 1);
}

// Rounds the largest offset down to whole lines: content 130, view 100 and line height 20 give 30
// - 10 = 20.
int GuiTextCtrl::snappedMaxScrollY(int contentHeight_, int viewHeight_) const {
  const int lh = std::max(lineHeight, 1);
  const int most = std::max(contentHeight_ - viewHeight_, 0);
  return most - most % lh;
}

// Single-line fields hide the bars and always scroll sideways. kCaretRoom lets the caret after the
// last glyph be scrolled into view.
void GuiTextCtrl::updateScrollbarsLayout() {
  scroll.setBounds(x, y, w, h);
  scroll.setLineStep(lineHeight);
  scroll.setSnapY(std::max(lineHeight, 1));
  if (multiLine) {
    // Lines that fit with their caret do not scroll; once they scroll
    // there is room for the caret behind the widest one.
    scroll.setBarsShown(true);
    scroll.setHorizontalScrolling(!wordWrap);
    scroll.setContentSize(mContentW + kCaretWidth, mContentH);
    scroll.setTrailingRoom(kCaretRoom - kCaretWidth);
  } else {
    scroll.setBarsShown(false);
    scroll.setHorizontalScrolling(true);
    scroll.setContentSize(mContentW + kCaretRoom, 0);
    scroll.setTrailingRoom(0);
  }
  scroll.layout();
  invalidate();
}

// At an entry the caret takes its x and baseline. Past the last entry it sits at that entry's
// right edge. With no entries it sits at the layout's starting pen position.
void GuiTextCtrl::caretPosition(int& cx, int& baseline) const {
  if (cursor >= 0 && size_t(cursor) < chars.size()) {
    cx = chars[size_t(cursor)].x;
    baseline = chars[size_t(cursor)].y;
  } else if (!chars.empty()) {
    cx = chars.back().x + chars.back().width;
    baseline = chars.back().y;
  } else {
    cx = x + kMargin;
    baseline = y + ascender + kMargin;
  }
}

void GuiTextCtrl::ensureCursorVisible() {
  int cx = 0, baseline = 0;
  caretPosition(cx, baseline);
  const int lh = std::max(lineHeight, 1);
  // Small fields cannot keep 20 pixels on both sides.
  const int marginX = std::min(20, std::max(viewWidth() / 4, 0));
  const int marginY = multiLine ? std::min(20, std::max((viewHeight() - lh) / 2, 0)) : 0;
  // The caret box starts 3 pixels above the ascender line, one line high and zero wide, relative
  // to x and y.
  const SDL_Rect caret{cx - x, baseline - ascender - 3 - y, 0, lh};
  scroll.makeVisible(caret, marginX, marginY);
  invalidate();
}

// Because baselines never decrease, entries within one pixel of the baseline form one run. The
// range is half-open, and a zero count means no line has that baseline.
int GuiTextCtrl::lineRange(int baseline, size_t& first, size_t& last) const {
  auto lo = std::lower_bound(chars.begin(), chars.end(), baseline - 1,
                             [](const CharMetrics& c, int v) { return c.y < v; });
  auto hi = std::upper_bound(lo, chars.end(), baseline + 1,
                             [](int v, const CharMetrics& c) { return v < c.y; });
  first = size_t(lo - chars.begin());
  last = size_t(hi - chars.begin());
  return int(last - first);
}

// Takes a line's last entry and returns the caret index for the end of that line. Out-of-range
// indices come back unchanged.
int GuiTextCtrl::caretAtLineEnd(int index) const {
  if (index < 0 || size_t(index) >= chars.size()) return index;
  if (!password && chars[size_t(index)].codepoint == kLineFeed) return index;
  if (wordWrap && size_t(index) + 1 != chars.size()) return index;
  return index + 1;
}

int GuiTextCtrl::getCharIndexAtMouse(int px, int py) const {
  if (chars.empty()) return mCount;
  // The scroll offset converts the pointer into layout coordinates.
  const int qx = px + scroll.offsetX();
  const int qy = py + scroll.offsetY();
  const int lh = std::max(lineHeight, 1);
  // Points above the first line count for the first line, points below the
  // last for the last: a drag past an edge keeps selecting along it.
  int lineBase = chars.front().y;
  // Each line's band starts 3 pixels above its ascender line and is one line height tall.
  // partition_point finds the first line whose band ends below the point.
  if (qy >= chars.front().y - ascender - 3) {
    auto it = std::partition_point(chars.begin(), chars.end(),
                                   [&](const CharMetrics& c) { return c.y - ascender - 3 + lh <= qy; });
    lineBase = it == chars.end() ? chars.back().y : it->y;
  }
  size_t first = 0, last = 0;
  lineRange(lineBase, first, last);
  for (size_t i = first; i < last; ++i) {
    const CharMetrics& c = chars[i];
    // The caret goes before the first entry whose midpoint lies right of the point. Midpoints use
    // the next entry's x, or half the width for the line's last entry.
    const int mid = (i + 1 < last) ? (c.x + chars[i + 1].x) / 2 : c.x + c.width / 2;
    if (mid > qx) return int(i);
  }
  return std::min(mCount, caretAtLineEnd(int(last) - 1));
}

// Picks the entry on that baseline nearest targetX, with the first winning ties. It returns -1
// when no entry has the baseline.
int GuiTextCtrl::nearestOnLine(int baseline, int targetX) const {
  size_t first = 0, last = 0;
  if (lineRange(baseline, first, last) == 0) return -1;
  int best = int(first);
  int bestDistance = std::abs(chars[first].x - targetX);
  for (size_t i = first + 1; i < last; ++i) {
    const int d = std::abs(chars[i].x - targetX);
    if (d < bestDistance) {
      best = int(i);
      bestDistance = d;
    }
  }
  // The end of the text is a caret position too.
  if (last == chars.size() && (password || chars.back().codepoint != kLineFeed)) {
    const int endX = chars.back().x + chars.back().width;
    if (std::abs(endX - targetX) < bestDistance && size_t(mCount) == chars.size()) best = mCount;
  }
  return best;
}

// Scrolling starts within 24 pixels of an edge or beyond it. Vertically it moves one line per 8
// pixels, one to four: a pointer 4 pixels above the top gives 28 / 8 = 3 lines. Horizontally it
// moves 4 pixels up to 15 pixels of distance, then distance / 4, at most 40.
void GuiTextCtrl::autoScrollWhileSelecting(int px, int py) {
  const int lh = std::max(lineHeight, 1);
  const int viewW = viewWidth();
  const int viewH = viewHeight();
  int scrollX = scroll.offsetX(), scrollY = scroll.offsetY();
  if (multiLine) {
    const int maxY = scroll.maxOffsetY();
    if (py < y + 24) {
      const int steps = std::min(std::max((y + 24 - py) / 8, 1), 4);
      scrollY = std::max(scrollY - lh * steps, 0);
    } else if (py > y + viewH - 24) {
      const int steps = std::min(std::max((py - (y + viewH) + 24) / 8, 1), 4);
      scrollY = std::min(scrollY + lh * steps, maxY);
    }
  }
  if (px < x + 24) {
    const int distance = x + 24 - px;
    const int step = distance <= 15 ? 4 : std::min(distance / 4, 40);
    scrollX = std::max(scrollX - step, 0);
  } else if (px > x + viewW - 24) {
    const int distance = px - (x + viewW) + 24;
    const int step = distance <= 15 ? 4 : std::min(distance / 4, 40);
    scrollX = std::min(scrollX + step, scroll.maxOffsetX());
  }
  if (scroll.setOffset(scrollX, scrollY)) invalidate();
}

// Scrolls at most one line, when the caret's line comes within 19 pixels of the view's top or
// bottom.
void GuiTextCtrl::scrollLineIntoBand() {
  if (!multiLine) return;
  int cx = 0, baseline = 0;
  caretPosition(cx, baseline);
  const int lh = std::max(lineHeight, 1);
  const int lineTop = baseline - ascender - 3 - scroll.offsetY();
  if (lineTop < y + 19) {
    scroll.scrollBy(0, -lh);
  } else if (lineTop + lh > y + viewHeight() - 19) {
    scroll.scrollBy(0, lh);
  }
  invalidate();
}
