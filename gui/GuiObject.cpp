// GuiObject base behaviour and the value text helpers.
#include "GuiObject.h"

#include <locale>
#include <sstream>

#include "AppWindow.h"
#include "GuiEngine.h"
#include "GuiRetire.h"
#include "GuiWindow.h"

// The relative position starts equal to the absolute one.
GuiObject::GuiObject(GuiObject* parent_, int id_, int x_, int y_, int w_, int h_, SDL_Color bg)
    : x(x_), y(y_), relX(x_), relY(y_), w(w_), h(h_), parent(parent_), id(id_), bgColor(bg) {}

GuiObject::~GuiObject() {
  // A queued copy of the cache may still be drawn this frame: retire it.
  if (cacheTexture && window && window->appWindow && window->appWindow->renderer) {
    GuiRetireTexture(window->appWindow->renderer, cacheTexture);
  }
  cacheTexture = nullptr;
}

GuiObject* GuiObject::tooltipTarget() { return this; }

GuiObject* GuiObject::findByName(const std::string& wanted) {
  // An empty name never matches, so unnamed objects cannot be found by name.
  return (!wanted.empty() && wanted == name) ? this : nullptr;
}

bool GuiObject::partRect(const std::string&, SDL_Rect&) const { return false; }

// `object` is written only when partRect succeeds.
bool GuiObject::findPart(const std::string& part, GuiObject*& object, SDL_Rect& out) {
  if (!partRect(part, out)) return false;
  object = this;
  return true;
}

// In the base class, false means the widget has no text value to get or set.
bool GuiObject::getValueText(std::string&) const { return false; }
bool GuiObject::setValueText(const std::string&) { return false; }
bool GuiObject::getValueTextOf(const std::string&, std::string&) const { return false; }
bool GuiObject::setValueTextOf(const std::string&, const std::string&) { return false; }

// The base hit test covers only this object's own rectangle.
GuiObject* GuiObject::objectAt(int px, int py) {
  return GuiRectContains(rect(), px, py) ? this : nullptr;
}

bool GuiObject::wantsMouseWheel() const { return false; }
bool GuiObject::usesKey(const SDL_Keysym&) const { return false; }
GuiObject* GuiObject::wheelTargetAt(int, int) { return wantsMouseWheel() ? this : nullptr; }
bool GuiObject::wantsRenderCache() const { return false; }
const char* GuiObject::className() const { return "GuiObject"; }
void GuiObject::update(Uint32) {}

void GuiObject::render(SDL_Renderer* renderer) {
  SDL_SetRenderDrawColor(renderer, bgColor.r, bgColor.g, bgColor.b, bgColor.a);
  const SDL_Rect r = rect();
  SDL_RenderFillRect(renderer, &r);
}

// Only the size changes; the renderer is not used and nothing is invalidated here.
void GuiObject::resize(SDL_Renderer*, int newW, int newH) {
  w = newW;
  h = newH;
}

void GuiObject::onMouseEnter(int, int) {}
void GuiObject::onMouseLeave() {}
void GuiObject::loseFocus() {}
void GuiObject::refreshLayout() {}

void GuiObject::invalidate() {
  dirty = true;
  GuiEngine::requestFrame();
}

void GuiObject::requestDestroy() {
  // Outside a window the object is neither queued nor deleted.
  if (window) window->enqueueDestroy(this);
}

void GuiObject::setTooltip(const std::string& text) { tooltip = text; }

bool GuiObject::parseValue(const std::string& text, bool& out) {
  // Matching is exact and case-sensitive: "True" or " 1" fail.
  if (text == "1" || text == "true") {
    out = true;
    return true;
  }
  if (text == "0" || text == "false") {
    out = false;
    return true;
  }
  return false;
}

bool GuiObject::parseValue(const std::string& text, double& out) {
  if (text.empty()) return false;
  std::istringstream in(text);
  // The classic locale makes "1.5" parse whatever the global locale is.
  in.imbue(std::locale::classic());
  double value = 0;
  in >> value;
  if (in.fail()) return false;
  // E.g. "12abc" reads 12 but leaves 'a', so it fails; a trailing blank also fails.
  if (in.peek() != std::char_traits<char>::eof()) return false;
  out = value;
  return true;
}

std::string GuiObject::formatValue(double value) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  // Precision 15 in the default format behaves like %.15g, so 0.1 prints as "0.1".
  out.precision(15);
  out << value;
  return out.str();
}

void GuiObject::releaseTexture(SDL_Texture*& texture) {
  if (!texture) return;
  SDL_Renderer* renderer = window && window->appWindow ? window->appWindow->renderer : nullptr;
  if (renderer) {
    GuiRetireTexture(renderer, texture);
  } else {
    // Without a renderer there is no bin, so the texture is destroyed at once.
    SDL_DestroyTexture(texture);
  }
  texture = nullptr;
}

SDL_Texture* GuiObject::textureFromSurface(SDL_Renderer* renderer, SDL_Surface* surface,
                                           int& width, int& height) {
  if (!surface) return nullptr;
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
  if (texture) {
    // Blending makes the surface's alpha take effect when the texture is drawn.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    width = surface->w;
    height = surface->h;
  }
  // The surface is freed whether or not the texture was made, so callers must not use it
  // afterwards.
  SDL_FreeSurface(surface);
  return texture;
}
