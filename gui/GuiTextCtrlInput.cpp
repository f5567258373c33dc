// GuiTextCtrl: mouse (clicks, double clicks, drag selection, scroll bars,
// wheel), typed text and keys.
//
// Times come from the SDL event's time stamp (SDL_GetTicks when an event
// has none), so double clicks depend on when the clicks happened, not on
// when they are handled.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "GuiEngine.h"
#include "GuiTextCtrl.h"
#include "GuiWindow.h"

namespace {
// A zero time stamp counts as missing and is replaced by the current tick count.
Uint32 eventTime(const SDL_Event& raw) { return raw.common.timestamp ? raw.common.timestamp : SDL_GetTicks(); }
}  // namespace

// Events without an SDL payload are ignored. The layout is synced first, so hit tests use current
// geometry.
void GuiTextCtrl::handleEvent(GuiEvent& event) {
  if (!event.raw) return;
  syncLayout();
  const SDL_Event& raw = *event.raw;
  switch (raw.type) {
    case SDL_MOUSEMOTION:
      onMouseMotion(raw.motion);
      break;
    case SDL_MOUSEBUTTONDOWN:
      onMouseDown(raw.button, eventTime(raw));
      break;
    case SDL_MOUSEBUTTONUP:
      onMouseUp(raw.button);
      break;
    case SDL_MOUSEWHEEL:
      if (multiLine) onWheel(raw.wheel);
      break;
    case SDL_TEXTINPUT:
    case SDL_KEYDOWN: {
      // Comparing the text before and after fires onChange once per key or text event for any net
      // change, including paste, cut and deletes.
      const std::string before = text;
      if (raw.type == SDL_TEXTINPUT) {
        onTextInput(raw.text.text);
      } else {
        onKeyDown(raw.key, eventTime(raw));
      }
      if (onChange && text != before) onChange();
      break;
    }
    default:
      break;
  }
}

// Only the left button acts. A press makes this control the engine's active editable and focuses
// it. On a multi-line scroll bar, the press starts a bar drag and leaves the cursor alone.
void GuiTextCtrl::onMouseDown(const SDL_MouseButtonEvent& b, Uint32 now) {
  if (b.button != SDL_BUTTON_LEFT) return;
  if (window && window->engine) window->engine->activeEditable = this;
  focused = true;
  touchCaret(now);
  barDragging = multiLine && scroll.mouseDown(b.x, b.y);
  if (barDragging) {
    invalidate();
    return;
  }
  mMouseSelecting = true;
  const int index = getCharIndexAtMouse(b.x, b.y);
  // A press counts as a double click when an earlier click was recorded (lastClickX non-negative),
  // came within kDoubleClickTime, and lay within kDoubleClickSlop pixels on both axes.
  const bool twice = lastClickX >= 0 && now - lastClickTime <= kDoubleClickTime &&
                     std::abs(b.x - lastClickX) <= kDoubleClickSlop && std::abs(b.y - lastClickY) <= kDoubleClickSlop;
  // Every press becomes the new reference, so a third quick click is again a double click.
  lastClickTime = now;
  lastClickX = b.x;
  lastClickY = b.y;
  // A double click selects the word under the pointer and puts the cursor at its end; on a
  // separator the word is empty. wordSelecting keeps the release from changing this.
  if (twice) {
    int first = index, last = index;
    getWordBounds(index, first, last);
    selStart = first;
    selEnd = last;
    normalizeSelection();
    setCursor(last);
    wordSelecting = true;
  } else {
    // A single click places the cursor with an empty selection anchored there, which drags then
    // extend.
    setCursor(index);
    selStart = selEnd = cursor;
    normalizeSelection();
    wordSelecting = false;
  }
  invalidate();
}

void GuiTextCtrl::onMouseMotion(const SDL_MouseMotionEvent& m) {
  // Scroll bar drags take motion first.
  if (scroll.mouseMove(m.x, m.y)) {
    invalidate();
    return;
  }
  // Motion extends a selection only while the left button is held, the control is focused and the
  // press began here. selEnd follows the pointer unordered, so it may lie before selStart.
  if (!(m.state & SDL_BUTTON_LMASK) || !focused || !mMouseSelecting) return;
  // Scrolling before the hit test makes the index use the new offset.
  autoScrollWhileSelecting(m.x, m.y);
  selEnd = getCharIndexAtMouse(m.x, m.y);
  if (selStart < 0) selStart = cursor;
  invalidate();
}

void GuiTextCtrl::onMouseUp(const SDL_MouseButtonEvent& b) {
  // A left release ends any bar drag and is consumed by it.
  if (b.button == SDL_BUTTON_LEFT) {
    scroll.mouseUp();
    if (barDragging) {
      barDragging = false;
      return;
    }
  }
  // Only a release that ends a selection begun here moves the selection.
  if (!mMouseSelecting) return;
  if (b.button == SDL_BUTTON_LEFT) mMouseSelecting = false;
  if (wordSelecting) {
    wordSelecting = false;
    return;
  }
  // Ends the drag at the release point and orders the ends. The cursor goes to the later end, even
  // after a backward drag.
  selEnd = getCharIndexAtMouse(b.x, b.y);
  if (selStart < 0) selStart = cursor;
  normalizeSelection();
  setCursor(selEnd);
  invalidate();
}

void GuiTextCtrl::onWheel(const SDL_MouseWheelEvent& wheel) {
  scroll.wheel(wheel.x, wheel.y, (SDL_GetModState() & KMOD_SHIFT) != 0);
  invalidate();
}

void GuiTextCtrl::onTextInput(const char* utf8) {
  // Ctrl is excluded so that shortcuts do not also type. strnlen bounds the read to the event's
  // buffer size.
  if (readOnly || !focused || (SDL_GetModState() & KMOD_CTRL)) return;
  insertAtCursor(std::string(utf8, ::strnlen(utf8, SDL_TEXTINPUTEVENT_TEXT_SIZE)));
  touchCaret(SDL_GetTicks());
}

// Without Shift a move drops the selection. With Shift the anchor is the cursor before the move,
// unless a selection exists, and selEnd follows the cursor unordered: Shift+Left from 5 gives
// selStart 5 and selEnd 4.
void GuiTextCtrl::applyMoveSelection(int oldCursor, bool extend) {
  if (!extend) {
    resetSelection();
    return;
  }
  if (!hasSelection()) selStart = oldCursor;
  selEnd = cursor;
  selStartByte = int(utf8_char_index_to_byte_offset(text, size_t(selStart)));
  selEndByte = int(utf8_char_index_to_byte_offset(text, size_t(selEnd)));
  invalidate();
}

// Ctrl combinations go to onCtrlKey. The caret position is read before the key acts, so vertical
// moves aim at the same x on another line. Unhandled keys return before touchCaret.
void GuiTextCtrl::onKeyDown(const SDL_KeyboardEvent& key, Uint32 now) {
  if (!focused) return;
  if (key.keysym.mod & KMOD_CTRL) {
    onCtrlKey(key.keysym.sym);
    return;
  }
  const bool shift = (key.keysym.mod & KMOD_SHIFT) != 0;
  const int lh = std::max(lineHeight, 1);
  const int old = cursor;
  int cx = 0, baseline = 0;
  caretPosition(cx, baseline);
  size_t first = 0, last = 0;
  switch (key.keysym.sym) {
    case SDLK_BACKSPACE:
      if (!readOnly) deleteBackward();
      ensureCursorVisible();
      break;
    case SDLK_TAB:
      if (!readOnly) insertAtCursor("\t");
      break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      if (multiLine && !readOnly) insertAtCursor("\n");
      break;
    case SDLK_DELETE:
      if (!readOnly) deleteForward();
      ensureCursorVisible();
      break;
    case SDLK_HOME:
      // Home goes to the first entry on the caret's baseline, or to 0 when no entry has it.
      setCursor(lineRange(baseline, first, last) ? int(first) : 0);
      applyMoveSelection(old, shift);
      ensureCursorVisible();
      break;
    case SDLK_END:
      // caretAtLineEnd stops before a line feed or a wrapped line's last entry, and goes past the
      // text's final entry.
      setCursor(lineRange(baseline, first, last) ? std::min(caretAtLineEnd(int(last) - 1), mCount) : mCount);
      applyMoveSelection(old, shift);
      ensureCursorVisible();
      break;
    case SDLK_LEFT:
      setCursor(cursor - 1);
      applyMoveSelection(old, shift);
      ensureCursorVisible();
      break;
    case SDLK_RIGHT:
      setCursor(cursor + 1);
      applyMoveSelection(old, shift);
      ensureCursorVisible();
      break;
    case SDLK_UP:
    case SDLK_DOWN: {
      // When no line lies one line height away, the cursor stays but the selection is still
      // updated.
      const int target = nearestOnLine(baseline + (key.keysym.sym == SDLK_UP ? -lh : lh), cx);
      if (target >= 0) setCursor(target);
      applyMoveSelection(old, shift);
      scrollLineIntoBand();
      break;
    }
    case SDLK_PAGEUP:
    case SDLK_PAGEDOWN: {
      // A page is (h - 40) / lh whole lines, at least one: h 440 with line height 20 gives 20.
      const int page = std::max((h - 40) / lh, 1);
      const int dir = key.keysym.sym == SDLK_PAGEUP ? -1 : 1;
      const int target = nearestOnLine(baseline + dir * page * lh, cx);
      // Beyond the first or last line, the cursor goes to 0 or mCount.
      setCursor(target >= 0 ? target : (dir < 0 ? 0 : mCount));
      applyMoveSelection(old, shift);
      if (multiLine) scroll.scrollBy(0, dir * page * lh);
      invalidate();
      break;
    }
    default:
      return;
  }
  touchCaret(now);
}

// Ctrl+Left and Right scroll one pixel and Ctrl+Up and Down one line. None of these moves the
// cursor or the caret blink.
void GuiTextCtrl::onCtrlKey(SDL_Keycode sym) {
  const int lh = std::max(lineHeight, 1);
  switch (sym) {
    case SDLK_a:
      selectAll();
      break;
    case SDLK_c:
      copyToClipboard();
      break;
    case SDLK_x:
      if (!readOnly && cutToClipboard()) ensureCursorVisible();
      break;
    case SDLK_v:
      if (!readOnly) pasteFromClipboard();
      break;
    case SDLK_HOME:
      ensureCursorVisible();
      break;
    case SDLK_END:
      scroll.setOffset(0, 0);
      invalidate();
      break;
    case SDLK_LEFT:
      scroll.scrollBy(-1, 0);
      invalidate();
      break;
    case SDLK_RIGHT:
      scroll.scrollBy(1, 0);
      invalidate();
      break;
    case SDLK_UP:
      scroll.scrollBy(0, -lh);
      invalidate();
      break;
    case SDLK_DOWN:
      scroll.scrollBy(0, lh);
      invalidate();
      break;
    default:
      break;
  }
}
