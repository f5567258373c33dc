// GuiTextTexture: drawing a text once into a texture, keeping it while the
// text, font, colour and renderer stay, and letting it go through the
// retire bins.
#include "GuiTextTexture.h"

#include <unordered_set>
#include <vector>

#include "GuiRetire.h"

namespace {
// The helpers that hold a texture, so that a renderer about to go can take
// its textures back from them.
std::unordered_set<GuiTextTexture*>& holders() {
  // A function-local static, so the set exists before any holder registers.
  static std::unordered_set<GuiTextTexture*> set;
  return set;
}

bool sameColor(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
}  // namespace

GuiTextTexture::~GuiTextTexture() { release(); }

// The source is left empty, so its destructor releases nothing.
GuiTextTexture::GuiTextTexture(GuiTextTexture&& other) noexcept { adopt(other); }

GuiTextTexture& GuiTextTexture::operator=(GuiTextTexture&& other) noexcept {
  if (this != &other) {
    release();
    adopt(other);
  }
  return *this;
}

// The registration moves with the texture. mDraws is copied and left unchanged in the source.
void GuiTextTexture::adopt(GuiTextTexture& other) {
  mRenderer = other.mRenderer;
  mFont = other.mFont;
  mText = std::move(other.mText);
  mColor = other.mColor;
  mTexture = other.mTexture;
  mW = other.mW;
  mH = other.mH;
  mDraws = other.mDraws;
  if (mTexture) {
    holders().erase(&other);
    holders().insert(this);
  }
  other.mTexture = nullptr;
  other.mRenderer = nullptr;
  other.mFont = nullptr;
  other.mText.clear();
  other.mW = other.mH = 0;
}

// Empty text, or a missing renderer or font, releases and returns false. An unchanged renderer,
// font, colour and text reuse the texture. Anything else releases first, so a failed render leaves
// the object empty. mDraws counts successful redraws.
bool GuiTextTexture::update(SDL_Renderer* renderer, TTF_Font* font, const std::string& text, SDL_Color color) {
  if (!renderer || !font || text.empty()) {
    release();
    return false;
  }
  if (mTexture && renderer == mRenderer && font == mFont && sameColor(color, mColor) && text == mText) {
    return true;
  }
  release();
  SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), color);
  if (!surface) return false;
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
  const int w = surface->w, h = surface->h;
  SDL_FreeSurface(surface);
  if (!texture) return false;
  ++mDraws;
  mRenderer = renderer;
  mFont = font;
  mText = text;
  mColor = color;
  mTexture = texture;
  mW = w;
  mH = h;
  holders().insert(this);
  return true;
}

void GuiTextTexture::draw(SDL_Renderer* renderer, int left, int top) const {
  if (!mTexture || renderer != mRenderer) return;
  const SDL_Rect at{left, top, mW, mH};
  SDL_RenderCopy(renderer, mTexture, nullptr, &at);
}

void GuiTextTexture::drawPart(SDL_Renderer* renderer, const SDL_Rect& part, int left, int top) const {
  if (!mTexture || renderer != mRenderer) return;
  const SDL_Rect at{left, top, part.w, part.h};
  SDL_RenderCopy(renderer, mTexture, &part, &at);
}

void GuiTextTexture::release() {
  if (mTexture) {
    // The texture goes to GuiRetireTexture together with the renderer it was made for.
    GuiRetireTexture(mRenderer, mTexture);
    holders().erase(this);
  }
  mTexture = nullptr;
  mRenderer = nullptr;
  mFont = nullptr;
  mText.clear();
  mW = mH = 0;
}

void GuiTextTexture::releaseRenderer(SDL_Renderer* renderer) {
  // Holders are gathered first, because release erases from the set being walked.
  std::vector<GuiTextTexture*> going;
  for (GuiTextTexture* holder : holders()) {
    if (holder->mRenderer == renderer) going.push_back(holder);
  }
  for (GuiTextTexture* holder : going) holder->release();
}

// The number of objects holding a texture right now.
size_t GuiTextTexture::liveCount() { return holders().size(); }
