// GuiTextTexture: one line of text drawn by SDL2_ttf into a texture, kept
// from frame to frame.
//
// Every widget that shows SDL2_ttf text (labels, buttons, check boxes, the
// status bar, lists, the tree list, menus, the combo box, tooltips, the
// demo runner's titles) holds one per text it shows. The helper owns its
// texture:
// - it draws the text again only when the text, the font, the colour or
//   the renderer changed since the last time;
// - the texture it replaces, and the one it holds when it is destroyed or
//   released, go through the renderer's retire bins (a copy queued in the
//   renderer may still read them);
// - when a renderer is about to go (OnRendererDestroyed), every helper
//   holding a texture of it lets go of it first, so no helper ever touches
//   a destroyed renderer's texture.
// Single-threaded, like the rest of the toolkit.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>

class GuiTextTexture {
 public:
  GuiTextTexture() = default;
  ~GuiTextTexture();
  GuiTextTexture(const GuiTextTexture&) = delete;
  GuiTextTexture& operator=(const GuiTextTexture&) = delete;
  GuiTextTexture(GuiTextTexture&& other) noexcept;
  GuiTextTexture& operator=(GuiTextTexture&& other) noexcept;

  // Makes the texture show `text` in `font` and `color` for `renderer`,
  // drawing it only when one of them changed. False, and no texture, for
  // an empty text, a missing font or renderer, or when SDL2_ttf or SDL
  // fail.
  bool update(SDL_Renderer* renderer, TTF_Font* font, const std::string& text, SDL_Color color);
  // Copies the texture at its own size with its top-left corner at (left,
  // top); nothing without a texture.
  void draw(SDL_Renderer* renderer, int left, int top) const;
  // Copies the part `part` of the texture (texture pixels) to (left, top).
  void drawPart(SDL_Renderer* renderer, const SDL_Rect& part, int left, int top) const;
  // Retires the texture; the next update draws again.
  void release();

  SDL_Texture* texture() const { return mTexture; }
  int width() const { return mW; }
  int height() const { return mH; }
  // How often the text was drawn into a texture (tests count redraws).
  int drawCount() const { return mDraws; }

  // Every helper holding a texture of `renderer` retires it and forgets
  // it. Called by OnRendererDestroyed before the renderer's bins empty.
  static void releaseRenderer(SDL_Renderer* renderer);
  // Number of helpers holding a texture (for diagnostics and tests).
  static size_t liveCount();

 private:
  void adopt(GuiTextTexture& other);

  SDL_Renderer* mRenderer = nullptr;
  TTF_Font* mFont = nullptr;
  std::string mText;
  SDL_Color mColor{0, 0, 0, 0};
  SDL_Texture* mTexture = nullptr;
  int mW = 0, mH = 0;
  int mDraws = 0;
};
