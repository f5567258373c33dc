// GuiTextCtrl: an editable UTF-8 text field, single- or multi-line.
//
// Glyphs are laid out and drawn with FreeType directly from an FT_Face (not
// through SDL2_ttf). Every code point of the text gets one CharMetrics entry
// per layout; caret, selection, hit tests, scrolling and painting work on
// those entries. Caret and selection are code-point indexes.
//
// Invalid UTF-8 is kept byte for byte (a file name must survive an edit
// unchanged) but every byte that does not start a well-formed sequence
// counts as one code point of its own, shown as U+FFFD.
//
// Sources: GuiTextCtrl.cpp (UTF-8 helpers, construction, value text, caret
// blinking), GuiTextCtrlEditing.cpp (text changes, selection, clipboard),
// GuiTextCtrlLayout.cpp (glyph layout, hit tests, scrolling),
// GuiTextCtrlRender.cpp (drawing), GuiTextCtrlInput.cpp (mouse and keys).
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "GuiObject.h"
#include "GuiScrollArea.h"

using uint64 = uint64_t;

// Decodes one code point of p[0..len) into *out and returns its byte
// length. Only well-formed sequences count: an overlong form, a surrogate,
// a value above U+10FFFF, a stray or missing continuation byte and the bytes
// 0xF8-0xFF give U+FFFD with length 1. An empty input gives U+FFFD and
// length 0 (callers then advance one byte). Never reads p[len] or beyond.
int read_utf8_char(const char* p, size_t len, uint64* out);
// Code points in s[0..len) as read_utf8_char counts them.
size_t countCodepoints(const char* s, size_t len);
// Byte offset of code point `index` of s; s.size() for an index at or past
// the end.
size_t utf8_char_index_to_byte_offset(const std::string& s, size_t index);
// Half-open: rx <= x < rx + rw and ry <= y < ry + rh.
bool pointInRect(int x, int y, int rx, int ry, int rw, int rh);

struct CharMetrics {
  int x = 0;       // glyph's left edge in window pixels, before scrolling
  int y = 0;       // baseline in window pixels, before scrolling
  int width = 0;
  uint64 codepoint = 0;
};

class GuiTextCtrl : public GuiObject, public IEditable {
 public:
  enum Flags : unsigned {
    kMultiLine = 1u << 0,
    kReadOnly = 1u << 1,
    kPassword = 1u << 2,  // forces a single line
    kWordWrap = 1u << 3,  // only together with kMultiLine
  };
  static constexpr int kBarThickness = 12;
  static constexpr int kMargin = 5;       // text inset from the control's edges
  static constexpr int kCaretWidth = 2;
  static constexpr int kCaretRoom = 25;   // room for the caret behind a line's last glyph
  static constexpr int kTabWidth = 40;
  static constexpr Uint32 kDoubleClickTime = 399;
  static constexpr int kDoubleClickSlop = 3;

  GuiTextCtrl(GuiObject* parent, int id, int x, int y, int w, int h, SDL_Color color, FT_FaceRec_* face,
              unsigned flags);
  ~GuiTextCtrl() override;

  // --- state (public as in the other widgets; change it through the methods)
  std::vector<CharMetrics> chars;
  int cursor = 0;
  int selStart = -1, selEnd = -1;
  int selStartByte = -1, selEndByte = -1;
  Uint32 lastActivity = 0;
  Uint32 lastBlink = 0;
  bool caretOn = true;
  bool caretActive = false;
  Uint32 caretPendingSince = 0;
  Uint32 lastClickTime = 0;
  int lastClickX = -1, lastClickY = -1;
  bool wordSelecting = false;
  // Offsets and, in multi-line mode, the bars: whole lines vertically,
  // room for the caret behind the widest line sideways.
  GuiScrollArea scroll{kBarThickness, 20};
  bool barDragging = false;
  bool multiLine = false;
  bool readOnly = false;
  bool password = false;
  bool wordWrap = false;
  std::string text;
  std::function<void()> onChange;
  FT_Face face = nullptr;
  int lineHeight = 0, ascender = 0, descender = 0;

  // --- text and selection
  void setText(const std::string& newText);
  void appendText(const std::string& more);
  const std::string& getText() const { return text; }
  int getCursor() const { return cursor; }
  void getSelection(int& start, int& end) const {
    start = selStart;
    end = selEnd;
  }
  bool hasSelection() const { return selStart >= 0 && selEnd >= 0 && selStart != selEnd; }
  void resetSelection();
  void normalizeSelection();
  std::string getSelectedText();
  bool deleteSelectionIfAny();
  bool isIndexSelected(int index) const;
  // [first, last) of the word around `index`; empty on a separator.
  void getWordBounds(int index, int& first, int& last) const;
  void selectAll();
  // Editing as the keys do it, without the focus and read-only checks.
  void insertAtCursor(const std::string& utf8);
  bool deleteBackward();
  bool deleteForward();
  bool copyToClipboard();
  bool cutToClipboard();
  bool pasteFromClipboard();
  int codepointCount() const { return mCount; }

  // --- layout, hit tests, scrolling
  int getCharIndexAtMouse(int px, int py) const;
  int caretAtLineEnd(int index) const;
  void caretPosition(int& cx, int& baseline) const;
  void ensureCursorVisible();
  void autoScrollWhileSelecting(int px, int py);
  void updateCharPositions_FT(FT_Face layoutFace, const std::string& content);
  void updateScrollbarsLayout();
  int snappedMaxScrollY(int contentHeight, int viewHeight) const;
  int contentWidth() const { return mContentW; }
  int contentHeight() const { return mContentH; }
  int viewWidth() const { return scroll.viewWidth(); }
  int viewHeight() const { return scroll.viewHeight(); }
  std::string debugString() const;

  // --- GuiObject
  bool getValueText(std::string& out) const override;
  bool setValueText(const std::string& value) override;
  bool wantsMouseWheel() const override { return multiLine; }
  bool wantsRenderCache() const override { return true; }
  const char* className() const override { return "GuiTextCtrl"; }
  void update(Uint32 now) override;
  void render(SDL_Renderer* renderer) override;
  void handleEvent(GuiEvent& event) override;
  void loseFocus() override;
  void refreshLayout() override;

  void renderSelection(SDL_Renderer* renderer, size_t first, size_t last);
  void renderScrollbars(SDL_Renderer* renderer);

 private:
  struct GlyphInfo {
    int advance = 0;
    int left = 0;   // bitmap_left
    int width = 0;  // bitmap width
    bool ok = false;
  };

  void layout();
  // Lays out again when the control moved or changed size since the last
  // layout (positions are window coordinates).
  void syncLayout();
  void touchCaret(Uint32 now);
  void setCursor(int index);
  void applyMoveSelection(int oldCursor, bool extend);
  void insertText(const std::string& utf8);
  void eraseCodepoints(int first, int last);
  bool lineOf(int index, int& baseline) const;
  int nearestOnLine(int baseline, int targetX) const;
  int entryRight(size_t i) const;
  void scrollLineIntoBand();
  int lineRange(int baseline, size_t& first, size_t& last) const;
  const GlyphInfo& glyphInfo(FT_Face layoutFace, FT_UInt glyph);

  void onMouseDown(const SDL_MouseButtonEvent& b, Uint32 now);
  void onMouseMotion(const SDL_MouseMotionEvent& m);
  void onMouseUp(const SDL_MouseButtonEvent& b);
  void onWheel(const SDL_MouseWheelEvent& wheel);
  void onTextInput(const char* utf8);
  void onKeyDown(const SDL_KeyboardEvent& key, Uint32 now);
  void onCtrlKey(SDL_Keycode sym);

  int mCount = 0;                   // code points in text
  int mContentW = 0, mContentH = 0;  // from the last layout
  int mLayoutX = 0, mLayoutY = 0, mLayoutW = 0, mLayoutH = 0;
  bool mMouseSelecting = false;     // a left press started a text selection here
  bool mCaretPending = false;
  std::unordered_map<FT_UInt, GlyphInfo> mGlyphs;  // per face size
  FT_Face mGlyphFace = nullptr;
  FT_UInt mGlyphPpem = 0;
};
