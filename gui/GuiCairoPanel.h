// GuiCairoPanel: a cairo drawing surface shown in a window.
//
// The panel owns an ARGB32 image surface of its own size, a cairo context
// on it and a streaming texture. The application draws with `cr` (origin at
// the panel's top-left corner) during its frame hook; each render uploads the
// pixels to the texture and copies it to the panel's rectangle. A resize
// makes a new surface, context and texture; until the application paints
// the new surface it shows the panel's background colour.
#pragma once

#include <cairo.h>

#include "GuiObject.h"
#include "GuiRoles.h"

class GuiCairoPanel : public GuiObject, public IStretchable {
 public:
  GuiCairoPanel(GuiObject* parent, int id, int x, int y, int w, int h, SDL_Color bg,
                SDL_Renderer* renderer);
  ~GuiCairoPanel() override;

  unsigned char* pixels = nullptr;     // stride x h bytes, owned
  cairo_surface_t* surface = nullptr;  // ARGB32 over pixels
  cairo_t* cr = nullptr;               // what the application draws with; never null
  SDL_Texture* texture = nullptr;      // streaming, ARGB8888, no blending; null on failure
  int stride = 0;
  Uint32 frameInterval = 0;  // minimum ms between uploads; 0 = no limit
  Uint32 lastUpload = 0;
  bool uploadOnlyWhenChanged = false;  // upload only after contentChanged()
  bool contentDirty = true;
  bool stretchX = true, stretchY = true;  // keep the right / bottom margin on window resize

  // Makes a new buffer, surface, context and texture of the new size.
  void resize(SDL_Renderer* renderer, int newW, int newH) override;
  // 1000 / fps ms between uploads; fps <= 0 removes the limit.
  void setTargetFPS(int fps);
  // True when the upload interval allows an upload now.
  bool needsRedraw() const;
  // Marks the surface as changed and asks for a frame.
  void contentChanged();

  void handleEvent(GuiEvent& event) override;
  void render(SDL_Renderer* renderer) override;
  bool wantsRenderCache() const override { return false; }
  const char* className() const override { return "GuiCairoPanel"; }
  bool stretchesHorizontally() const override { return stretchX; }
  bool stretchesVertically() const override { return stretchY; }

 private:
  void releaseSurface(SDL_Renderer* renderer);
  // The texture has never received the surface: the next render uploads
  // whatever the interval and the change flag say.
  bool textureStale = true;
};
