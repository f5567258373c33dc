// GuiImageButton: the built-in picture, image loading and drawing.
#include "GuiImageButton.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "GuiRetire.h"
#include "GuiWindow.h"
#include "AppWindow.h"

GuiImageButton::GuiImageButton(GuiObject* parent_, int id_, int x_, int y_, int w_, int h_,
                               SDL_Color bg, SDL_Renderer* renderer, int flags_)
    : GuiButton(parent_, id_, x_, y_, w_, h_, bg, std::string(), nullptr, flags_) {
  // The base button gets an empty text and no font. Without a renderer, no texture can be made, so
  // the button stays without an image.
  if (!renderer) return;
  SDL_RWops* in = SDL_RWFromConstMem(default_button_png, static_cast<int>(default_button_png_size));
  if (!in) return;
  // A freesrc of 1 makes SDL_image close the memory stream itself, whether decoding succeeds or
  // not.
  adoptSurface(renderer, IMG_Load_RW(in, 1));
}

GuiImageButton::~GuiImageButton() { clearImage(); }

bool GuiImageButton::adoptSurface(SDL_Renderer* renderer, SDL_Surface* surface) {
  if (!surface) return false;
  image = textureFromSurface(renderer, surface, imageWidth, imageHeight);
  return image != nullptr;
}

bool GuiImageButton::loadPNG(SDL_Renderer* renderer, const std::string& path) {
  // The old image is cleared first, so a failed load leaves the button with no image.
  clearImage();
  if (!renderer) return false;
  if (!adoptSurface(renderer, IMG_Load(path.c_str()))) return false;
  imagePath = path;
  invalidate();
  return true;
}

void GuiImageButton::clearImage() {
  if (image) {
    releaseTexture(image);
    invalidate();
  }
  imageWidth = imageHeight = 0;
  imagePath.clear();
}

void GuiImageButton::render(SDL_Renderer* renderer) {
  if (!renderer) return;
  renderFrame(renderer);
  if (!image) return;
  // The picture keeps its aspect ratio inside a 4-pixel margin and moves down one pixel while
  // pressed. For a 40 x 40 button and a 48 x 48 image, s = min(32/48, 32/48), so the picture is
  // drawn 32 x 32 at x + 4, y + 4. The 9-pixel minimum keeps w - 8 and h - 8 positive.
  if (imageWidth > 0 && imageHeight > 0 && w >= 9 && h >= 9) {
    const double s = std::min(double(w - 8) / imageWidth, double(h - 8) / imageHeight);
    const int dw = std::max(1, int(std::floor(imageWidth * s)));
    const int dh = std::max(1, int(std::floor(imageHeight * s)));
    const SDL_Rect at{x + 4 + (w - dw - 8) / 2, y + 4 + (h - dh - 8) / 2 + (pressed ? 1 : 0), dw,
                      dh};
    SDL_RenderCopy(renderer, image, nullptr, &at);
  } else {
    const SDL_Rect at{x + 4, y + 4, 0, 0};
    SDL_RenderCopy(renderer, image, nullptr, &at);
  }
}
