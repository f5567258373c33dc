// GuiButton: input, auto-repeat, value text and drawing; GuiButtonGroup.
#include "GuiButton.h"

#include <cstdio>

#include "GuiEngine.h"
#include "GuiWindow.h"

// The colour passed in as bg is kept only in its RGB parts; with its alpha forced to zero,
// renderFrame draws the bevel until setBackgroundColor supplies an opaque colour.
GuiButton::GuiButton(GuiObject* parent_, int id_, int x_, int y_, int w_, int h_, SDL_Color bg,
                     std::string text_, TTF_Font* font_, int flags_)
    : GuiObject(parent_, id_, x_, y_, w_, h_, bg), text(std::move(text_)), flags(flags_),
      font(font_) {
  bgColor.a = 0;  // the bevelled look until a colour is set
}

// A colour whose alpha is zero brings back the bevelled look, because renderFrame only checks the
// alpha.
void GuiButton::setBackgroundColor(SDL_Color color) {
  bgColor = color;
  invalidate();
}

bool GuiButton::getPressedValue(std::string& out) const {
  out = pressed ? "1" : "0";
  return true;
}

// Text that does not parse returns false and leaves the state alone. Setting the state the button
// already has returns true without a redraw or a notification, so listeners hear only real
// changes.
bool GuiButton::setPressedValue(const std::string& value) {
  bool state = false;
  if (!parseValue(value, state)) return false;
  if (state == pressed) return true;
  pressed = state;
  invalidate();
  notifyToggleListeners();
  return true;
}

// Only toggle buttons have a value text; push buttons answer false to both getting and setting.
bool GuiButton::getValueText(std::string& out) const {
  return isToggle() && getPressedValue(out);
}

bool GuiButton::setValueText(const std::string& value) {
  return isToggle() && setPressedValue(value);
}

void GuiButton::notifyToggleListeners() {
  // A listener may add listeners; index so that growth is safe.
  for (size_t i = 0; i < toggleListeners.size(); ++i) {
    if (toggleListeners[i]) toggleListeners[i](this, pressed);
  }
}

void GuiButton::raiseClick() {
  if (window) window->dispatchCommand(GUI_CMD_BUTTON, id, 0, this);
}

// Only raw SDL events are handled. Every press notifies the toggle listeners, push buttons
// included. A push press also restarts the auto-repeat timing that update reads.
void GuiButton::handleEvent(GuiEvent& event) {
  if (!event.raw) return;
  const SDL_Event& raw = *event.raw;
  if (raw.type == SDL_MOUSEBUTTONDOWN) {
    std::fputs("BUTTON DOWN\n", stdout);
    std::fflush(stdout);
    if (isToggle()) {
      pressed = !pressed;
    } else {
      pressed = true;
      pressTick = lastRepeatTick = SDL_GetTicks();
      repeated = false;
    }
    invalidate();
    notifyToggleListeners();
    return;
  }
  // Toggle buttons ignore the release; their state already changed on the press.
  if (raw.type == SDL_MOUSEBUTTONUP && !isToggle()) {
    // A release that ends no press of this button (the press went to the
    // empty window and the release reached the focused button) is no click.
    if (!pressed) return;
    pressed = false;
    invalidate();
    // Once update has raised repeat clicks, the release adds no final click.
    if (repeated) return;
    const int px = raw.button.x, py = raw.button.y;
    // The bounds are strict, so a release on the outline is no click: with x = 10 and w = 20, only
    // px from 11 to 29 counts.
    if (x < px && px < x + w && y < py && py < y + h) raiseClick();
  }
}

// lastRepeatTick starts equal to pressTick, so the first repeat comes after repeatDelay (when that
// is at least repeatInterval). For example, press at 1000 with delay 500 and interval 100 requests
// a frame at 1500, then at 1600.
void GuiButton::update(Uint32 now) {
  if (!pressed || !isAutoRepeat()) return;
  if (now - pressTick >= repeatDelay && now - lastRepeatTick >= repeatInterval) {
    lastRepeatTick = now;
    repeated = true;
    raiseClick();
  }
  // The next repeat, for a loop that sleeps between frames.
  const Uint32 first = pressTick + repeatDelay, next = lastRepeatTick + repeatInterval;
  // The signed difference compares the two ticks correctly even when the tick counter wraps.
  GuiEngine::requestFrameAt(static_cast<Sint32>(next - first) > 0 ? next : first);
}

// Draws a two-pixel black outline with cut corners. Inside it is either a light top-left and dark
// bottom-right bevel, which turns flat grey (192) while pressed, or a fill in the set colour.
void GuiButton::renderFrame(SDL_Renderer* renderer) {
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderDrawLine(renderer, x + 1, y, x + w - 1, y);
  SDL_RenderDrawLine(renderer, x, y + 1, x + w, y + 1);
  SDL_RenderDrawLine(renderer, x, y + h - 1, x + w, y + h - 1);
  SDL_RenderDrawLine(renderer, x + 1, y + h, x + w - 1, y + h);
  SDL_RenderDrawLine(renderer, x, y + 1, x, y + h - 1);
  SDL_RenderDrawLine(renderer, x + 1, y + 1, x + 1, y + h - 1);
  SDL_RenderDrawLine(renderer, x + w, y + 1, x + w, y + h - 1);
  SDL_RenderDrawLine(renderer, x + w - 1, y + 1, x + w - 1, y + h - 1);
  if (bgColor.a == 0) {
    const Uint8 light = pressed ? 192 : 255;
    SDL_SetRenderDrawColor(renderer, light, light, light, 255);
    SDL_RenderDrawLine(renderer, x + 2, y + 2, x + w - 3, y + 2);
    SDL_RenderDrawLine(renderer, x + 2, y + 3, x + w - 4, y + 3);
    SDL_RenderDrawLine(renderer, x + 2, y + 2, x + 2, y + h - 3);
    SDL_RenderDrawLine(renderer, x + 3, y + 2, x + 3, y + h - 4);
    const Uint8 dark = pressed ? 192 : 128;
    SDL_SetRenderDrawColor(renderer, dark, dark, dark, 255);
    SDL_RenderDrawLine(renderer, x + 2, y + h - 2, x + w - 3, y + h - 2);
    SDL_RenderDrawLine(renderer, x + 3, y + h - 3, x + w - 3, y + h - 3);
    SDL_RenderDrawLine(renderer, x + w - 2, y + 2, x + w - 2, y + h - 2);
    SDL_RenderDrawLine(renderer, x + w - 3, y + 3, x + w - 3, y + h - 2);
  } else {
    SDL_SetRenderDrawColor(renderer, bgColor.r, bgColor.g, bgColor.b, bgColor.a);
    const SDL_Rect inner{x + 2, y + 2, w - 3, h - 3};
    SDL_RenderFillRect(renderer, &inner);
  }
}

void GuiButton::drawText(SDL_Renderer* renderer, int left, int top, bool centred) {
  // Nothing is drawn when the caption cannot be updated. When centred, the given position is
  // ignored, and a pressed button's text sits one pixel lower.
  if (!mCaption.update(renderer, font, text, SDL_Color{0, 0, 0, 255})) return;
  if (centred) {
    left = x + (w - mCaption.width()) / 2;
    top = y + (h - mCaption.height()) / 2 + (pressed ? 1 : 0);
  }
  mCaption.draw(renderer, left, top);
}

void GuiButton::render(SDL_Renderer* renderer) {
  if (!renderer) return;
  renderFrame(renderer);
  drawText(renderer, 0, 0, true);
}

void GuiButtonGroup::add(GuiButton* button) {
  if (!button) return;
  buttons.push_back(button);
  // The lambda keeps a raw pointer to the group, so the group must outlive any toggle of its
  // buttons.
  button->toggleListeners.push_back(
      [this](GuiButton* b, bool state) { onButtonToggled(b, state); });
}

// The other buttons are released whatever the new state is, and without notifying their listeners.
// A button toggled off therefore leaves the group with none pressed.
void GuiButtonGroup::onButtonToggled(GuiButton* button, bool) {
  for (GuiButton* other : buttons) {
    if (other == button) continue;
    other->pressed = false;
    other->invalidate();
  }
}

// Returns the first pressed button in the order they were added, or null.
GuiButton* GuiButtonGroup::getSelected() const {
  for (GuiButton* b : buttons) {
    if (b->pressed) return b;
  }
  return nullptr;
}
