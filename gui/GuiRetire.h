// Texture retirement: render-cache textures that a queued render operation
// may still use are not destroyed at once but parked in per-renderer bins
// and destroyed two frames later, and always before their renderer.
#pragma once

#include <SDL.h>

#include <unordered_map>
#include <vector>

struct RetireBins {
  static constexpr int kBinCount = 3;
  int count = kBinCount;
  std::vector<SDL_Texture*> bins[kBinCount];
  int current = 0;
};

// The process-wide bins, one entry per renderer, created on first use.
std::unordered_map<SDL_Renderer*, RetireBins>& _retireMap();

// Parks `texture` (of `renderer`) in the renderer's current bin. Null
// textures are ignored.
void GuiRetireTexture(SDL_Renderer* renderer, SDL_Texture* texture);
// Called after each frame of a renderer: the next bin becomes current and
// what it holds is destroyed, so a texture retired in frame N is destroyed
// at the end of frame N + 2.
void GuiRotateRetireBins(SDL_Renderer* renderer);
// Destroys every texture retired for `renderer`, and the texts kept for it
// (GuiTextTexture), and forgets the renderer. Must run before the renderer
// is destroyed.
void OnRendererDestroyed(SDL_Renderer* renderer);
// Destroys every retired texture of every renderer (end of the main loop).
void GuiDestroyAllRetiredTextures();

// The function that finally destroys retired textures (SDL_DestroyTexture);
// tests replace it to watch when textures go. Returns the previous one.
using GuiTextureDestroyer = void (*)(SDL_Texture*);
GuiTextureDestroyer GuiSetTextureDestroyer(GuiTextureDestroyer destroyer);
