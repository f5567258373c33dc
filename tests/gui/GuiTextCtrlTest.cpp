// GuiTextCtrl driven through real SDL events routed by a GuiWindow: typing
// and deleting over multi-byte characters, caret keys, mouse selection,
// double clicks, the clipboard, scrolling, blinking and change callbacks.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "GuiEngine.h"
#include "GuiEvents.h"
#include "GuiTextCtrl.h"
#include "HeadlessEngine.h"
#include "PixelProbe.h"

using namespace guitest;

namespace {

// Background of every control made here; the painting test expects white in empty parts of the
// control.
const SDL_Color kWhite{255, 255, 255, 255};

class TextCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app = engine.openWindow(400, 300);
    ASSERT_NE(app, nullptr);
    ASSERT_NE(GuiDefaultFace, nullptr);
    root = app->main_window;
    id = app->id;
    // The window counts as having keyboard focus, which the blinking test relies on until it
    // clears the flag.
    engine.keyboardFocus = true;
    // Empty clipboard at the start, so a copy seen later comes from the test itself.
    SDL_SetClipboardText("");
  }

  // Adds a new control with id 7 to the root window and returns it typed, so tests can reach its
  // members; the root owns it from then on.
  GuiTextCtrl* make(unsigned flags, int x = 10, int y = 10, int w = 300, int h = 24) {
    return root->addChild(new GuiTextCtrl(nullptr, 7, x, y, w, h, kWhite, GuiDefaultFace, flags));
  }
  // Every event goes through the root window's routing, as a real window's events would.
  void send(const SDL_Event& e) { route(*root, e); }
  // Clicks are spaced a second apart unless a test asks otherwise, so
  // they never pair up into double clicks by accident.
  void click(int px, int py, Uint8 which = SDL_BUTTON_LEFT) {
    now += 1000;
    send(stamped(press(id, px, py, which), now));
    // The release follows 5 ms after the press on the same spot and button.
    send(stamped(release(id, px, py, which), now + 5));
  }
  // A point inside the line box at the left edge of entry `i`.
  static void pointOf(const GuiTextCtrl* c, int i, int& px, int& py) {
    // chars.at throws for an index past the entries, so a wrong index fails the test loudly.
    const CharMetrics& m = c->chars.at(size_t(i));
    px = m.x;
    // y is the entry's baseline, so baseline minus ascender plus one is the first row inside the
    // line box.
    py = m.y - c->ascender + 1;
  }
  void clickAt(GuiTextCtrl* c, int i) {
    int px = 0, py = 0;
    pointOf(c, i, px, py);
    click(px, py);
  }
  // A click right of and below the text: focus and the cursor at the end.
  void focus(GuiTextCtrl* c) { click(c->x + c->viewWidth() - 3, c->y + c->viewHeight() - 3); }
  // Each key advances the clock 10 ms and carries that stamp, which keeps key times in order with
  // clicks and the blink timer.
  void keyDown(SDL_Keycode sym, Uint16 mod = KMOD_NONE) { send(stamped(key(id, sym, mod), now += 10)); }
  // Typed text is sent without a time stamp.
  void type(const char* utf8) { send(text(id, utf8)); }
  // Cursor to code point `index` with Home and Right.
  void moveTo(int index) {
    keyDown(SDLK_HOME);
    for (int i = 0; i < index; ++i) keyDown(SDLK_RIGHT);
  }

  HeadlessEngine engine;
  AppWindow* app = nullptr;
  GuiWindow* root = nullptr;
  Uint32 id = 0;
  // Test clock in milliseconds for stamped events; click and keyDown advance it.
  Uint32 now = 100000;
};

// ---------------------------------------------------------------------------
// Editing through keys and typed text

struct Action {
  // Key pressed when typed is null.
  SDL_Keycode key = 0;
  Uint16 mod = KMOD_NONE;
  // Text sent as a text event; when set, key and mod are not used.
  const char* typed = nullptr;
};
// Builds a key action.
Action K(SDL_Keycode key, Uint16 mod = KMOD_NONE) { return Action{key, mod, nullptr}; }
// Builds a typing action.
Action T(const char* typed) { return Action{0, KMOD_NONE, typed}; }

struct EditCase {
  const char* name;
  std::string initial;
  // Cursor position in code points set before the actions run.
  int cursor;
  std::vector<Action> actions;
  std::string expected;
  // Cursor in code points expected after all actions.
  int expectedCursor;
};

class TextCtrlEditTable : public TextCtrlTest, public ::testing::WithParamInterface<EditCase> {};

// The focus click puts the cursor at the end, then Home and Right steps move it to the case's
// start before its actions replay in order.
TEST_P(TextCtrlEditTable, KeysAndTextChangeTextAndCursor) {
  const EditCase& c = GetParam();
  GuiTextCtrl* ctrl = make(0);
  ctrl->setText(c.initial);
  focus(ctrl);
  moveTo(c.cursor);
  ASSERT_EQ(ctrl->getCursor(), c.cursor);
  for (const Action& a : c.actions) {
    if (a.typed) {
      type(a.typed);
    } else {
      keyDown(a.key, a.mod);
    }
  }
  std::string value;
  ASSERT_TRUE(ctrl->getValueText(value));
  EXPECT_EQ(value, c.expected);
  EXPECT_EQ(ctrl->getCursor(), c.expectedCursor);
  // The stored bytes and the control's count must agree, including bytes that do not form valid
  // UTF-8.
  EXPECT_EQ(ctrl->codepointCount(), int(countCodepoints(value.data(), value.size())));
  // Single-line text has one layout entry per code point.
  EXPECT_EQ(ctrl->chars.size(), size_t(ctrl->codepointCount()));
}

// An invalid byte counts as one code point, so "a\x80b" with the cursor at 2 loses only that byte.
// The truncated two-byte sequence counts as two, so two Backspaces from 2 leave "z". In
// ShiftSelectionIsReplaced two Shift+Left from 6 select "ße" and "sse" lands at 4 + 3 = 7. In
// HomeAndEnd "!" is typed at 5, then "¡" at the start leaves the cursor at 1. Return in a single
// line neither edits nor drops the selection.
const EditCase kEditCases[] = {
    {"BackspaceOverTwoByte", "äöü", 3, {K(SDLK_BACKSPACE)}, "äö", 2},
    {"BackspaceOverFourByte", "a😀b", 2, {K(SDLK_BACKSPACE)}, "ab", 1},
    {"DeleteOverThreeByte", "€x", 0, {K(SDLK_DELETE)}, "x", 0},
    {"BackspaceAtStartKeepsText", "ab", 0, {K(SDLK_BACKSPACE)}, "ab", 0},
    {"DeleteAtEndKeepsText", "ab", 2, {K(SDLK_DELETE)}, "ab", 2},
    {"InvalidByteIsOneCodePoint", "a\x80" "b", 2, {K(SDLK_BACKSPACE)}, "ab", 1},
    {"TruncatedSequenceDeletedByteWise", "\xE2\x82z", 2, {K(SDLK_BACKSPACE), K(SDLK_BACKSPACE)}, "z", 0},
    {"ArrowsStepWholeCodePoints", "ä😀ö", 0, {K(SDLK_RIGHT), K(SDLK_RIGHT), T("x")}, "ä😀xö", 3},
    {"LeftStopsAtStart", "ä", 0, {K(SDLK_LEFT), K(SDLK_LEFT), T("x")}, "xä", 1},
    {"RightStopsAtEnd", "ä", 1, {K(SDLK_RIGHT), T("x")}, "äx", 2},
    {"HomeAndEnd", "Grüße", 2, {K(SDLK_END), T("!"), K(SDLK_HOME), T("¡")}, "¡Grüße!", 1},
    {"TypedTextAdvancesByCodePoints", "", 0, {T("Grü"), T("ße")}, "Grüße", 5},
    {"ShiftSelectionIsReplaced", "Straße", 6, {K(SDLK_LEFT, KMOD_LSHIFT), K(SDLK_LEFT, KMOD_LSHIFT), T("sse")},
     "Strasse", 7},
    {"ShiftSelectionIsDeleted", "äöü", 0,
     {K(SDLK_RIGHT, KMOD_LSHIFT), K(SDLK_RIGHT, KMOD_LSHIFT), K(SDLK_BACKSPACE)}, "ü", 0},
    {"ShiftEndThenDelete", "Köln Bonn", 5, {K(SDLK_END, KMOD_LSHIFT), K(SDLK_DELETE)}, "Köln ", 5},
    {"MoveWithoutShiftDropsSelection", "abc", 0,
     {K(SDLK_RIGHT, KMOD_LSHIFT), K(SDLK_RIGHT), K(SDLK_BACKSPACE)}, "ac", 1},
    {"SelectAllIsReplaced", "alt", 1, {K(SDLK_a, KMOD_LCTRL), T("neu")}, "neu", 3},
    {"TabInserted", "ab", 1, {K(SDLK_TAB)}, "a\tb", 2},
    {"ReturnInSingleLineKeepsSelection", "abc", 3, {K(SDLK_LEFT, KMOD_LSHIFT), K(SDLK_RETURN)}, "abc", 2},
    {"InvalidTypedBytesKept", "x", 1, {T("\xC3"), T("\xA4")}, "x\xC3\xA4", 2},
};

// Case names become test name suffixes, so each must be unique and usable as an identifier.
INSTANTIATE_TEST_SUITE_P(Cases, TextCtrlEditTable, ::testing::ValuesIn(kEditCases),
                         [](const ::testing::TestParamInfo<EditCase>& info) { return info.param.name; });

// Typing, Backspace, Delete, cut and paste leave a read-only text alone, while Ctrl+A still
// selects and Ctrl+C copies all of it.
TEST_F(TextCtrlTest, ReadOnlyIgnoresEditingButMovesAndCopies) {
  GuiTextCtrl* ctrl = make(GuiTextCtrl::kReadOnly);
  ctrl->setText("fest");
  focus(ctrl);
  type("x");
  keyDown(SDLK_BACKSPACE);
  keyDown(SDLK_HOME);
  keyDown(SDLK_DELETE);
  keyDown(SDLK_a, KMOD_LCTRL);
  keyDown(SDLK_x, KMOD_LCTRL);
  keyDown(SDLK_v, KMOD_LCTRL);
  EXPECT_EQ(ctrl->getText(), "fest");
  keyDown(SDLK_c, KMOD_LCTRL);
  char* clip = SDL_GetClipboardText();
  EXPECT_STREQ(clip, "fest");
  SDL_free(clip);
}

// Before the focus click neither typed text nor keys reach the control.
TEST_F(TextCtrlTest, KeysAndTextNeedFocus) {
  GuiTextCtrl* ctrl = make(0);
  ctrl->setText("ab");
  type("x");
  keyDown(SDLK_BACKSPACE);
  EXPECT_EQ(ctrl->getText(), "ab");
  focus(ctrl);
  type("x");
  EXPECT_EQ(ctrl->getText(), "abx");
}

// ---------------------------------------------------------------------------
// Multi-line caret movement

TEST_F(TextCtrlTest, UpDownHomeEndKeepTheColumnOverMultiByteLines) {
  GuiTextCtrl* ctrl = make(GuiTextCtrl::kMultiLine, 10, 10, 300, 200);
  // Three lines of three code points each: lines start at 0, 4 and 8 and end at 3, 7 and 11.
  ctrl->setText("äöü\näöü\näöü");
  focus(ctrl);
  // The focus click lands right of and below the text, so the cursor goes to the end, 11.
  ASSERT_EQ(ctrl->getCursor(), 11);
  struct Step {
    SDL_Keycode key;
    int cursor;
  };
  // Up from 11 (column 3) reaches 7; after Home and Right, column 1 maps to 1 above and 5 and 9
  // below; Up on the first line and Down on the last leave the cursor where it is.
  const Step steps[] = {
      {SDLK_UP, 7},      // the line end of the middle line
      {SDLK_HOME, 4},    {SDLK_RIGHT, 5}, {SDLK_UP, 1}, {SDLK_UP, 1},  // no line above
      {SDLK_DOWN, 5},    {SDLK_DOWN, 9},  {SDLK_DOWN, 9},              // no line below
      {SDLK_END, 11},    {SDLK_HOME, 8},  {SDLK_LEFT, 7}, {SDLK_HOME, 4}, {SDLK_END, 7},
  };
  for (const Step& s : steps) {
    keyDown(s.key);
    EXPECT_EQ(ctrl->getCursor(), s.cursor) << SDL_GetKeyName(s.key);
  }
}

TEST_F(TextCtrlTest, ShiftUpSelectsToTheLineAbove) {
  GuiTextCtrl* ctrl = make(GuiTextCtrl::kMultiLine, 10, 10, 300, 200);
  ctrl->setText("äöü\näöü");
  focus(ctrl);
  // After focus the cursor is at 7; Left makes it 6, column 2 of the second line.
  keyDown(SDLK_LEFT);  // 6
  // Shift+Up goes to column 2 of the first line, 2, so the selection is 2 to 6.
  keyDown(SDLK_UP, KMOD_LSHIFT);
  EXPECT_EQ(ctrl->getCursor(), 2);
  EXPECT_EQ(ctrl->getSelectedText(), "ü\näö");
}

TEST_F(TextCtrlTest, ReturnBreaksTheLineAndTheCaretStandsOnTheEmptyLastLine) {
  GuiTextCtrl* ctrl = make(GuiTextCtrl::kMultiLine, 10, 10, 300, 200);
  focus(ctrl);
  type("Zürich");
  int x1 = 0, base1 = 0;
  ctrl->caretPosition(x1, base1);
  keyDown(SDLK_RETURN);
  EXPECT_EQ(ctrl->getText(), "Zürich\n");
  EXPECT_EQ(ctrl->getCursor(), 7);
  // Seven code points but eight entries: the line after the trailing newline has an entry of its
  // own.
  ASSERT_EQ(ctrl->chars.size(), 8u) << "one entry for the empty last line";
  int x2 = 0, base2 = 0;
  ctrl->caretPosition(x2, base2);
  // The caret moves down exactly one line height and to the left margin.
  EXPECT_EQ(base2, base1 + ctrl->lineHeight);
  EXPECT_EQ(x2, ctrl->x + GuiTextCtrl::kMargin);
  keyDown(SDLK_UP);
  // Up from column 0 of the second line goes to the start of the text.
  EXPECT_EQ(ctrl->getCursor(), 0);
}

TEST_F(TextCtrlTest, PageDownMovesByAPageOfLinesAndScrolls) {
  GuiTextCtrl* ctrl = make(GuiTextCtrl::kMultiLine, 10, 10, 300, 120);
  std::string content;
  // Thirty lines of "ab\n" plus a last "ab": each line takes three code points, 31 lines in all.
  for (int i = 0; i < 30; ++i) content += "ab\n";
  ctrl->setText(content + "ab");
  focus(ctrl);
  // Forty Ups are more than the lines above the focus click's cursor, so the cursor ends on the
  // first line.
  for (int i = 0; i < 40; ++i) keyDown(SDLK_UP);
  keyDown(SDLK_HOME);
  keyDown(SDLK_END, KMOD_LCTRL);  // scrolls to the top
  ASSERT_EQ(ctrl->getCursor(), 0);
  ASSERT_EQ(ctrl->scroll.offsetY(), 0);
  // Lines per page as the control is expected to compute it, at least one.
  const int page = std::max((ctrl->h - 40) / ctrl->lineHeight, 1);
  keyDown(SDLK_PAGEDOWN);
  // A page of lines down from 0 lands at 3 code points per line, 3 * page, and scrolls by as many
  // line heights.
  EXPECT_EQ(ctrl->getCursor(), 3 * page);
  EXPECT_EQ(ctrl->scroll.offsetY(), page * ctrl->lineHeight);
  keyDown(SDLK_PAGEUP);
  EXPECT_EQ(ctrl->getCursor(), 0);
  EXPECT_EQ(ctrl->scroll.offsetY(), 0);
  for (int i = 0; i < 20; ++i) keyDown(SDLK_PAGEDOWN);
  // Twenty pages exceed the 31 lines, so the cursor stops at the end of the text.
  EXPECT_EQ(ctrl->getCursor(), ctrl->codepointCount()) << "no line that far: the end";
  EXPECT_EQ(ctrl->scroll.offsetY() % ctrl->lineHeight, 0);
  // The last scroll offset is a whole number of lines and equals the snapped maximum.
  EXPECT_EQ(ctrl->scroll.offsetY(), ctrl->snappedMaxScrollY(ctrl->contentHeight(), ctrl->viewHeight()));
}

// ---------------------------------------------------------------------------
// Mouse

TEST_F(TextCtrlTest, ClickPlacesTheCursorAndMakesTheControlActive) {
  GuiTextCtrl* ctrl = make(0);
  ctrl->setText("Grüße aus Köln");
  // Index 3 is before "ß"; the click also focuses the control and makes it the engine's active
  // editable.
  clickAt(ctrl, 3);
  EXPECT_EQ(ctrl->getCursor(), 3);
  EXPECT_TRUE(ctrl->focused);
  EXPECT_EQ(engine.activeEditable, static_cast<IEditable*>(ctrl));
  type("ü");
  EXPECT_EQ(ctrl->getText(), "Grüüße aus Köln");
  // Right of the text and below its line: the end of the text.
  click(ctrl->x + ctrl->w - 2, ctrl->y + ctrl->h - 2);
  EXPECT_EQ(ctrl->getCursor(), ctrl->codepointCount());
}

TEST_F(TextCtrlTest, DragSelectsInBothDirections) {
  GuiTextCtrl* ctrl = make(0);
  ctrl->setText("äöüßabc");
  struct Drag {
    int from, to;
  };
  // Both drags cover entries 1 to 4, once forward and once backward.
  for (const Drag d : {Drag{1, 4}, Drag{4, 1}}) {
    int x1, y1, x2, y2;
    pointOf(ctrl, d.from, x1, y1);
    pointOf(ctrl, d.to, x2, y2);
    now += 1000;
    send(stamped(press(id, x1, y1), now));
    send(drag(id, (x1 + x2) / 2, y1));
    send(drag(id, x2, y2));
    int s = 0, e = 0;
    // During the drag the selection comes back as anchor then moving end, not ordered.
    ctrl->getSelection(s, e);
    EXPECT_EQ(s, d.from);
    EXPECT_EQ(e, d.to) << "the moving end follows the pointer";
    send(stamped(release(id, x2, y2), now + 50));
    EXPECT_EQ(ctrl->getSelectedText(), "öüß");
    // After the release the cursor stands at 4 whichever way the drag went.
    EXPECT_EQ(ctrl->getCursor(), 4);
  }
  // Motion without a held button selects nothing.
  clickAt(ctrl, 0);
  int x3, y3;
  pointOf(ctrl, 5, x3, y3);
  // Plain motion with no button pressed after the click.
  send(motion(id, x3, y3));
  EXPECT_FALSE(ctrl->hasSelection());
}

TEST_F(TextCtrlTest, ReleaseOfAnotherButtonWithoutAPressHereSelectsNothing) {
  GuiTextCtrl* ctrl = make(0);
  ctrl->setText("abcdef");
  clickAt(ctrl, 2);
  int px, py;
  pointOf(ctrl, 5, px, py);
  // A right click at 5 neither selects nor moves the cursor from 2.
  click(px, py, SDL_BUTTON_RIGHT);
  EXPECT_FALSE(ctrl->hasSelection());
  EXPECT_EQ(ctrl->getCursor(), 2);
}

struct DoubleClickCase {
  const char* name;
  int index;       // where both clicks land
  Uint32 gap;      // ms between the clicks
  int dy;          // second click's vertical offset
  // Expected selected text; empty when the clicks do not pair up.
  std::string selected;
  // Expected cursor in code points after the second click.
  int cursor;
};

class TextCtrlDoubleClick : public TextCtrlTest, public ::testing::WithParamInterface<DoubleClickCase> {};

// Two press and release pairs at one point; the second press comes gap ms after the first and dy
// pixels lower.
TEST_P(TextCtrlDoubleClick, SelectsTheWordUnderThePointer) {
  const DoubleClickCase& c = GetParam();
  GuiTextCtrl* ctrl = make(0);
  ctrl->setText("Hallo Grüße, Welt");
  int px, py;
  pointOf(ctrl, c.index, px, py);
  now += 1000;
  send(stamped(press(id, px, py), now));
  send(stamped(release(id, px, py), now + 20));
  send(stamped(press(id, px, py + c.dy), now + c.gap));
  send(stamped(release(id, px, py + c.dy), now + c.gap + 20));
  EXPECT_EQ(ctrl->getSelectedText(), c.selected);
  EXPECT_EQ(ctrl->getCursor(), c.cursor);
  // Word selection must be over once the second button is released.
  EXPECT_FALSE(ctrl->wordSelecting);
}

// Index 8 lies inside "Grüße" (entries 6 to 10), and the cursor goes to the word's end, 11. A gap
// of 399 ms still pairs the clicks but 400 does not; a 3 pixel offset pairs but 4 does not. Index
// 11 is the comma, where nothing is selected and the cursor stays at 11.
const DoubleClickCase kDoubleClicks[] = {
    {"WordWithUmlauts", 8, 200, 0, "Grüße", 11},
    {"WithinSlop", 8, 399, 3, "Grüße", 11},
    {"TooSlow", 8, 400, 0, "", 8},
    {"TooFar", 8, 200, 4, "", 8},
    {"OnSeparatorSelectsNothing", 11, 200, 0, "", 11},
    {"FirstWord", 1, 100, 0, "Hallo", 5},
};

INSTANTIATE_TEST_SUITE_P(Cases, TextCtrlDoubleClick, ::testing::ValuesIn(kDoubleClicks),
                         [](const ::testing::TestParamInfo<DoubleClickCase>& info) { return info.param.name; });

TEST_F(TextCtrlTest, DragBelowAMultiLineViewScrollsAndExtendsTheSelection) {
  GuiTextCtrl* ctrl = make(GuiTextCtrl::kMultiLine, 10, 10, 300, 100);
  std::string content;
  // Twenty lines in a 100 pixel high view, enough to show the vertical bar.
  for (int i = 0; i < 20; ++i) content += "Zeile " + std::to_string(i) + "\n";
  ctrl->setText(content);
  ASSERT_TRUE(ctrl->scroll.vbar.visible);
  clickAt(ctrl, 0);
  // Scrolls back to the top so the drag starts with no offset.
  ctrl->scroll.setOffsetY(0);
  int px, py;
  pointOf(ctrl, 0, px, py);
  send(stamped(press(id, px, py), now += 1000));
  // Five drags 30 pixels below the view; each is expected to scroll on by whole lines.
  for (int i = 0; i < 5; ++i) send(drag(id, px + 20, ctrl->y + ctrl->viewHeight() + 30));
  EXPECT_GT(ctrl->scroll.offsetY(), 0);
  EXPECT_EQ(ctrl->scroll.offsetY() % ctrl->lineHeight, 0);
  int s = 0, e = 0;
  ctrl->getSelection(s, e);
  EXPECT_EQ(s, 0);
  // An end past 9 lies beyond the first line of "Zeile 0\n" (8 code points), so it has followed
  // into lines below.
  EXPECT_GT(e, 9) << "the selection follows into the scrolled lines";
  send(stamped(release(id, px + 20, ctrl->y + ctrl->viewHeight() + 30), now + 10));
  EXPECT_TRUE(ctrl->hasSelection());
}

// ---------------------------------------------------------------------------
// Scroll bars and the wheel

TEST_F(TextCtrlTest, WheelAndThumbScrollByWholeLines) {
  GuiTextCtrl* ctrl = make(GuiTextCtrl::kMultiLine, 10, 10, 200, 100);
  std::string content;
  for (int i = 0; i < 30; ++i) content += "Straßenbahnhaltestelle Nummer " + std::to_string(i) + "\n";
  ctrl->setText(content);
  ASSERT_TRUE(ctrl->scroll.vbar.visible);
  // Lines longer than 200 pixels bring up the horizontal bar as well.
  ASSERT_TRUE(ctrl->scroll.hbar.visible) << "lines wider than the view";
  ctrl->scroll.setOffsetY(0);
  // Bar geometry is refreshed after the direct offset change, so the thumb read later matches
  // offset 0.
  ctrl->updateScrollbarsLayout();
  // A wheel value of -2 scrolls two lines down; +5 is more than the offset and stops at the top.
  send(wheel(id, 50, 50, -2));
  EXPECT_EQ(ctrl->scroll.offsetY(), 2 * ctrl->lineHeight);
  send(wheel(id, 50, 50, 5));
  EXPECT_EQ(ctrl->scroll.offsetY(), 0);
  // A natural-scrolling device: SDL's sign already says where to go.
  send(wheelXY(id, 50, 50, 0, -3, true));
  // With the flipped flag set, -3 still scrolls three lines down and +2 two lines back up, leaving
  // one line.
  EXPECT_EQ(ctrl->scroll.offsetY(), 3 * ctrl->lineHeight);
  send(wheelXY(id, 50, 50, 0, 2, true));
  EXPECT_EQ(ctrl->scroll.offsetY(), ctrl->lineHeight);
  // Back at the top, so the thumb sits at the start of its track before the drag.
  send(wheel(id, 50, 50, 5));
  // Drag the vertical thumb to the bottom of the track.
  const SDL_Rect thumb = ctrl->scroll.vbar.thumb;
  // A press on the thumb starts a bar drag instead of a text click.
  send(stamped(press(id, thumb.x + 2, thumb.y + 2), now += 1000));
  EXPECT_TRUE(ctrl->barDragging);
  // Dragging 400 pixels down is far past the track and stops at the largest offset.
  send(drag(id, thumb.x + 2, thumb.y + 400));
  const int maxY = ctrl->snappedMaxScrollY(ctrl->contentHeight(), ctrl->viewHeight());
  EXPECT_EQ(ctrl->scroll.offsetY(), maxY);
  send(stamped(release(id, thumb.x + 2, thumb.y + 400), now + 10));
  EXPECT_FALSE(ctrl->scroll.vbar.dragging);
  EXPECT_FALSE(ctrl->hasSelection()) << "a press on a bar is no text click";
  // A page click on the horizontal track right of its thumb.
  const SDL_Rect htrack = ctrl->scroll.hbar.track;
  // A press near the right end of the horizontal track, past the thumb, pages the view to the
  // right.
  send(stamped(press(id, htrack.x + htrack.w - 2, htrack.y + 2), now += 1000));
  send(stamped(release(id, htrack.x + htrack.w - 2, htrack.y + 2), now + 10));
  EXPECT_GT(ctrl->scroll.offsetX(), 0);
}

TEST_F(TextCtrlTest, SingleLineKeepsTheCaretInViewWhileTyping) {
  // Forty "ä" cannot fit in 120 pixels, so typing must scroll sideways.
  GuiTextCtrl* ctrl = make(0, 10, 10, 120, 24);
  focus(ctrl);
  for (int i = 0; i < 40; ++i) type("ä");
  int cx = 0, base = 0;
  ctrl->caretPosition(cx, base);
  EXPECT_GT(ctrl->scroll.offsetX(), 0);
  // The caret's on-screen x, after subtracting the scroll, stays within the control's left and
  // right edges.
  EXPECT_LE(cx - ctrl->scroll.offsetX(), ctrl->x + ctrl->w - 1);
  EXPECT_GE(cx - ctrl->scroll.offsetX(), ctrl->x);
  EXPECT_EQ(ctrl->scroll.offsetY(), 0);
  keyDown(SDLK_HOME);
  // Home scrolls back to the left edge.
  EXPECT_EQ(ctrl->scroll.offsetX(), 0);
}

// A multi-line field scrolls far enough that the caret at the end of an
// overflowing line stays whole inside the view, as a single line does.
TEST_F(TextCtrlTest, MultiLineKeepsTheCaretInViewAtTheEndOfALongLine) {
  GuiTextCtrl* ctrl = make(GuiTextCtrl::kMultiLine, 10, 10, 120, 100);
  focus(ctrl);
  // True when the caret's left edge and its full kCaretWidth both lie between the control's left
  // edge and the right end of its view.
  const auto caretInside = [ctrl] {
    int cx = 0, base = 0;
    ctrl->caretPosition(cx, base);
    const int left = cx - ctrl->scroll.offsetX();
    return left >= ctrl->x && left + GuiTextCtrl::kCaretWidth <= ctrl->x + ctrl->viewWidth();
  };
  for (int i = 0; i < 40; ++i) type("ä");
  ASSERT_TRUE(ctrl->scroll.hbar.visible);
  EXPECT_GT(ctrl->scroll.offsetX(), 0);
  EXPECT_TRUE(caretInside()) << "typing at the end";
  keyDown(SDLK_HOME);
  EXPECT_EQ(ctrl->scroll.offsetX(), 0);
  keyDown(SDLK_END);
  EXPECT_TRUE(caretInside()) << "End";
  // The scroll bar reaches as far.
  ctrl->scroll.setOffsetX(1 << 20);
  ctrl->updateScrollbarsLayout();
  EXPECT_TRUE(caretInside()) << "scrolled to the far right";

  // A short line fits with its caret: no sideways bar, no sideways scroll.
  GuiTextCtrl* small = make(GuiTextCtrl::kMultiLine, 10, 150, 200, 60);
  small->setText("Weg");
  EXPECT_FALSE(small->scroll.hbar.visible);
  // A sideways offset on text that fits is clamped back to 0 by the layout update.
  small->scroll.setOffsetX(50);
  small->updateScrollbarsLayout();
  EXPECT_EQ(small->scroll.offsetX(), 0);
}

// ---------------------------------------------------------------------------
// Word wrap and password

TEST_F(TextCtrlTest, WordWrapBreaksAtSpacesWithinTheLimit) {
  GuiTextCtrl* ctrl = make(GuiTextCtrl::kMultiLine | GuiTextCtrl::kWordWrap, 10, 10, 150, 200);
  ctrl->setText("Über Äcker und Wiesen führt der Weg zur Mühle am Bach");
  // Right limit that no non-space glyph may cross.
  const int limit = ctrl->x + GuiTextCtrl::kMargin + ctrl->w - 22;
  int lines = 1;
  for (size_t i = 1; i < ctrl->chars.size(); ++i) {
    // A change of baseline between neighbouring entries marks a new line.
    if (ctrl->chars[i].y != ctrl->chars[i - 1].y) {
      ++lines;
      // The entry ending a line is a space, so words are never split.
      EXPECT_EQ(ctrl->chars[i - 1].codepoint, uint64(' ')) << "lines break after a space, entry " << i;
      // Each wrapped line starts at the left margin, give or take 2 pixels.
      EXPECT_NEAR(ctrl->chars[i].x, ctrl->x + GuiTextCtrl::kMargin, 2) << "entry " << i;
    }
    if (ctrl->chars[i].codepoint != ' ') {
      // Spaces may reach past the limit; other glyphs must end within it.
      EXPECT_LE(ctrl->chars[i].x + ctrl->chars[i].width, limit) << "entry " << i;
    }
  }
  EXPECT_GT(lines, 2);
  EXPECT_FALSE(ctrl->scroll.hbar.visible);
  EXPECT_EQ(ctrl->scroll.offsetX(), 0);
}

TEST_F(TextCtrlTest, PasswordMasksEveryCodePointAndCopiesNothing) {
  GuiTextCtrl* ctrl = make(GuiTextCtrl::kPassword | GuiTextCtrl::kMultiLine);
  // The password flag wins over the multi-line flag.
  EXPECT_FALSE(ctrl->multiLine);
  ctrl->setText("gehäim\x80!");
  // "gehäim", the invalid byte and "!" make eight code points, each with an entry.
  ASSERT_EQ(ctrl->chars.size(), 8u);
  const uint64 mask = ctrl->chars.front().codepoint;
  // Every entry shows one mask code point, either a bullet or an asterisk.
  EXPECT_TRUE(mask == 0x2022 || mask == '*');
  for (const CharMetrics& c : ctrl->chars) EXPECT_EQ(c.codepoint, mask);
  // A known clipboard text shows that neither copy nor cut touches it.
  SDL_SetClipboardText("vorher");
  focus(ctrl);
  keyDown(SDLK_a, KMOD_LCTRL);
  keyDown(SDLK_c, KMOD_LCTRL);
  keyDown(SDLK_x, KMOD_LCTRL);
  char* clip = SDL_GetClipboardText();
  EXPECT_STREQ(clip, "vorher");
  SDL_free(clip);
  EXPECT_EQ(ctrl->getText(), "gehäim\x80!") << "a selection cannot be cut";
}

// ---------------------------------------------------------------------------
// Clipboard

TEST_F(TextCtrlTest, CopyCutAndPasteGoThroughSdlsClipboard) {
  GuiTextCtrl* ctrl = make(0);
  ctrl->setText("Grüße aus Köln");
  focus(ctrl);
  // Cursor before "aus"; three Shift+Right select it.
  moveTo(6);
  for (int i = 0; i < 3; ++i) keyDown(SDLK_RIGHT, KMOD_LSHIFT);
  keyDown(SDLK_c, KMOD_LCTRL);
  char* clip = SDL_GetClipboardText();
  // Later steps rely on this copy, so the test stops here if the clipboard fails, naming the video
  // driver.
  ASSERT_STREQ(clip, "aus") << "SDL's clipboard must work here (" << SDL_GetCurrentVideoDriver() << ")";
  SDL_free(clip);
  keyDown(SDLK_x, KMOD_LCTRL);
  EXPECT_EQ(ctrl->getText(), "Grüße  Köln");
  // Cutting "aus" leaves the cursor at 6, between the two spaces.
  EXPECT_EQ(ctrl->getCursor(), 6);
  keyDown(SDLK_END);
  keyDown(SDLK_v, KMOD_LCTRL);
  EXPECT_EQ(ctrl->getText(), "Grüße  Kölnaus");
  // End is 11; pasting "aus" there moves the cursor to 14.
  EXPECT_EQ(ctrl->getCursor(), 14);
  // Paste over a selection replaces it.
  keyDown(SDLK_HOME, KMOD_NONE);
  // Shift+Right five times selects "Grüße", which the paste replaces, leaving the cursor at 3.
  for (int i = 0; i < 5; ++i) keyDown(SDLK_RIGHT, KMOD_LSHIFT);
  keyDown(SDLK_v, KMOD_LCTRL);
  EXPECT_EQ(ctrl->getText(), "aus  Kölnaus");
  EXPECT_EQ(ctrl->getCursor(), 3);
}

struct PasteCase {
  const char* name;
  unsigned flags;
  std::string clipboard;
  std::string expected;
  int cursor;
};

class TextCtrlPaste : public TextCtrlTest, public ::testing::WithParamInterface<PasteCase> {};

TEST_P(TextCtrlPaste, InsertsAtTheCursor) {
  const PasteCase& c = GetParam();
  GuiTextCtrl* ctrl = make(c.flags, 10, 10, 300, 150);
  // The cursor is put between "<" and ">", at 1.
  ctrl->setText("<>");
  focus(ctrl);
  moveTo(1);
  // SDL_SetClipboardText returns 0 on success; the SDL error is shown otherwise.
  ASSERT_EQ(SDL_SetClipboardText(c.clipboard.c_str()), 0) << SDL_GetError();
  keyDown(SDLK_v, KMOD_LCTRL);
  EXPECT_EQ(ctrl->getText(), c.expected);
  EXPECT_EQ(ctrl->getCursor(), c.cursor);
  // One entry per code point, plus the extra entry for an empty last line when the text ends in a
  // newline.
  EXPECT_EQ(ctrl->chars.size(), size_t(ctrl->codepointCount()) + (ctrl->getText().back() == '\n'));
}

// In a single line every "\n" and every "\r" becomes a space, so "a\nb\r\nc" gives "a b  c" and
// the cursor 1 + 6 = 7. The six invalid bytes are kept and counted one code point each, giving
// cursor 7. "ä" plus two stray bytes counts as three, cursor 4. An empty clipboard leaves text and
// cursor alone.
const PasteCase kPastes[] = {
    {"LineBreaksBecomeSpacesInASingleLine", 0, "a\nb\r\nc", "<a b  c>", 7},
    {"LineBreaksStayInMultiLine", GuiTextCtrl::kMultiLine, "a\nb", "<a\nb>", 4},
    {"InvalidUtf8KeptByteForByte", 0, "\xC3(\xFF\xED\xA0\x80", "<\xC3(\xFF\xED\xA0\x80>", 7},
    {"TruncatedSequenceAtTheEnd", 0, "ä\xF0\x9F", "<ä\xF0\x9F>", 4},
    {"EmptyClipboardChangesNothing", 0, "", "<>", 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, TextCtrlPaste, ::testing::ValuesIn(kPastes),
                         [](const ::testing::TestParamInfo<PasteCase>& info) { return info.param.name; });

TEST_F(TextCtrlTest, PastingAMegabyteStaysFast) {
  GuiTextCtrl* ctrl = make(GuiTextCtrl::kMultiLine, 10, 10, 300, 200);
  std::string big;
  const std::string line = "Grüße aus Köln, Straße Nr. \xC3\x28 – ";
  // Builds at least 1 MiB from a line holding an invalid byte pair; a newline is added whenever
  // the size is divisible by 7.
  while (big.size() < (1u << 20)) {
    big += line;
    if (big.size() % 7 == 0) big += '\n';
  }
  ASSERT_EQ(SDL_SetClipboardText(big.c_str()), 0) << SDL_GetError();
  focus(ctrl);
  const auto start = std::chrono::steady_clock::now();
  keyDown(SDLK_v, KMOD_LCTRL);
  type("!");
  // Typing "!" and deleting it again leaves the pasted text unchanged for the checks below.
  keyDown(SDLK_BACKSPACE);
  keyDown(SDLK_UP);
  keyDown(SDLK_HOME, KMOD_LSHIFT);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(ctrl->getText(), big);
  EXPECT_EQ(ctrl->codepointCount(), int(countCodepoints(big.data(), big.size())));
  // Linear work takes well under a second even with sanitizers; work per
  // character that grows with the text would take minutes.
  EXPECT_LT(seconds, 15.0);
  SDL_Renderer* renderer = app->renderer;
  // Drawing the large text once more, with no checks on its pixels.
  ctrl->render(renderer);
}

// ---------------------------------------------------------------------------
// Change callbacks, value text

TEST_F(TextCtrlTest, OnChangeRunsOnlyWhenTheTextChanged) {
  GuiTextCtrl* ctrl = make(0);
  int calls = 0;
  // Counts change callbacks.
  ctrl->onChange = [&] { ++calls; };
  ctrl->setText("abc");
  EXPECT_EQ(calls, 1);
  ctrl->setText("abc");
  EXPECT_EQ(calls, 1) << "same text";
  // Appending nothing is no change.
  ctrl->appendText("");
  EXPECT_EQ(calls, 1);
  ctrl->appendText("d");
  EXPECT_EQ(calls, 2);
  focus(ctrl);
  // Moving the cursor is no change.
  keyDown(SDLK_LEFT);
  EXPECT_EQ(calls, 2);
  type("ö");
  EXPECT_EQ(calls, 3);
  keyDown(SDLK_LEFT, KMOD_LSHIFT);
  type("ö");
  // Selecting the "ö" just typed and typing "ö" again gives the same text, so no callback.
  EXPECT_EQ(calls, 3) << "replacing a selection by the same text";
  keyDown(SDLK_BACKSPACE);
  EXPECT_EQ(calls, 4);
  EXPECT_TRUE(ctrl->setValueText("neu"));
  EXPECT_EQ(calls, 5);
}

TEST_F(TextCtrlTest, ValueTextClassNameAndSetTextClampsTheCursor) {
  GuiTextCtrl* ctrl = make(GuiTextCtrl::kMultiLine);
  EXPECT_STREQ(ctrl->className(), "GuiTextCtrl");
  EXPECT_TRUE(ctrl->wantsMouseWheel());
  // A single-line control does not take the mouse wheel.
  EXPECT_FALSE(make(0, 10, 60)->wantsMouseWheel());
  ctrl->setText("Ärger");
  focus(ctrl);
  EXPECT_EQ(ctrl->getCursor(), 5);
  EXPECT_TRUE(ctrl->setValueText("Öl"));
  // Setting a two code point text pulls the cursor back from 5 to 2.
  EXPECT_EQ(ctrl->getCursor(), 2);
  std::string value;
  EXPECT_TRUE(ctrl->getValueText(value));
  EXPECT_EQ(value, "Öl");
  ctrl->appendText("\xFF");
  // The cursor was at the end and follows the appended byte, counted as one code point, to 3.
  EXPECT_EQ(ctrl->getCursor(), 3);
  // The debug text reports the cursor index.
  EXPECT_NE(ctrl->debugString().find("CursorIndex 3"), std::string::npos);
}

TEST_F(TextCtrlTest, LosingFocusDropsTheSelection) {
  GuiTextCtrl* a = make(0);
  GuiTextCtrl* b = make(0, 10, 60);
  a->setText("eins");
  focus(a);
  keyDown(SDLK_a, KMOD_LCTRL);
  EXPECT_TRUE(a->hasSelection());
  focus(b);
  // Focusing b drops a's selection and makes b the active editable.
  EXPECT_FALSE(a->hasSelection());
  EXPECT_EQ(engine.activeEditable, static_cast<IEditable*>(b));
}

// ---------------------------------------------------------------------------
// Caret blinking and painting

TEST_F(TextCtrlTest, CaretTurnsOnAfterFiftyMillisecondsAndBlinks) {
  GuiTextCtrl* ctrl = make(0);
  ctrl->setText("ab");
  focus(ctrl);
  // Times are relative to t; the 50 ms delay before the caret shows is counted from the first
  // update here.
  const Uint32 t = now + 100;
  ctrl->update(t);
  EXPECT_FALSE(ctrl->caretActive);
  ctrl->update(t + 49);
  EXPECT_FALSE(ctrl->caretActive);
  // From t + 50 the caret is on for 500 ms, off at t + 550, and turns every 500 ms after that.
  ctrl->update(t + 50);
  ASSERT_TRUE(ctrl->caretActive);
  EXPECT_TRUE(ctrl->caretOn);
  ctrl->update(t + 549);
  EXPECT_TRUE(ctrl->caretOn);
  ctrl->update(t + 550);
  EXPECT_FALSE(ctrl->caretOn);
  ctrl->update(t + 1050);
  EXPECT_TRUE(ctrl->caretOn);
  ctrl->update(t + 1550);
  EXPECT_FALSE(ctrl->caretOn);
  // A key restarts the steady phase.
  send(stamped(key(id, SDLK_LEFT), t + 1600));
  EXPECT_TRUE(ctrl->caretOn);
  ctrl->update(t + 2599);
  EXPECT_TRUE(ctrl->caretOn);
  ctrl->update(t + 2600);
  EXPECT_FALSE(ctrl->caretOn);
  // Without keyboard focus the caret goes after 50 ms.
  engine.keyboardFocus = false;
  ctrl->update(t + 2700);
  EXPECT_TRUE(ctrl->caretActive);
  ctrl->update(t + 2750);
  // Without keyboard focus the caret is still active at t + 2700 and gone 50 ms later.
  EXPECT_FALSE(ctrl->caretActive);
}

TEST_F(TextCtrlTest, PaintsGlyphsSelectionAndCaret) {
  GuiTextCtrl* ctrl = make(0, 20, 20, 200, 24);
  ctrl->setText("Ägypten");
  focus(ctrl);
  // Two updates 100 ms apart pass the 50 ms delay and turn the caret on.
  ctrl->update(now + 100);
  ctrl->update(now + 200);
  ASSERT_TRUE(ctrl->caretActive);
  keyDown(SDLK_HOME);
  SDL_Renderer* renderer = app->renderer;
  ASSERT_NE(renderer, nullptr);
  // Clears the renderer to dark grey, draws only the control and reads the pixels back.
  auto paint = [&] {
    SDL_SetRenderDrawColor(renderer, 30, 30, 30, 255);
    SDL_RenderClear(renderer);
    ctrl->render(renderer);
    return PixelProbe(renderer);
  };
  int cx = 0, base = 0;
  ctrl->caretPosition(cx, base);
  // A row about halfway down the caret's line, where its vertical bar is drawn.
  const int caretY = base - ctrl->ascender - 3 + ctrl->lineHeight / 2;
  {
    PixelProbe probe = paint();
    ASSERT_TRUE(probe.ok());
    EXPECT_TRUE(near(probe.at(cx, caretY), Rgba{0, 0, 0}));
    EXPECT_TRUE(near(probe.at(ctrl->x + ctrl->w - 3, ctrl->y + 3), Rgba{255, 255, 255}));
    // The glyphs: some dark pixel inside the first glyph's box.
    int dark = 0;
    const CharMetrics& a = ctrl->chars[0];
    for (int yy = a.y - ctrl->ascender; yy < a.y; ++yy) {
      // Starts two columns into the glyph so the caret at its left edge is not counted.
      for (int xx = a.x + 2; xx < a.x + a.width; ++xx) dark += probe.at(xx, yy).r < 100;
    }
    EXPECT_GT(dark, 5);
  }
  keyDown(SDLK_END, KMOD_LSHIFT);
  {
    PixelProbe probe = paint();
    // Selected: blue box, caret hidden.
    const CharMetrics& p = ctrl->chars[3];
    // With all text selected, a point just above the line's top at entry 3 shows the blue
    // selection box.
    EXPECT_TRUE(near(probe.at(p.x, base - ctrl->ascender - 2), Rgba{0, 0, 255}));
    // While text is selected the caret is not drawn.
    EXPECT_FALSE(near(probe.at(cx, caretY), Rgba{0, 0, 0}));
  }
}

}  // namespace
