// GuiImagePanel: shows a picture scaled to fit its rectangle, centred, and
// reports presses of any mouse button as GUI_CMD_IMAGE_PANEL.
#pragma once

#include <string>

#include "GuiObject.h"

class GuiImagePanel : public GuiObject {
 public:
  // No image; the background stays transparent until a colour with alpha
  // is set in bgColor.
  GuiImagePanel(GuiObject* parent, int id, int x, int y, int w, int h, SDL_Color bg);
  ~GuiImagePanel() override;

  SDL_Texture* image = nullptr;  // owned
  int imageWidth = 0, imageHeight = 0;
  std::string imagePath;  // empty for a built-in picture

  // Replaces the image with the file (any format SDL2_image reads). False,
  // with no image, when it cannot be loaded.
  bool loadPNG(SDL_Renderer* renderer, const std::string& path);
  // Replaces the image with a built-in XPM picture (an XPM array compiled
  // into the program). False, with no image, when it cannot be read.
  bool loadXPM(SDL_Renderer* renderer, const char* const* xpm);
  void clearImage();

  void handleEvent(GuiEvent& event) override;
  void render(SDL_Renderer* renderer) override;
  const char* className() const override { return "GuiImagePanel"; }

 private:
  bool adoptSurface(SDL_Renderer* renderer, SDL_Surface* surface);
};
