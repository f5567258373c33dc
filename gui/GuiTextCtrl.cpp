// GuiTextCtrl: UTF-8 helpers, construction, value text and caret blinking.
#include "GuiTextCtrl.h"

#include <cstdio>

#include "GuiEngine.h"
#include "GuiWindow.h"

namespace {
constexpr uint64 kReplacement = 0xFFFD;

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }
}  // namespace

int read_utf8_char(const char* p, size_t len, uint64* out) {
  if (!p || len == 0) {
    *out = kReplacement;
    return 0;
  }
  const unsigned char* s = reinterpret_cast<const unsigned char*>(p);
  const unsigned char c = s[0];
  // ASCII needs no further bytes.
  if (c < 0x80) {
    *out = c;
    return 1;
  }
  int need = 0;
  uint64 value = 0;
  uint64 minimum = 0;
  // The lead byte sets the count of continuation bytes and the smallest value that length may
  // encode.
  if ((c & 0xE0) == 0xC0) {
    need = 1;
    value = c & 0x1F;
    minimum = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    need = 2;
    value = c & 0x0F;
    minimum = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    need = 3;
    value = c & 0x07;
    minimum = 0x10000;
  } else {
    // A stray continuation byte or 0xF8-0xFF.
    *out = kReplacement;
    return 1;
  }
  // A sequence cut short by the end of the buffer gives U+FFFD with length 1, so the caller
  // resumes at the next byte.
  if (len < size_t(need) + 1) {
    *out = kReplacement;
    return 1;
  }
  for (int i = 1; i <= need; ++i) {
    if (!isContinuation(s[i])) {
      *out = kReplacement;
      return 1;
    }
    // Example: E2 82 AC gives value 0x20AC and length 3.
    value = (value << 6) | (s[i] & 0x3F);
  }
  // Overlong forms would smuggle in line feeds or NULs; surrogates and
  // values past U+10FFFF are no characters.
  if (value < minimum || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
    *out = kReplacement;
    return 1;
  }
  *out = value;
  return need + 1;
}

size_t countCodepoints(const char* s, size_t len) {
  size_t count = 0;
  size_t i = 0;
  uint64 cp = 0;
  while (i < len) {
    const int n = read_utf8_char(s + i, len - i, &cp);
    // A length of 0 only comes from an empty or null input; advancing one byte still ends the
    // loop.
    i += n > 0 ? size_t(n) : 1;
    ++count;
  }
  return count;
}

size_t utf8_char_index_to_byte_offset(const std::string& s, size_t index) {
  size_t i = 0;
  uint64 cp = 0;
  // Stops at the end of the string, so an index past the last code point gives s.size(): for "aé"
  // (3 bytes), index 2 and index 5 both give 3.
  while (index > 0 && i < s.size()) {
    const int n = read_utf8_char(s.data() + i, s.size() - i, &cp);
    i += n > 0 ? size_t(n) : 1;
    --index;
  }
  return i;
}

bool pointInRect(int x, int y, int rx, int ry, int rw, int rh) {
  return x >= rx && x < rx + rw && y >= ry && y < ry + rh;
}

GuiTextCtrl::GuiTextCtrl(GuiObject* parent_, int id_, int x_, int y_, int w_, int h_, SDL_Color color,
                         FT_FaceRec_* face_, unsigned flags)
    : GuiObject(parent_, id_, x_, y_, w_, h_, color), face(face_) {
  multiLine = (flags & kMultiLine) != 0;
  readOnly = (flags & kReadOnly) != 0;
  // Word wrap is kept only with multi-line, and a password below turns both off.
  wordWrap = (flags & kWordWrap) != 0 && (flags & kMultiLine) != 0;
  if (flags & kPassword) {
    password = true;
    multiLine = false;
    wordWrap = false;
  }
  if (face) {
    for (int i = 0; i < face->num_charmaps; ++i) {
      // Writes each charmap's platform and encoding ids to standard output.
      std::printf("Charmap %d: platform_id = %d, encoding_id = %d\n", i, face->charmaps[i]->platform_id,
                  face->charmaps[i]->encoding_id);
    }
    if (face->size) {
      // FreeType size metrics are 26.6 fixed point, so shifting right by 6 gives whole pixels.
      // Without a set size the three values stay 0.
      lineHeight = int(face->size->metrics.height >> 6);
      ascender = int(face->size->metrics.ascender >> 6);
      descender = int(face->size->metrics.descender >> 6);
    }
  }
  const Uint32 now = SDL_GetTicks();
  lastActivity = now;
  lastBlink = now;
  caretOn = true;
  // Runs after the flags and metrics are set, since the layout depends on them.
  layout();
}

GuiTextCtrl::~GuiTextCtrl() = default;

bool GuiTextCtrl::getValueText(std::string& out) const {
  out = text;
  return true;
}

bool GuiTextCtrl::setValueText(const std::string& value) {
  setText(value);
  return true;
}

// Losing focus drops the selection.
void GuiTextCtrl::loseFocus() { resetSelection(); }

void GuiTextCtrl::refreshLayout() {
  layout();
  updateScrollbarsLayout();
}

void GuiTextCtrl::touchCaret(Uint32 now) {
  lastActivity = now;
  // Any activity shows the caret and restarts the one-second steady period before blinking
  // resumes.
  caretOn = true;
  invalidate();
}

void GuiTextCtrl::update(Uint32 now) {
  const GuiEngine* engine = window ? window->engine : nullptr;
  const bool wanted = engine && engine->keyboardFocus &&
                      engine->activeEditable == static_cast<const IEditable*>(this);
  // A change of focus takes effect only after it has lasted 50 ms: focus arriving at 1000 sets
  // pending, and the first update at or after 1050 applies it. A flip back within that time
  // cancels it.
  if (wanted == caretActive) {
    mCaretPending = false;
  } else if (!mCaretPending) {
    mCaretPending = true;
    caretPendingSince = now;
  } else if (now - caretPendingSince >= 50) {
    mCaretPending = false;
    caretActive = wanted;
    if (wanted) {
      caretOn = true;
      lastBlink = now;
      // Dating the activity a second back lets the caret start blinking at once instead of staying
      // steady for a second.
      lastActivity = now - 1000;
    }
    invalidate();
  }
  // A loop that sleeps between frames wakes for the caret's next change.
  if (mCaretPending) GuiEngine::requestFrameAt(caretPendingSince + 50);
  if (!caretActive) return;
  // Within a second of activity the caret stays on; after that it toggles every 500 ms.
  if (now - lastActivity < 1000) {
    if (!caretOn) {
      caretOn = true;
      lastBlink = now;
      invalidate();
    }
    GuiEngine::requestFrameAt(lastActivity + 1000);
  } else {
    if (now - lastBlink >= 500) {
      caretOn = !caretOn;
      lastBlink = now;
      invalidate();
    }
    GuiEngine::requestFrameAt(lastBlink + 500);
  }
}

std::string GuiTextCtrl::debugString() const {
  char first[160];
  char second[160];
  std::snprintf(first, sizeof first, "CursorIndex %ld   SelIndex %d:%d   SelByte %d:%d", long(cursor), selStart,
                selEnd, selStartByte, selEndByte);
  // The code point is shown only when the cursor indexes a laid-out entry; a cursor at the end of
  // the text shows "invalid".
  if (cursor >= 0 && size_t(cursor) < chars.size()) {
    std::snprintf(second, sizeof second, "Scroll %d:%d   CP %lu", scroll.offsetX(), scroll.offsetY(),
                  static_cast<unsigned long>(chars[size_t(cursor)].codepoint));
  } else {
    std::snprintf(second, sizeof second, "Scroll %d:%d   CP invalid", scroll.offsetX(),
                  scroll.offsetY());
  }
  return std::string(first) + "\n" + second;
}
