// Reads back what a renderer drew, probes single pixels with a tolerance,
// and writes PNG files for a person to look at.
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace guitest {

struct Rgba {
  int r = 0, g = 0, b = 0, a = 255;
};

inline std::ostream& operator<<(std::ostream& out, const Rgba& c) {
  return out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

// True when every channel (alpha ignored) is within `tolerance`.
inline bool near(const Rgba& a, const Rgba& b, int tolerance = 3) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

class PixelProbe {
 public:
  // Reads the renderer's current target (output pixels, not logical ones).
  explicit PixelProbe(SDL_Renderer* renderer) {
    if (SDL_GetRendererOutputSize(renderer, &mW, &mH) != 0) return;
    mPixels.assign(size_t(mW) * size_t(mH), 0);
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, mPixels.data(), mW * 4) != 0) {
      mPixels.clear();
    }
  }

  bool ok() const { return !mPixels.empty(); }
  int width() const { return mW; }
  int height() const { return mH; }

  Rgba at(int x, int y) const {
    const uint32_t p = mPixels.at(size_t(y) * size_t(mW) + size_t(x));
    return Rgba{int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff), int(p >> 24)};
  }

  bool savePng(const std::string& path) const {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(mPixels.data()), mW, mH, 32, mW * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return false;
    const bool saved = IMG_SavePNG(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    return saved;
  }

 private:
  int mW = 0, mH = 0;
  std::vector<uint32_t> mPixels;
};

}  // namespace guitest
