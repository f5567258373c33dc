// GuiCairoPanel: surface lifetime, upload pacing and drawing.
#include "GuiCairoPanel.h"

#include <algorithm>
#include <cstdlib>

#include "AppWindow.h"
#include "GuiEngine.h"
#include "GuiRetire.h"
#include "GuiWindow.h"

GuiCairoPanel::GuiCairoPanel(GuiObject* parent_, int id_, int x_, int y_, int w_, int h_,
                             SDL_Color bg, SDL_Renderer* renderer)
    : GuiObject(parent_, id_, x_, y_, w_, h_, bg) {
  resize(renderer, w_, h_);
}

GuiCairoPanel::~GuiCairoPanel() {
  SDL_Renderer* renderer = window && window->appWindow ? window->appWindow->renderer : nullptr;
  releaseSurface(renderer);
}

void GuiCairoPanel::releaseSurface(SDL_Renderer* renderer) {
  if (texture) {
    // The last copy of the old texture may still be queued.
    if (renderer) {
      GuiRetireTexture(renderer, texture);
    } else {
      SDL_DestroyTexture(texture);
    }
    texture = nullptr;
  }
  if (cr) cairo_destroy(cr);
  if (surface) cairo_surface_destroy(surface);
  cr = nullptr;
  surface = nullptr;
  std::free(pixels);
  pixels = nullptr;
}

void GuiCairoPanel::resize(SDL_Renderer* renderer, int newW, int newH) {
  w = newW;
  h = newH;
  releaseSurface(renderer);
  // A negative size would turn into a huge allocation: hold an empty
  // surface instead, so that `cr` stays a usable (if pointless) context.
  const int sw = std::max(0, newW), sh = std::max(0, newH);
  stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, sw);
  if (stride < 0) stride = 0;
  const size_t bytes = size_t(stride) * size_t(sh);
  pixels = static_cast<unsigned char*>(std::malloc(bytes > 0 ? bytes : 1));
  if (pixels) {
    surface = cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, sw, sh, stride);
  } else {
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 0, 0);
  }
  cr = cairo_create(surface);  // an error context when the surface failed
  // What the application has not painted yet shows the background colour.
  if (sw > 0 && sh > 0 && cairo_status(cr) == CAIRO_STATUS_SUCCESS) {
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, bgColor.r / 255.0, bgColor.g / 255.0, bgColor.b / 255.0,
                          bgColor.a / 255.0);
    cairo_paint(cr);
    cairo_restore(cr);
  }
  if (renderer && sw > 0 && sh > 0) {
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                sw, sh);
    if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  }
  contentDirty = true;
  textureStale = true;
  invalidate();
}

void GuiCairoPanel::setTargetFPS(int fps) { frameInterval = fps > 0 ? Uint32(1000 / fps) : 0; }

bool GuiCairoPanel::needsRedraw() const {
  if (frameInterval == 0) return true;
  return SDL_GetTicks() - lastUpload >= frameInterval;
}

void GuiCairoPanel::contentChanged() {
  contentDirty = true;
  GuiEngine::requestFrame();
}

void GuiCairoPanel::handleEvent(GuiEvent&) {}

void GuiCairoPanel::render(SDL_Renderer* renderer) {
  if (!renderer || !texture) return;
  const bool wanted = needsRedraw() && (contentDirty || !uploadOnlyWhenChanged);
  if (wanted || textureStale) {
    cairo_surface_flush(surface);
    if (SDL_UpdateTexture(texture, nullptr, pixels, stride) == 0) textureStale = false;
    contentDirty = false;
    lastUpload = SDL_GetTicks();
  } else if (contentDirty) {
    // Held back by the upload rate: a loop that sleeps between frames
    // comes back for it.
    GuiEngine::requestFrameAt(lastUpload + frameInterval);
  }
  const SDL_Rect area = rect();
  SDL_RenderCopy(renderer, texture, nullptr, &area);
}
