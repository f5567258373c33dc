// GuiImageButton: a button that shows a picture, scaled to fit inside its
// frame. It starts with the built-in default picture.
#pragma once

#include <cstddef>
#include <string>

#include "GuiButton.h"

// The built-in default button picture (a 48 x 48 RGBA PNG), embedded by
// the build.
extern const unsigned char default_button_png[];
extern const size_t default_button_png_size;

class GuiImageButton : public GuiButton {
 public:
  // Loads the built-in picture with `renderer`; without a renderer, or when
  // the picture cannot be decoded, the button has no image.
  GuiImageButton(GuiObject* parent, int id, int x, int y, int w, int h, SDL_Color bg,
                 SDL_Renderer* renderer, int flags);
  ~GuiImageButton() override;

  SDL_Texture* image = nullptr;  // owned
  int imageWidth = 0, imageHeight = 0;
  std::string imagePath;  // empty for the built-in picture

  // Replaces the image with the file (any format SDL2_image reads). False,
  // with no image, when it cannot be loaded.
  bool loadPNG(SDL_Renderer* renderer, const std::string& path);
  void clearImage();

  void render(SDL_Renderer* renderer) override;
  bool wantsRenderCache() const override { return false; }
  const char* className() const override { return "GuiImageButton"; }

 private:
  bool adoptSurface(SDL_Renderer* renderer, SDL_Surface* surface);
};
