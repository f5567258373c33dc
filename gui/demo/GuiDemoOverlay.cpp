// GuiDemoRunner: what it draws over the windows while a script runs: its
// own mouse cursor, a ring that grows and fades after each press, and the
// scene title near the bottom of the script window.
#include <algorithm>
#include <cmath>

#include "AppWindow.h"
#include "GuiDemoRunner.h"
#include "GuiEngine.h"

namespace {

// The arrow, 10 x 15 cells of 2 x 2 pixels, hot spot top-left.
// X dark, O light, . transparent.
const char* const kCursorRows[] = {
    "X.........", "XX........", "XOX.......", "XOOX......", "XOOOX.....",
    "XOOOOX....", "XOOOOOX...", "XOOOOOOX..", "XOOOOOOOX.", "XOOOOXXXXX",
    "XOOXOOX...", "XOX.XOOX..", "XX..XOOX..", "X....XOOX.", "......XX..",
};
// Each letter of kCursorRows becomes a square of this many pixels, so the 10 x 15 pattern covers
// 20 x 30 pixels.
constexpr int kCursorCell = 2;
constexpr SDL_Color kCursorDark{7, 12, 15, 255};
constexpr SDL_Color kCursorLight{245, 250, 243, 255};
constexpr SDL_Color kFlashColour{240, 208, 91, 255};

void drawCursor(SDL_Renderer* renderer, int x, int y) {
  for (int row = 0; row < int(sizeof(kCursorRows) / sizeof(kCursorRows[0])); ++row) {
    // The row length comes from each string's terminating zero, not from a fixed width.
    for (int col = 0; kCursorRows[row][col]; ++col) {
      const char cell = kCursorRows[row][col];
      if (cell == '.') continue;
      // Any cell that is neither '.' nor 'X' is drawn in the light colour.
      const SDL_Color& c = cell == 'X' ? kCursorDark : kCursorLight;
      SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
      const SDL_Rect r{x + col * kCursorCell, y + row * kCursorCell, kCursorCell, kCursorCell};
      SDL_RenderFillRect(renderer, &r);
    }
  }
}

}  // namespace

// The cursor is kept in screen coordinates; subtracting this window's position makes it
// window-local, so each window that draws the overlay places the cursor where it lies on screen,
// even outside that window's area.
void GuiDemoRunner::drawOverlay(AppWindow* appWindow, SDL_Renderer* renderer) {
  if (state != Running || !appWindow || !renderer) return;
  int px = 0, py = 0;
  if (appWindow->window) SDL_GetWindowPosition(appWindow->window, &px, &py);
  const int cx = static_cast<int>(std::lround(cursorX)) - px;
  const int cy = static_cast<int>(std::lround(cursorY)) - py;

  // Only the window the script acts on shows the title, and it is drawn first so the ring and
  // cursor lie on top of it.
  if (appWindow->id == windowId) drawSceneTitle(appWindow, renderer);

  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  if (clickFlash > 0) {
    // The ring grows while it fades.
    const int alpha = std::clamp(static_cast<int>(clickFlash * 255 / kClickFlash), 0, 255);
    // The radius goes from 12 px at the press to 12 + floor(0.35 * 28) = 21 px at the end; halfway
    // it is 12 + 4 = 16 px.
    const int r = static_cast<int>(std::floor((kClickFlash - clickFlash) * 28)) + 12;
    SDL_SetRenderDrawColor(renderer, kFlashColour.r, kFlashColour.g, kFlashColour.b,
                           static_cast<Uint8>(alpha));
    const SDL_Rect ring{cx - r, cy - r, 2 * r, 2 * r};
    SDL_RenderDrawRect(renderer, &ring);
  }
  drawCursor(renderer, cx, cy);
  // Blending is switched off again so the window's later drawing is not affected.
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
}

void GuiDemoRunner::drawSceneTitle(AppWindow* appWindow, SDL_Renderer* renderer) {
  if (sceneTitle.empty() || !appWindow || !renderer) return;
  // Unsigned milliseconds since logScene set sceneTitleTick.
  const Uint32 age = lastTick - sceneTitleTick;
  // An expired title is cleared and its font freed, so later frames return at the first check
  // until the next scene.
  if (age >= kTitleShown) {
    sceneTitle.clear();
    releaseFonts();
    return;
  }
  const int size = std::max(
      16, static_cast<int>(std::lround(std::min(appWindow->w / 18.0, appWindow->h / 22.0))));
  // A resize that changes the size closes the old font and opens one at the new size.
  if (!titleFont || titleFontSize != size) {
    releaseFonts();
    titleFont = GuiOpenFontAtSize(size);
    if (!titleFont) return;
    titleFontSize = size;
  }
  // Without a rendered text texture nothing is drawn this frame, neither box nor text.
  if (!titleText.update(renderer, titleFont, sceneTitle, SDL_Color{255, 255, 255, 255})) return;
  SDL_Texture* texture = titleText.texture();
  const int tw = titleText.width(), th = titleText.height();

  // a ramps from 0 to 1 over the first kTitleFade ms, stays at 1, and returns to 0 over the last
  // kTitleFade ms: at age 150 it is 0.5, at age 2400 it is 100 / 300.
  const double a = std::min({age / double(kTitleFade), 1.0, (kTitleShown - age) / double(kTitleFade)});
  const int margin = size / 2;
  const int x = (appWindow->w - tw) / 2;
  // The text is centred horizontally with its bottom edge at 85 % of the window height.
  const int y = static_cast<int>(std::floor(0.85 * appWindow->h)) - th;
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  // The dark box behind the text reaches at most 153 of 255 alpha and fades with the text.
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, static_cast<Uint8>(std::lround(153 * a)));
  const SDL_Rect box{x - margin, y - margin, tw + 2 * margin, th + 2 * margin};
  SDL_RenderFillRect(renderer, &box);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureAlphaMod(texture, static_cast<Uint8>(std::lround(255 * a)));
  titleText.draw(renderer, x, y);
}

void GuiDemoRunner::releaseFonts() {
  // The next font may come at the closed one's address: its text is drawn
  // anew.
  titleText.release();
  if (titleFont) TTF_CloseFont(titleFont);
  titleFont = nullptr;
  titleFontSize = 0;
}
