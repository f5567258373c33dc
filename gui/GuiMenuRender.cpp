// Drawing of menus and menu bars: rows, highlight, labels with underlined
// mnemonics and sub-menu arrows.
#include <string>

#include "GuiMenu.h"
#include "GuiMenuBar.h"

namespace {

const SDL_Color kBlack{0, 0, 0, 255};
const SDL_Color kWhite{255, 255, 255, 255};
// Highlight colours shared by menu rows and bar entries.
const SDL_Color kHighlightFill{0, 0, 150, 255};
const SDL_Color kHighlightEdge{160, 160, 200, 255};

void setColor(SDL_Renderer* renderer, SDL_Color c) { SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a); }

int textWidth(TTF_Font* font, const std::string& text) {
  int tw = 0, th = 0;
  // Zero for a null font, empty text or a failed measurement; callers then get a zero width or
  // skip the underline.
  if (!font || text.empty() || TTF_SizeUTF8(font, text.c_str(), &tw, &th) != 0) return 0;
  return tw;
}

}  // namespace

// The label is measured with its mnemonic marks removed, so the bar's layout matches the drawn
// text.
int GuiMenuLabelWidth(TTF_Font* font, const std::string& label) {
  std::string display;
  int offset = -1, length = 0;
  parse_mnemonic(label, display, offset, length);
  return textWidth(font, display);
}

void GuiDrawMenuLabel(SDL_Renderer* renderer, GuiTextTexture& shown, TTF_Font* font,
                      const std::string& label, int textX, int rowY, int rowH, SDL_Color color,
                      SDL_Color underline) {
  std::string display;
  int offset = -1, length = 0;
  parse_mnemonic(label, display, offset, length);
  // If the text texture cannot be made, nothing is drawn. Otherwise the text is centred
  // vertically: a 25 px row with 17 px text starts 4 px down.
  if (!shown.update(renderer, font, display, color)) return;
  const SDL_Rect dst{textX, rowY + (rowH - shown.height()) / 2, shown.width(), shown.height()};
  shown.draw(renderer, dst.x, dst.y);
  // The underline is drawn only when parse_mnemonic found a mnemonic; offset and length are byte
  // positions in the display text.
  if (offset < 0 || length <= 0) return;
  // E.g. 20 px of text before the mnemonic and an 8 px mnemonic give a line from textX+20 to
  // textX+27, 2 px above the text's bottom.
  const int before = textWidth(font, display.substr(0, static_cast<size_t>(offset)));
  const int charWidth = textWidth(font, display.substr(static_cast<size_t>(offset), static_cast<size_t>(length)));
  if (charWidth <= 0) return;
  const int lineY = dst.y + dst.h - 2;
  setColor(renderer, underline);
  SDL_RenderDrawLine(renderer, textX + before, lineY, textX + before + charWidth - 1, lineY);
}

void GuiMenu::render(SDL_Renderer* renderer) {
  const int lh = lineHeight();
  const int count = static_cast<int>(items.size());
  // The height follows the item count on each draw: 5 items of 20 px give 100; an empty menu gets
  // height 0 and draws nothing.
  h = count * lh;
  if (h <= 0) return;
  setColor(renderer, color);
  const SDL_Rect whole{x, y, w, h};
  SDL_RenderFillRect(renderer, &whole);
  setColor(renderer, kBlack);
  SDL_RenderDrawLine(renderer, x, y + h - 1, x + w - 1, y + h - 1);
  // One cached label texture per row, kept by index between frames.
  mLabels.resize(items.size());
  for (int i = 0; i < count; ++i) {
    const GuiMenuItem* item = items[static_cast<size_t>(i)];
    // A null item still takes its row, which is left blank.
    if (!item) continue;
    const int rowY = y + i * lh;
    const bool lit = i == highlighted;
    if (lit) {
      setColor(renderer, kHighlightFill);
      const SDL_Rect row{x + 1, rowY, w - 2, lh};
      SDL_RenderFillRect(renderer, &row);
      setColor(renderer, kHighlightEdge);
      SDL_RenderDrawLine(renderer, x + 1, rowY, x + w - 2, rowY);
      SDL_RenderDrawLine(renderer, x + 1, rowY + lh - 1, x + w - 2, rowY + lh - 1);
    }
    GuiDrawMenuLabel(renderer, mLabels[static_cast<size_t>(i)], font, item->label, x + 8, rowY, lh,
                     lit ? kWhite : kBlack, kBlack);
    if (item->hasSubmenu) {
      const int middle = rowY + lh / 2;
      setColor(renderer, kBlack);
      // Two 5 px strokes form a '>' 9 px tall, 10 px from the right edge, marking a sub-menu.
      SDL_RenderDrawLine(renderer, x + w - 15, middle - 4, x + w - 10, middle);
      SDL_RenderDrawLine(renderer, x + w - 15, middle + 4, x + w - 10, middle);
    }
  }
}

void GuiMenuBar::render(SDL_Renderer* renderer) {
  setColor(renderer, kWhite);
  const SDL_Rect whole{x, y, w, h};
  SDL_RenderFillRect(renderer, &whole);
  setColor(renderer, kBlack);
  SDL_RenderDrawLine(renderer, x, y + h - 1, x + w - 1, y + h - 1);
  mLabels.resize(menus.size());
  for (size_t i = 0; i < menus.size(); ++i) {
    const TopMenu& top = menus[i];
    const bool active = static_cast<int>(i) == activeIndex;
    if (active) {
      // One pixel shorter than the bar, so the black line along the bottom stays visible.
      const SDL_Rect entry{x + top.x, y, top.width, h - 1};
      setColor(renderer, kHighlightFill);
      SDL_RenderFillRect(renderer, &entry);
      setColor(renderer, kHighlightEdge);
      SDL_RenderDrawRect(renderer, &entry);
    }
    // Text starts 12 px into the entry, half of kEntryPadding, so it sits centred in the width set
    // by refreshLayout.
    GuiDrawMenuLabel(renderer, mLabels[i], font, top.label, x + top.x + 12, y, h,
                     active ? kWhite : kBlack, kBlack);
  }
}
