// GuiTextCtrl: drawing the visible lines glyph by glyph, the selection, the
// caret and the scroll bars.
#include <algorithm>

#include "GuiRetire.h"
#include "GuiTextCtrl.h"

namespace {
// The glyph in the face's slot as a texture whose pixels are (v, v, v,
// coverage); null for an empty or non-grey bitmap.
SDL_Texture* glyphTexture(SDL_Renderer* renderer, const FT_Bitmap& bitmap, Uint8 v) {
  // Only 8-bit grey coverage is converted. Rows are read with the bitmap's pitch and written with
  // the surface's, since their padding may differ.
  if (bitmap.width == 0 || bitmap.rows == 0 || bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return nullptr;
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, int(bitmap.width), int(bitmap.rows), 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return nullptr;
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    const unsigned char* src = bitmap.buffer + long(row) * bitmap.pitch;
    Uint32* dst = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + row * surface->pitch);
    for (unsigned col = 0; col < bitmap.width; ++col) {
      // Coverage becomes alpha and v fills all three colour channels, so blending gives one solid
      // colour with smooth edges.
      dst[col] = Uint32(src[col]) << 24 | Uint32(v) << 16 | Uint32(v) << 8 | Uint32(v);
    }
  }
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
  SDL_FreeSurface(surface);
  if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  return texture;
}
}  // namespace

// Fills the whole rect white, then clips to the view so text, selection and caret stay off the
// bars. The bars are drawn after the clip is lifted.
void GuiTextCtrl::render(SDL_Renderer* renderer) {
  if (!renderer) return;
  syncLayout();
  const SDL_Rect whole = rect();
  SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
  SDL_RenderFillRect(renderer, &whole);
  const int viewW = viewWidth();
  const int viewH = viewHeight();
  const int scrollX = scroll.offsetX();
  const int scrollY = scroll.offsetY();
  const SDL_Rect view{x, y, viewW, viewH};
  SDL_RenderSetClipRect(renderer, &view);

  // Entries of the lines that reach into the view band.
  const int lh = std::max(lineHeight, 1);
  // With non-decreasing baselines, the visible lines form one run. It skips lines whose band ends
  // at or above the top and stops at the first line starting at or below the bottom.
  const auto firstIt = std::partition_point(chars.begin(), chars.end(), [&](const CharMetrics& c) {
    return c.y - ascender - 3 + lh - scrollY <= y;
  });
  const auto lastIt = std::partition_point(firstIt, chars.end(), [&](const CharMetrics& c) {
    return c.y - ascender - 3 - scrollY < y + viewH;
  });
  const size_t first = size_t(firstIt - chars.begin());
  const size_t last = size_t(lastIt - chars.begin());

  if (focused && hasSelection()) renderSelection(renderer, first, last);

  if (face) {
    for (size_t i = first; i < last; ++i) {
      const CharMetrics& c = chars[i];
      if (c.codepoint == 9 || c.codepoint == 10) continue;
      const int left = c.x - scrollX;
      // Entries wholly outside the view horizontally are skipped, with 8 pixels of slack for ink
      // past the box.
      if (left >= x + viewW || left + std::max(c.width, 1) + 8 <= x) continue;
      // Each visible glyph is rendered and made into a new texture on every call, then handed to
      // GuiRetireTexture after drawing.
      if (FT_Load_Glyph(face, FT_Get_Char_Index(face, FT_ULong(c.codepoint)), FT_LOAD_RENDER) != 0) continue;
      const FT_GlyphSlot slot = face->glyph;
      const bool selected = focused && isIndexSelected(int(i));
      // Selected glyphs are drawn white over the blue selection, others black.
      SDL_Texture* texture = glyphTexture(renderer, slot->bitmap, selected ? 255 : 0);
      if (!texture) continue;
      const SDL_Rect dst{left, c.y - scrollY - slot->bitmap_top - 3, int(slot->bitmap.width),
                         int(slot->bitmap.rows)};
      SDL_RenderCopy(renderer, texture, nullptr, &dst);
      GuiRetireTexture(renderer, texture);
    }
  }

  // The caret shows only with no selection while caretActive and caretOn hold. With no entries it
  // sits at the margin.
  if (caretActive && !hasSelection() && caretOn) {
    SDL_Rect caret{x + kMargin, y + kMargin, kCaretWidth, lh};
    if (!chars.empty()) {
      int cx = 0, baseline = 0;
      caretPosition(cx, baseline);
      caret.x = cx - scrollX;
      caret.y = baseline - ascender - scrollY - 3;
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderFillRect(renderer, &caret);
  }

  SDL_RenderSetClipRect(renderer, nullptr);
  if (multiLine) renderScrollbars(renderer);
}

// Draws the selected entries within first..last. Each box reaches to entryRight, so gaps between
// glyphs are filled.
void GuiTextCtrl::renderSelection(SDL_Renderer* renderer, size_t first, size_t last) {
  const int a = std::max(std::min(selStart, selEnd), int(first));
  const int b = std::min(std::max(selStart, selEnd), int(last));
  const int scrollX = scroll.offsetX();
  const int scrollY = scroll.offsetY();
  SDL_SetRenderDrawColor(renderer, 0, 0, 255, 255);
  for (int i = a; i < b && size_t(i) < chars.size(); ++i) {
    const CharMetrics& c = chars[size_t(i)];
    const int width = std::max(entryRight(size_t(i)) - c.x, 1);
    const SDL_Rect box{c.x - scrollX, c.y - scrollY - ascender - 3, width, lineHeight};
    if (box.x >= x + viewWidth() || box.x + box.w <= x) continue;
    SDL_RenderFillRect(renderer, &box);
  }
}

void GuiTextCtrl::renderScrollbars(SDL_Renderer* renderer) { scroll.renderBars(renderer); }
