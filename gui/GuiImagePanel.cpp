// GuiImagePanel: image loading, clicks and drawing.
#include "GuiImagePanel.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "AppWindow.h"
#include "GuiRetire.h"
#include "GuiWindow.h"

GuiImagePanel::GuiImagePanel(GuiObject* parent_, int id_, int x_, int y_, int w_, int h_,
                             SDL_Color bg)
    : GuiObject(parent_, id_, x_, y_, w_, h_, bg) {
  // The alpha is zeroed whatever colour is passed, so render skips the background fill until
  // bgColor.a is set again.
  bgColor.a = 0;
}

GuiImagePanel::~GuiImagePanel() { clearImage(); }

bool GuiImagePanel::adoptSurface(SDL_Renderer* renderer, SDL_Surface* surface) {
  if (!surface) return false;
  image = textureFromSurface(renderer, surface, imageWidth, imageHeight);
  // The panel is invalidated even when the texture cannot be made, so the now-empty panel is
  // redrawn.
  invalidate();
  return image != nullptr;
}

bool GuiImagePanel::loadPNG(SDL_Renderer* renderer, const std::string& path) {
  clearImage();
  // The renderer is checked before IMG_Load, so without one the file is never read.
  if (!renderer || !adoptSurface(renderer, IMG_Load(path.c_str()))) return false;
  imagePath = path;
  return true;
}

bool GuiImagePanel::loadXPM(SDL_Renderer* renderer, const char* const* xpm) {
  clearImage();
  // A successful XPM load leaves imagePath empty after clearImage.
  if (!renderer || !xpm) return false;
  // SDL2_image only reads the array, despite its signature.
  return adoptSurface(renderer, IMG_ReadXPMFromArray(const_cast<char**>(xpm)));
}

void GuiImagePanel::clearImage() {
  if (image) {
    releaseTexture(image);
    invalidate();
  }
  imageWidth = imageHeight = 0;
  imagePath.clear();
}

void GuiImagePanel::handleEvent(GuiEvent& event) {
  // Only presses reach the command, of any mouse button and with no check of position; releases,
  // motion and commands are ignored. Without a window, nothing is sent.
  if (!event.raw || event.raw->type != SDL_MOUSEBUTTONDOWN) return;
  if (window) window->dispatchCommand(GUI_CMD_IMAGE_PANEL, id, 0, this);
}

void GuiImagePanel::render(SDL_Renderer* renderer) {
  if (!renderer) return;
  if (bgColor.a != 0) {
    SDL_SetRenderDrawColor(renderer, bgColor.r, bgColor.g, bgColor.b, bgColor.a);
    const SDL_Rect area = rect();
    SDL_RenderFillRect(renderer, &area);
  }
  if (!image) return;
  if (imageWidth > 0 && imageHeight > 0 && w > 0 && h > 0) {
    // The image is scaled up as well as down, keeping its aspect ratio. For a 200 x 100 panel and
    // a 50 x 50 image, s = min(4, 2) = 2, so the image is drawn 100 x 100 at x + 50, y.
    const double s = std::min(double(w) / imageWidth, double(h) / imageHeight);
    const int dw = std::max(1, int(std::floor(imageWidth * s)));
    const int dh = std::max(1, int(std::floor(imageHeight * s)));
    const SDL_Rect at{x + (w - dw) / 2, y + (h - dh) / 2, dw, dh};
    SDL_RenderCopy(renderer, image, nullptr, &at);
  } else {
    const SDL_Rect at{x, y, 0, 0};
    SDL_RenderCopy(renderer, image, nullptr, &at);
  }
}
