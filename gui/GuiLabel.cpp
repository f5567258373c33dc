// GuiLabel: display text with the path ellipsis, value text and drawing.
#include "GuiLabel.h"

namespace {
const char kEllipsis[] = "\xE2\x80\xA6";  // U+2026

// A measuring error counts as not fitting.
bool fits(TTF_Font* font, const std::string& s, int width) {
  int tw = 0, th = 0;
  return TTF_SizeUTF8(font, s.c_str(), &tw, &th) == 0 && tw <= width;
}

// UTF-8 continuation bytes have the form 10xxxxxx, so a tail starts only at a byte for which this
// is true, and a multi-byte character is never split.
bool startsCharacter(unsigned char c) { return (c & 0xC0) != 0x80; }

// "…" plus the shortest tail of `text` that fits, cut before a path
// separator where there is one; "…" alone when nothing fits.
std::string shortenFromLeft(TTF_Font* font, const std::string& text, int width) {
  const size_t n = text.size();
  // The scan starts at byte 1, so at least one character is always dropped. Scanning from the
  // front, the first start whose tail fits wins, so as much of the tail as fits is kept.
  for (size_t i = 1; i < n; ++i) {
    if (!startsCharacter(static_cast<unsigned char>(text[i]))) continue;
    if (!fits(font, kEllipsis + text.substr(i), width)) continue;
    const size_t sep = text.find_first_of("/\\", i);
    // The cut moves forward to the next separator unless that separator is the last byte. With a
    // tail of "ome/user/docs" that fits, "/home/user/docs" becomes "…/user/docs"; a lone "…/" is
    // never left.
    const size_t cut = (sep != std::string::npos && sep + 1 < n) ? sep : i;
    return kEllipsis + text.substr(cut);
  }
  return kEllipsis;
}
}  // namespace

GuiLabel::GuiLabel(GuiObject* parent_, int id_, int x_, int y_, int w_, int h_, SDL_Color bg,
                   std::string text_, TTF_Font* font_, int flags_)
    : GuiObject(parent_, id_, x_, y_, w_, h_, bg), text(std::move(text_)), font(font_),
      flags(flags_) {}

std::string GuiLabel::displayText() {
  if (!(flags & kPathEllipsis) || !font) return text;
  // The shortened text is only worked out again when the width, the text or ellipsisStart changes.
  if (cachedWidth == w && cachedSource == text && cachedStart == ellipsisStart) return displayCache;
  cachedWidth = w;
  cachedSource = text;
  cachedStart = ellipsisStart;
  if (fits(font, text, w)) {
    displayCache = text;
  } else if (ellipsisStart == 0) {
    displayCache = shortenFromLeft(font, text, w);
  } else if (ellipsisStart >= text.size()) {
    // Such a text is shown whole even when it is wider than the label.
    displayCache = text;  // nothing may be shortened
  } else {
    const std::string kept = text.substr(0, ellipsisStart);
    int keptWidth = 0, keptHeight = 0;
    // If the kept part cannot be measured, it counts as zero width.
    if (TTF_SizeUTF8(font, kept.c_str(), &keptWidth, &keptHeight) != 0) keptWidth = 0;
    // The tail gets whatever width the kept part leaves: a kept part 180 pixels wide in a
    // 300-pixel label leaves 120 for the path.
    displayCache = kept + shortenFromLeft(font, text.substr(ellipsisStart), w - keptWidth);
  }
  return displayCache;
}

bool GuiLabel::getValueText(std::string& out) const {
  out = text;
  return true;
}

bool GuiLabel::setValueText(const std::string& value) {
  text = value;
  return true;
}

void GuiLabel::handleEvent(GuiEvent&) {}

void GuiLabel::render(SDL_Renderer* renderer) {
  if (!renderer || !font) return;
  const std::string shown = displayText();
  if (shown.empty()) return;
  // If the text cannot be prepared with this renderer and font, nothing is drawn.
  if (!mShown.update(renderer, font, shown, textColor)) return;
  // Without kLeftAligned the text is centred horizontally; it is always centred vertically.
  const int left = (flags & kLeftAligned) ? x : x + (w - mShown.width()) / 2;
  mShown.draw(renderer, left, y + (h - mShown.height()) / 2);
}
