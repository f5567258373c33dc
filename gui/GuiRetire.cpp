// Per-renderer retire bins for render-cache textures.
#include "GuiRetire.h"

#include "GuiTextTexture.h"

namespace {
// Replaceable through GuiSetTextureDestroyer.
GuiTextureDestroyer gDestroyTexture = SDL_DestroyTexture;

void destroyAll(RetireBins& entry) {
  for (auto& bin : entry.bins) {
    for (SDL_Texture* texture : bin) gDestroyTexture(texture);
    bin.clear();
  }
}
}  // namespace

std::unordered_map<SDL_Renderer*, RetireBins>& _retireMap() {
  static std::unordered_map<SDL_Renderer*, RetireBins> map;
  return map;
}

void GuiRetireTexture(SDL_Renderer* renderer, SDL_Texture* texture) {
  if (!texture) return;
  // operator[] creates the renderer's entry on its first retired texture.
  RetireBins& entry = _retireMap()[renderer];
  entry.bins[entry.current].push_back(texture);
}

void GuiRotateRetireBins(SDL_Renderer* renderer) {
  auto found = _retireMap().find(renderer);
  // A renderer that never retired anything has no entry, so there is nothing to rotate.
  if (found == _retireMap().end()) return;
  RetireBins& entry = found->second;
  // With 3 bins, a texture retired into bin 0 in frame N survives the rotations to bins 1 and 2
  // and is destroyed when bin 0 becomes current after frame N+2.
  entry.current = (entry.current + 1) % entry.count;
  auto& bin = entry.bins[entry.current];
  for (SDL_Texture* texture : bin) gDestroyTexture(texture);
  bin.clear();
}

void OnRendererDestroyed(SDL_Renderer* renderer) {
  // Texts kept for this renderer join its bins first.
  GuiTextTexture::releaseRenderer(renderer);
  auto found = _retireMap().find(renderer);
  if (found == _retireMap().end()) return;
  destroyAll(found->second);
  _retireMap().erase(found);
}

void GuiDestroyAllRetiredTextures() {
  for (auto& [renderer, entry] : _retireMap()) destroyAll(entry);
  _retireMap().clear();
}

GuiTextureDestroyer GuiSetTextureDestroyer(GuiTextureDestroyer destroyer) {
  GuiTextureDestroyer previous = gDestroyTexture;
  // Null restores SDL_DestroyTexture.
  gDestroyTexture = destroyer ? destroyer : SDL_DestroyTexture;
  return previous;
}
