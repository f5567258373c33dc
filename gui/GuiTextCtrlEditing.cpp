// GuiTextCtrl: text changes, selection, words and the clipboard.
//
// Every change goes through insertText or eraseCodepoints, which work on
// byte offsets found once per change, so a change costs one pass over the
// text however long the inserted piece is.
#include <SDL.h>

#include <algorithm>
#include <vector>

#include "GuiTextCtrl.h"

namespace {
// Control characters below 32, the space and the listed punctuation end a word. Every other code
// point belongs to a word, digits and non-ASCII letters included.
bool isWordSeparator(uint64 cp) {
  if (cp < 32 || cp == ' ') return true;
  switch (cp) {
    case '!':
    case '"':
    case '\'':
    case '(':
    case ')':
    case ',':
    case '-':
    case '.':
    case ':':
    case ';':
    case '?':
      return true;
    default:
      return false;
  }
}

// Byte offset `count` code points after the byte offset `from`.
size_t advanceCodepoints(const std::string& s, size_t from, int count) {
  uint64 cp = 0;
  // Stops at the end of the string, so the result never exceeds s.size(). A non-positive read
  // steps one byte, so each undecodable byte counts as one code point.
  while (count-- > 0 && from < s.size()) {
    const int n = read_utf8_char(s.data() + from, s.size() - from, &cp);
    from += n > 0 ? size_t(n) : 1;
  }
  return from;
}

// Steps through the text the same way as advanceCodepoints, so entry k is the k-th code point by
// the same count. Reserving s.size() is an upper bound, because each code point takes at least one
// byte.
std::vector<uint64> decodeAll(const std::string& s) {
  std::vector<uint64> out;
  out.reserve(s.size());
  size_t i = 0;
  uint64 cp = 0;
  while (i < s.size()) {
    const int n = read_utf8_char(s.data() + i, s.size() - i, &cp);
    i += n > 0 ? size_t(n) : 1;
    out.push_back(cp);
  }
  return out;
}
}  // namespace

// The cursor is clamped into 0..mCount rather than reset, and any selection is dropped. onChange
// fires only when the string differs, so setting the same text is silent.
void GuiTextCtrl::setText(const std::string& newText) {
  const bool changed = newText != text;
  text = newText;
  mCount = int(countCodepoints(text.data(), text.size()));
  cursor = std::min(std::max(cursor, 0), mCount);
  selStart = selEnd = selStartByte = selEndByte = -1;
  layout();
  invalidate();
  if (changed && onChange) onChange();
}

// Unlike setText, this moves the cursor to the end and scrolls it into view, and onChange fires
// for every non-empty append.
void GuiTextCtrl::appendText(const std::string& more) {
  if (more.empty()) return;
  text += more;
  mCount = int(countCodepoints(text.data(), text.size()));
  cursor = mCount;
  layout();
  selStart = selEnd = selStartByte = selEndByte = -1;
  ensureCursorVisible();
  invalidate();
  if (onChange) onChange();
}

void GuiTextCtrl::resetSelection() {
  selStart = selEnd = selStartByte = selEndByte = -1;
  invalidate();
}

// Clamps and orders both ends, then finds the byte ends with one scan to selStart and one over b -
// a further code points. For example, selStart 5 and selEnd 2 become 2..5, with selEndByte three
// code points past selStartByte.
void GuiTextCtrl::normalizeSelection() {
  int a = std::min(std::max(selStart, 0), mCount);
  int b = std::min(std::max(selEnd, 0), mCount);
  if (a > b) std::swap(a, b);
  selStart = a;
  selEnd = b;
  selStartByte = int(utf8_char_index_to_byte_offset(text, size_t(a)));
  selEndByte = int(advanceCodepoints(text, size_t(selStartByte), b - a));
}

std::string GuiTextCtrl::getSelectedText() {
  if (!hasSelection()) return std::string();
  normalizeSelection();
  // Password fields never hand out their text, and a selection that orders to empty yields an
  // empty string.
  if (password || selStart == selEnd) return std::string();
  return text.substr(size_t(selStartByte), size_t(selEndByte - selStartByte));
}

// Returns false and changes nothing when there is no selection or it is empty. Otherwise the
// cursor lands on the first removed index.
bool GuiTextCtrl::deleteSelectionIfAny() {
  if (!hasSelection()) return false;
  normalizeSelection();
  if (selStart == selEnd) return false;
  const int first = selStart;
  eraseCodepoints(selStart, selEnd);
  setCursor(first);
  selStart = selEnd = selStartByte = selEndByte = -1;
  return true;
}

// This is const and does not normalize, so the ends may be in either order. The range is
// half-open.
bool GuiTextCtrl::isIndexSelected(int index) const {
  if (!hasSelection()) return false;
  const int a = std::min(selStart, selEnd);
  const int b = std::max(selStart, selEnd);
  return index >= a && index < b;
}

// Out-of-range indices and separators give an empty word with first == last == index. Otherwise
// the bounds are half-open; in "ab cd", index 4 gives 3..5. The whole text is decoded on each
// call.
void GuiTextCtrl::getWordBounds(int index, int& first, int& last) const {
  first = last = index;
  if (index < 0 || index >= mCount) return;
  const std::vector<uint64> cps = decodeAll(text);
  if (isWordSeparator(cps[size_t(index)])) return;
  while (first > 0 && !isWordSeparator(cps[size_t(first - 1)])) --first;
  while (last < int(cps.size()) && !isWordSeparator(cps[size_t(last)])) ++last;
}

void GuiTextCtrl::selectAll() {
  selStart = 0;
  selEnd = mCount;
  cursor = mCount;
  normalizeSelection();
  invalidate();
}

// Clamps into 0..mCount without touching the selection, scrolling or redrawing.
void GuiTextCtrl::setCursor(int index) { cursor = std::min(std::max(index, 0), mCount); }

void GuiTextCtrl::eraseCodepoints(int first, int last) {
  first = std::min(std::max(first, 0), mCount);
  last = std::min(std::max(last, first), mCount);
  if (first == last) return;
  const size_t from = utf8_char_index_to_byte_offset(text, size_t(first));
  const size_t to = advanceCodepoints(text, from, last - first);
  text.erase(from, to - from);
  // Removing a piece may join stray bytes on both sides into one character.
  mCount = int(countCodepoints(text.data(), text.size()));
  cursor = std::min(cursor, mCount);
  // An empty selection left by a click would point past the shorter text.
  selStart = selEnd = selStartByte = selEndByte = -1;
  layout();
}

// Inserts at the cursor's byte offset and moves the cursor past the added code points. mCount is
// recounted over the whole text, not summed. No onChange fires here.
void GuiTextCtrl::insertText(const std::string& utf8) {
  if (utf8.empty()) return;
  const size_t at = utf8_char_index_to_byte_offset(text, size_t(std::max(cursor, 0)));
  text.insert(at, utf8);
  const int added = int(countCodepoints(utf8.data(), utf8.size()));
  mCount = int(countCodepoints(text.data(), text.size()));
  setCursor(cursor + added);
  layout();
  selStart = selEnd = selStartByte = selEndByte = -1;
  ensureCursorVisible();
  invalidate();
}

void GuiTextCtrl::insertAtCursor(const std::string& utf8) {
  deleteSelectionIfAny();
  insertText(utf8);
}

// Removes the code point before the cursor and steps back onto its index. At index 0 with no
// selection, it returns false.
bool GuiTextCtrl::deleteBackward() {
  if (deleteSelectionIfAny()) return true;
  if (cursor <= 0) return false;
  const int at = cursor - 1;
  eraseCodepoints(at, cursor);
  setCursor(at);
  return true;
}

bool GuiTextCtrl::deleteForward() {
  if (deleteSelectionIfAny()) return true;
  if (cursor >= mCount) return false;
  // The cursor stays put, because the following code point moves down to its index.
  eraseCodepoints(cursor, cursor + 1);
  return true;
}

bool GuiTextCtrl::copyToClipboard() {
  const std::string selected = getSelectedText();
  if (selected.empty()) return false;
  // SDL_SetClipboardText returns 0 on success. Empty or password selections never reach the
  // clipboard.
  return SDL_SetClipboardText(selected.c_str()) == 0;
}

bool GuiTextCtrl::cutToClipboard() {
  // Only what safely reached the clipboard is removed from the text.
  if (!copyToClipboard()) return false;
  return deleteSelectionIfAny();
}

bool GuiTextCtrl::pasteFromClipboard() {
  // The SDL string is copied and freed at once. A null or empty clipboard leaves the selection
  // alone.
  char* raw = SDL_GetClipboardText();
  std::string pasted = raw ? raw : "";
  SDL_free(raw);
  if (pasted.empty()) return false;
  deleteSelectionIfAny();
  // In single-line fields each CR and LF becomes a space, so CR LF becomes two spaces.
  if (!multiLine) std::replace_if(pasted.begin(), pasted.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  insertText(pasted);
  return true;
}
