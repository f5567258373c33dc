// GuiStatusBar: field layout and drawing.
#include "GuiStatusBar.h"

#include <algorithm>
#include <climits>


GuiStatusBar::GuiStatusBar(GuiObject* parent_, int id_, SDL_Color color_, TTF_Font* font_)
    : GuiObject(parent_, id_, 0, 0, 100, 22, color_), fields(1), font(font_), color(color_) {
  // Lays out at once, so the single flexible field fills the parent's width from the start.
  refreshLayout();
}

GuiStatusBar::~GuiStatusBar() = default;

void GuiStatusBar::handleEvent(GuiEvent&) {}

void GuiStatusBar::setText(const std::string& text, size_t index) {
  // An index past the end is dropped silently and nothing is redrawn.
  if (index >= fields.size()) return;
  fields[index].text = text;
  invalidate();
}

const std::string& GuiStatusBar::getText(size_t index) const {
  // Static, so the returned reference stays valid after the call.
  static const std::string empty;
  return index < fields.size() ? fields[index].text : empty;
}

void GuiStatusBar::setFieldCount(size_t n) {
  fields.resize(n);  // new fields are flexible and empty
  refreshLayout();
}

void GuiStatusBar::setFieldWidths(const std::vector<int>& widths) {
  // Every field is replaced, so the old texts are lost.
  fields.assign(widths.size(), Field{});
  for (size_t i = 0; i < widths.size(); ++i) fields[i].width = widths[i];
  refreshLayout();
}

void GuiStatusBar::refreshLayout() {
  // The bar always takes its parent's width when there is a parent.
  if (parent) w = parent->w;
  // Sums in 64 bits: a caller may pass huge fixed widths.
  long long fixedSum = 0;
  int flexCount = 0;
  for (const Field& field : fields) {
    if (field.width < 0) {
      ++flexCount;
    } else {
      fixedSum += field.width;
    }
  }
  // Fixed fields wider than the bar leave 0 for the flexible ones, not a negative share.
  const int rest = static_cast<int>(std::max<long long>(static_cast<long long>(w) - fixedSum, 0));
  int flexSeen = 0;
  long long offset = 0;
  for (Field& field : fields) {
    if (field.width < 0) {
      ++flexSeen;
      // rest / flexCount only runs for a flexible field, so flexCount is at least 1 here. Example:
      // bar 500, widths {100, -1, -1, 50} leave 350, split 175 and 175; with 351 left the last
      // flexible field gets 176.
      field.actualWidth = rest / flexCount + (flexSeen == flexCount ? rest % flexCount : 0);
    } else {
      field.actualWidth = field.width;
    }
    // Offsets add up in 64 bits and are capped at INT_MAX when stored, so huge fixed widths cannot
    // wrap around to negative positions.
    field.x = static_cast<int>(std::min<long long>(offset, INT_MAX));
    offset += field.actualWidth;
  }
  invalidate();
}

void GuiStatusBar::render(SDL_Renderer* renderer) {
  SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
  const SDL_Rect whole{x, y, w, h};
  SDL_RenderFillRect(renderer, &whole);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderDrawLine(renderer, x, y, x + w - 1, y);
  // One kept text per field; those of dropped fields go.
  mFieldTexts.resize(fields.size());
  for (size_t i = 0; i < fields.size(); ++i) {
    const Field& field = fields[i];
    // Fields pushed past the bar's right edge by wide fixed fields are not
    // drawn (and their far-off coordinates never computed).
    if (field.x >= w) break;
    // A separator is drawn only between fields and only when the field's right end lies within the
    // bar.
    if (i + 1 < fields.size() && static_cast<long long>(field.x) + field.actualWidth <= w) {
      const int sepX = x + field.x + field.actualWidth - 1;
      SDL_SetRenderDrawColor(renderer, 160, 160, 160, 255);
      SDL_RenderDrawLine(renderer, sepX, y + 3, sepX, y + h - 3);
    }
    if (field.actualWidth <= 0) continue;
    GuiTextTexture& shown = mFieldTexts[i];
    if (!shown.update(renderer, font, field.text, SDL_Color{0, 0, 0, 255})) continue;
    // The clip stops at the bar's right edge for a field that runs past it; the text sits 6 pixels
    // in and is centred vertically.
    const SDL_Rect clip{x + field.x, y, std::min(field.actualWidth, w - field.x), h};
    SDL_RenderSetClipRect(renderer, &clip);
    shown.draw(renderer, x + field.x + 6, y + (h - shown.height()) / 2);
    SDL_RenderSetClipRect(renderer, nullptr);
  }
}
