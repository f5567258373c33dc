// Synthetic SDL events for toolkit tests, and delivery to a window's root as
// the engine would hand them over.
#pragma once

#include <SDL.h>

#include "GuiEvent.h"
#include "GuiWindow.h"

namespace guitest {

inline SDL_Event motion(Uint32 window, int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = window;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

// Motion with buttons held (a drag); `state` is a mask of SDL_BUTTON_*MASK.
inline SDL_Event drag(Uint32 window, int x, int y, Uint32 state = SDL_BUTTON_LMASK) {
  SDL_Event e = motion(window, x, y);
  e.motion.state = state;
  return e;
}

// The event with an SDL time stamp, for widgets that time clicks.
inline SDL_Event stamped(SDL_Event e, Uint32 ticks) {
  e.common.timestamp = ticks;
  return e;
}

inline SDL_Event button(Uint32 type, Uint32 window, int x, int y, Uint8 which, Uint8 clicks) {
  SDL_Event e{};
  e.type = type;
  e.button.windowID = window;
  e.button.x = x;
  e.button.y = y;
  e.button.button = which;
  e.button.clicks = clicks;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  return e;
}
inline SDL_Event press(Uint32 window, int x, int y, Uint8 which = SDL_BUTTON_LEFT) {
  return button(SDL_MOUSEBUTTONDOWN, window, x, y, which, 1);
}
inline SDL_Event release(Uint32 window, int x, int y, Uint8 which = SDL_BUTTON_LEFT) {
  return button(SDL_MOUSEBUTTONUP, window, x, y, which, 1);
}

inline SDL_Event key(Uint32 window, SDL_Keycode sym, Uint16 mod = KMOD_NONE, bool repeat = false) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.windowID = window;
  e.key.state = SDL_PRESSED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
  e.key.keysym.mod = mod;
  return e;
}

inline SDL_Event text(Uint32 window, const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  e.text.windowID = window;
  SDL_strlcpy(e.text.text, utf8, sizeof(e.text.text));
  return e;
}

inline SDL_Event wheel(Uint32 window, int mouseX, int mouseY, int dy) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.windowID = window;
  e.wheel.y = dy;
  e.wheel.mouseX = mouseX;
  e.wheel.mouseY = mouseY;
  return e;
}

// A wheel step on both axes; `flipped` marks natural-scrolling devices.
inline SDL_Event wheelXY(Uint32 window, int mouseX, int mouseY, int dx, int dy,
                         bool flipped = false) {
  SDL_Event e = wheel(window, mouseX, mouseY, dy);
  e.wheel.x = dx;
  e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
  return e;
}

inline SDL_Event windowEvent(Uint32 window, Uint8 kind, int data1 = 0, int data2 = 0) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = window;
  e.window.event = kind;
  e.window.data1 = data1;
  e.window.data2 = data2;
  return e;
}

inline SDL_Event userEvent(int code) {
  SDL_Event e{};
  e.type = SDL_USEREVENT;
  e.user.code = code;
  return e;
}

// Hands a raw event to a root window the way the application's event hook
// does, and returns the GuiEvent as the window left it.
inline GuiEvent route(GuiWindow& window, const SDL_Event& raw) {
  GuiEvent event;
  event.type = GE_RawSDL;
  event.window_id = 0;
  event.raw = &raw;
  window.handleEvent(event);
  return event;
}

// One main-loop iteration as the engine runs it: the event is routed, then
// the frame pass updates the window's widgets at `now`.
inline GuiEvent step(GuiWindow& window, const SDL_Event& raw, Uint32 now) {
  GuiEvent event = route(window, raw);
  window.update(now);
  return event;
}

}  // namespace guitest
