// Plays a byte string into the UTF-8 helpers and into a GuiTextCtrl, and
// checks what must hold afterwards. Shared by the libFuzzer target and by
// the regression test that replays kept inputs on every test run.
//
// Input: byte 0 picks the control's flags; the rest is a list of
// operations, each an opcode byte followed by its operands. Texts are
// taken raw from the input, so they are as malformed as the fuzzer likes.
// The SDL events go straight to the control's handleEvent (no window);
// paste goes through SDL's clipboard when video is up.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "GuiRetire.h"
#include "GuiTextCtrl.h"

namespace textctrl_script {

// Called with a description when a property does not hold.
using Fail = void (*)(const char* what);

inline void checkUtf8(const uint8_t* data, size_t size, Fail fail) {
  const char* s = reinterpret_cast<const char*>(data);
  size_t at = 0, count = 0;
  const std::string copy(s, size);
  while (at < size) {
    uint64 cp = 0;
    const int n = read_utf8_char(s + at, size - at, &cp);
    if (n < 1 || n > 4 || size_t(n) > size - at) fail("read_utf8_char length out of range");
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) fail("no Unicode scalar value");
    if (n == 1 && cp >= 0x80 && cp != 0xFFFD) fail("one byte above ASCII");
    if (n > 1) {
      // The shortest form only: re-encoding gives the same bytes.
      const int shortest = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
      if (shortest != n) fail("overlong form accepted");
      for (int i = 1; i < n; ++i) {
        if ((uint8_t(s[at + size_t(i)]) & 0xC0) != 0x80) fail("continuation byte expected");
      }
    }
    if (utf8_char_index_to_byte_offset(copy, count) != at) fail("index to offset disagrees with reading");
    at += size_t(n);
    ++count;
  }
  if (countCodepoints(s, size) != count) fail("countCodepoints disagrees with reading");
  if (utf8_char_index_to_byte_offset(copy, count) != size) fail("offset of the end");
  if (utf8_char_index_to_byte_offset(copy, count + 3) != size) fail("offset past the end");
}

class Player {
 public:
  Player(const uint8_t* data, size_t size) : mData(data), mSize(size) {}

  bool more() const { return mAt < mSize; }
  uint8_t byte() { return mAt < mSize ? mData[mAt++] : 0; }
  std::string bytes(size_t most) {
    const size_t n = std::min<size_t>(byte() % (most + 1), mSize - mAt);
    std::string out(reinterpret_cast<const char*>(mData + mAt), n);
    mAt += n;
    return out;
  }

 private:
  const uint8_t* mData;
  size_t mSize;
  size_t mAt = 0;
};

inline void checkControl(GuiTextCtrl& c, Fail fail) {
  const std::string& t = c.getText();
  const int count = c.codepointCount();
  if (count != int(countCodepoints(t.data(), t.size()))) fail("code point count is stale");
  if (c.getCursor() < 0 || c.getCursor() > count) fail("cursor outside the text");
  const size_t entries = c.chars.size();
  if (entries != size_t(count) && entries != size_t(count) + 1) fail("one entry per code point");
  int s = 0, e = 0;
  c.getSelection(s, e);
  if (s < -1 || s > count || e < -1 || e > count) fail("selection outside the text");
  if (c.scroll.offsetX() < 0 || c.scroll.offsetY() < 0) fail("negative scroll offset");
  if (c.lineHeight > 0 && c.scroll.offsetY() % c.lineHeight != 0) fail("scrollY between lines");
  const std::string selected = c.getSelectedText();
  if (c.selStartByte >= 0 && (c.selStartByte > c.selEndByte || size_t(c.selEndByte) > t.size())) {
    fail("selection bytes outside the text");
  }
  if (!selected.empty() && t.find(selected) == std::string::npos) fail("selected text not in the text");
  for (size_t i = 1; i < entries; ++i) {
    if (c.chars[i].y < c.chars[i - 1].y) fail("baselines go back up");
  }
}

inline SDL_Event keyEvent(SDL_Keycode sym, Uint16 mod) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  return e;
}

inline void deliver(GuiTextCtrl& c, const SDL_Event& raw) {
  GuiEvent event;
  event.raw = &raw;
  c.handleEvent(event);
}

// Plays `data` into a fresh control laid out with `face`; `renderer` may
// be null.
inline void play(const uint8_t* data, size_t size, FT_Face face, SDL_Renderer* renderer, Fail fail) {
  checkUtf8(data, size, fail);
  Player in(data, size);
  const unsigned flags = in.byte() & 0x0F;
  const int w = 40 + in.byte() % 200;
  const int h = 20 + in.byte() % 120;
  GuiTextCtrl c(nullptr, 1, 3, 4, w, h, SDL_Color{255, 255, 255, 255}, face, flags);
  c.focused = true;
  static const SDL_Keycode keys[] = {SDLK_BACKSPACE, SDLK_TAB,    SDLK_RETURN,   SDLK_DELETE,
                                     SDLK_HOME,      SDLK_END,    SDLK_LEFT,     SDLK_RIGHT,
                                     SDLK_UP,        SDLK_DOWN,   SDLK_PAGEUP,   SDLK_PAGEDOWN,
                                     SDLK_a,         SDLK_c,      SDLK_x,        SDLK_v};
  Uint32 ticks = 1000;
  int steps = 0;
  while (in.more() && steps++ < 200) {
    const uint8_t op = in.byte();
    ticks += 1 + in.byte() * 3;
    switch (op % 9) {
      case 0: {  // typed text
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        const std::string t = in.bytes(SDL_TEXTINPUTEVENT_TEXT_SIZE - 1);
        std::copy(t.begin(), t.end(), e.text.text);
        deliver(c, e);
        break;
      }
      case 1:
      case 2: {  // a key with Shift / Ctrl from the operand
        const uint8_t k = in.byte();
        Uint16 mod = KMOD_NONE;
        if (k & 0x10) mod |= KMOD_LSHIFT;
        if (k & 0x20) mod |= KMOD_LCTRL;
        SDL_Event e = keyEvent(keys[k % 16], mod);
        e.key.timestamp = ticks;
        deliver(c, e);
        break;
      }
      case 3: {  // paste raw bytes through the clipboard
        const std::string t = in.bytes(255);
        if (SDL_SetClipboardText(t.c_str()) == 0) deliver(c, keyEvent(SDLK_v, KMOD_LCTRL));
        break;
      }
      case 4:
        c.setText(in.bytes(255));
        break;
      case 5:
        c.appendText(in.bytes(64));
        break;
      case 6: {  // press, drag, release
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = (in.byte() & 7) == 0 ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT;
        e.button.x = int(in.byte()) - 20;
        e.button.y = int(in.byte()) - 20;
        e.button.timestamp = ticks;
        deliver(c, e);
        SDL_Event m{};
        m.type = SDL_MOUSEMOTION;
        m.motion.state = SDL_BUTTON_LMASK;
        m.motion.x = int(in.byte()) * 2 - 100;
        m.motion.y = int(in.byte()) * 2 - 100;
        deliver(c, m);
        e.type = SDL_MOUSEBUTTONUP;
        e.button.x = m.motion.x;
        e.button.y = m.motion.y;
        deliver(c, e);
        break;
      }
      case 7: {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.x = int(in.byte() % 5) - 2;
        e.wheel.y = int(in.byte() % 9) - 4;
        deliver(c, e);
        break;
      }
      default:
        c.update(ticks);
        if (renderer) {
          c.render(renderer);
          // One frame ends: glyph textures retired two frames ago go.
          GuiRotateRetireBins(renderer);
        }
        break;
    }
    checkControl(c, fail);
  }
}

}  // namespace textctrl_script
