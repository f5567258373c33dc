// GuiComboBox: drawing the box, its label and its arrow, and the
// per-renderer arrow textures.
#include <SDL_image.h>

#include <algorithm>
#include <unordered_map>

#include "GuiComboBox.h"

namespace {

// The down arrow: 9 x 9, "." transparent, "#" black.
const char* g_combo_arrow_down_xpm[] = {
    "9 9 2 1",   ". c None",  "# c #000000", ".........", "#########", ".#######.",
    "..#####..", "...###...", "....#....", ".........", ".........", ".........",
};

struct ComboArrowTexture {
  SDL_Texture* texture = nullptr;  // null when making it failed
  int width = 0;
  int height = 0;
};

// One arrow per renderer. Entries go with their renderer through the
// engine's release hook; what is left at exit belongs to renderers SDL
// already tore down, so the map only forgets it.
using ComboArrowCache = std::unordered_map<SDL_Renderer*, ComboArrowTexture>;

ComboArrowCache& arrowCache() {
  static ComboArrowCache cache;
  return cache;
}

const ComboArrowTexture& arrowFor(SDL_Renderer* renderer) {
  ComboArrowCache& cache = arrowCache();
  auto found = cache.find(renderer);
  if (found != cache.end()) return found->second;

  // A failure is remembered too, so it is not retried every frame.
  ComboArrowTexture entry;
  SDL_Surface* surface = IMG_ReadXPMFromArray(const_cast<char**>(g_combo_arrow_down_xpm));
  if (!surface) {
    SDL_Log("IMG_ReadXPMFromArray failed: %s", SDL_GetError());
  } else {
    entry.texture = SDL_CreateTextureFromSurface(renderer, surface);
    if (!entry.texture) {
      SDL_Log("SDL_CreateTextureFromSurface failed: %s", SDL_GetError());
    } else {
      entry.width = surface->w;
      entry.height = surface->h;
    }
    SDL_FreeSurface(surface);
  }
  return cache.emplace(renderer, entry).first->second;
}

void fill(SDL_Renderer* renderer, const SDL_Rect& r, SDL_Color c) {
  SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
  SDL_RenderFillRect(renderer, &r);
}

Uint8 darker(Uint8 channel) { return Uint8(std::max(int(channel) - 15, 0)); }

}  // namespace

void GuiComboBox::ReleaseArrowTexture(SDL_Renderer* renderer) {
  ComboArrowCache& cache = arrowCache();
  auto found = cache.find(renderer);
  if (found == cache.end()) return;
  if (found->second.texture) SDL_DestroyTexture(found->second.texture);
  cache.erase(found);
}

size_t GuiComboBox::ArrowCacheSize() { return arrowCache().size(); }

void GuiComboBox::render(SDL_Renderer* renderer) {
  if (!renderer) return;
  const SDL_Rect box = rect();
  fill(renderer, box, background);
  SDL_SetRenderDrawColor(renderer, borderColor.r, borderColor.g, borderColor.b, borderColor.a);
  SDL_RenderDrawRect(renderer, &box);

  // The label, cut (never scaled) to the room left of the arrow.
  const std::string label = getSelectedLabel();
  const int room = w - arrowWidth - 6;
  if (room > 0 && mLabel.update(renderer, font, label, textColor)) {
    const SDL_Rect part{0, 0, std::min(mLabel.width(), room), mLabel.height()};
    mLabel.drawPart(renderer, part, x + 3, y + (h - mLabel.height()) / 2);
  }

  // The arrow area: a little darker, with a separator line.
  const int ax = x + w - arrowWidth;
  fill(renderer, SDL_Rect{ax, y, arrowWidth, h},
       SDL_Color{darker(background.r), darker(background.g), darker(background.b), background.a});
  SDL_SetRenderDrawColor(renderer, borderColor.r, borderColor.g, borderColor.b, borderColor.a);
  SDL_RenderDrawLine(renderer, ax, y, ax, y + h - 1);

  const ComboArrowTexture& arrow = arrowFor(renderer);
  if (!arrow.texture || arrow.width <= 0 || arrow.height <= 0 || arrowWidth <= 4 || h <= 4) return;
  const double scale = std::min({double(h - 4) / arrow.height,
                                 double(arrowWidth - 4) / arrow.width, 1.0});
  const int drawnW = int(arrow.width * scale + 0.5);
  const int drawnH = int(arrow.height * scale + 0.5);
  const SDL_Rect dst{ax + arrowWidth / 2 - drawnW / 2, y + h / 2 - drawnH / 2, drawnW, drawnH};
  SDL_RenderCopy(renderer, arrow.texture, nullptr, &dst);
}
