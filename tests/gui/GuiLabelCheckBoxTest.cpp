// GuiLabel (path ellipsis, its cache, drawing) and GuiCheckBox (toggling,
// listeners, value text, the box with its cross and the text beside it).
#include <gtest/gtest.h>

#include "ControlWindow.h"
#include "GuiCheckBox.h"
#include "GuiEngine.h"
#include "GuiLabel.h"

using namespace guitest;

namespace {

// The marker is a multi-byte UTF-8 sequence, so the tests strip it with kEllipsis.size() and never
// assume one byte per character.
const std::string kEllipsis = "\xE2\x80\xA6";

// Measures with the same default font the labels use, so results compare directly with label
// widths in pixels. A failed measurement records a test failure and returns the width as left,
// possibly 0.
int textWidth(const std::string& s) {
  int tw = 0, th = 0;
  EXPECT_EQ(TTF_SizeUTF8(GuiDefaultFont, s.c_str(), &tw, &th), 0);
  return tw;
}

// Checks only the byte structure of UTF-8. The lead byte gives the length (0xxxxxxx one, 110xxxxx
// two, 1110xxxx three, 11110xxx four), and every byte after it must be 10xxxxxx. Example: the
// single byte 0xC3 fails because i + 2 exceeds the size 1. Overlong forms are not rejected.
bool validUtf8(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // Any other lead byte, including a stray continuation byte 10xxxxxx, gives len 0 and so fails
    // at the next check.
    const size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    for (size_t k = 1; k < len; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += len;
  }
  return true;
}

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

class LabelTest : public ControlWindowTest {
 protected:
  // Every label sits at 20,20 with height 24 and a transparent colour; only text, flags, width and
  // font vary. The multi-byte test undoes add() by popping root's last child.
  GuiLabel* label(const std::string& text, int flags, int w = 150, TTF_Font* font = GuiDefaultFont) {
    return add(new GuiLabel(nullptr, 5, 20, 20, w, 24, SDL_Color{0, 0, 0, 0}, text, font, flags));
  }
};

// ---- path ellipsis ----------------------------------------------------------

TEST_F(LabelTest, LongPathKeepsTheFileNameBehindTheNearestSeparator) {
  const std::string path = "/home/walker/tracks/2024/summer/alps/long-ride.gpx";
  GuiLabel* l = label(path, GuiLabel::kPathEllipsis, 150);
  // Guard: if the whole path ever fitted in 150 pixels, the remaining checks would test nothing.
  ASSERT_GT(textWidth(path), 150) << "the path must not fit for this test";
  const std::string shown = l->displayText();
  // rfind starting at 0 can only match at index 0, so this is a starts-with test: the marker must
  // be followed directly by a separator.
  EXPECT_EQ(shown.rfind(kEllipsis + "/", 0), 0u) << shown;
  EXPECT_TRUE(endsWith(shown, "/long-ride.gpx")) << shown;
  EXPECT_LE(textWidth(shown), 150) << shown;
  // Nearest separator: the tail from the separator before it does not fit.
  const std::string tail = shown.substr(kEllipsis.size());
  // tail is the kept suffix, so at is its start in path, i.e. the separator chosen for the cut.
  const size_t at = path.size() - tail.size();
  // Searching from at - 1 finds the separator strictly before the chosen one. Example: if the kept
  // tail is "/long-ride.gpx", previous is the '/' before "alps", and the longer tail from there
  // must overflow 150 pixels.
  const size_t previous = path.find_last_of('/', at - 1);
  ASSERT_NE(previous, std::string::npos);
  EXPECT_GT(textWidth(kEllipsis + path.substr(previous)), 150) << "a longer tail would have fit";
}

TEST_F(LabelTest, BackslashesSeparateToo) {
  // Each escaped "\\" is one backslash. The cut must land on a backslash, and the kept tail must
  // keep it.
  const std::string path = "C:\\Users\\walker\\Documents\\tracks\\alps\\ride.gpx";
  GuiLabel* l = label(path, GuiLabel::kPathEllipsis, 120);
  const std::string shown = l->displayText();
  EXPECT_EQ(shown.rfind(kEllipsis + "\\", 0), 0u) << shown;
  EXPECT_TRUE(endsWith(shown, "\\ride.gpx")) << shown;
}

struct EllipsisCase {
  const char* name;
  std::string text;
  int flags;
  int width;
  std::string expected;  // "=" for the text itself
};

class EllipsisTableTest : public LabelTest, public ::testing::WithParamInterface<EllipsisCase> {};

// Each table row builds a fresh label. An expected value of "=" compares against the input text
// itself.
TEST_P(EllipsisTableTest, DisplayText) {
  const EllipsisCase& c = GetParam();
  GuiLabel* l = label(c.text, c.flags, c.width);
  EXPECT_EQ(l->displayText(), c.expected == "=" ? c.text : c.expected);
}

// The final lambda turns each row's name into its test name. At width 3 not even the shortest
// separator tail fits, so only the marker remains. Without kPathEllipsis, even 40 pixels leaves
// the text whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, EllipsisTableTest,
    ::testing::Values(
        EllipsisCase{"FittingTextIsKept", "/tmp/a.gpx", GuiLabel::kPathEllipsis, 300, "="},
        EllipsisCase{"NothingFitsGivesTheEllipsisAlone", "/home/walker/ride.gpx",
                     GuiLabel::kPathEllipsis, 3, kEllipsis},
        EllipsisCase{"WithoutTheFlagTheTextIsKept", "/home/walker/tracks/alps/long-ride.gpx",
                     GuiLabel::kLeftAligned, 40, "="},
        EllipsisCase{"EmptyText", "", GuiLabel::kPathEllipsis, 10, "="}),
    [](const ::testing::TestParamInfo<EllipsisCase>& info) { return std::string(info.param.name); });

// The only separator is the last character, so cutting there would keep just "/". The label must
// instead cut between characters and keep the longest tail that fits in 60 pixels.
TEST_F(LabelTest, TrailingSeparatorLeavesTheCutAtTheShortestTail) {
  const std::string text = "abcdefghijklmnopqrstuvwxyz/";
  GuiLabel* l = label(text, GuiLabel::kPathEllipsis, 60);
  const std::string shown = l->displayText();
  ASSERT_EQ(shown.rfind(kEllipsis, 0), 0u);
  const std::string tail = shown.substr(kEllipsis.size());
  EXPECT_TRUE(endsWith(text, tail)) << shown;
  EXPECT_NE(tail, "/") << "the last character is no place to cut";
  EXPECT_LE(textWidth(shown), 60);
  // text.size() - tail.size() - 1 indexes the character just before the kept tail. The text is all
  // ASCII, so one byte is one character.
  EXPECT_GT(textWidth(kEllipsis + text.substr(text.size() - tail.size() - 1)), 60)
      << "the tail is the shortest cut that fits: one more character would not";
}

// Widths step by 7 from 8 to 414, so cuts land at many byte offsets inside the two- and three-byte
// characters. Every result must still be valid UTF-8.
TEST_F(LabelTest, MultiByteTextIsNeverCutInsideACharacter) {
  const std::string text = "Größenänderung→Übersicht—Wanderweg über die Höhe ÄÖÜ€€€ßß.gpx";
  for (int width = 8; width <= 420; width += 7) {
    GuiLabel* l = label(text, GuiLabel::kPathEllipsis, width);
    const std::string shown = l->displayText();
    EXPECT_TRUE(validUtf8(shown)) << "width " << width << ": " << shown;
    // The full text and the lone marker are the two results with no suffix to check. Anything else
    // must be the marker plus a suffix of text that fits the width.
    if (shown != text && shown != kEllipsis) {
      ASSERT_EQ(shown.rfind(kEllipsis, 0), 0u) << shown;
      EXPECT_TRUE(endsWith(text, shown.substr(kEllipsis.size()))) << shown;
      EXPECT_LE(textWidth(shown), width) << shown;
    }
    // Removes the label before freeing it, so each iteration leaves exactly one label in the
    // window. This relies on add() having appended l as root's last child.
    root->children.pop_back();
    delete l;
  }
}

// The cache fields are read directly: cachedWidth and cachedSource hold the inputs of the last
// shortening, and displayCache holds its result.
TEST_F(LabelTest, ShortenedTextIsCachedPerWidthAndText) {
  GuiLabel* l = label("/home/walker/tracks/alps/long-ride.gpx", GuiLabel::kPathEllipsis, 120);
  const std::string first = l->displayText();
  EXPECT_EQ(l->cachedWidth, 120);
  EXPECT_EQ(l->cachedSource, l->text);
  EXPECT_EQ(l->displayCache, first);
  // A sentinel planted in the cache shows that a second call with the same inputs returns the
  // cache unmeasured. Changing w, and then the text, each alter one cache key and must replace the
  // sentinel.
  l->displayCache = "stale";
  EXPECT_EQ(l->displayText(), "stale") << "same width and text: the cached result";
  l->w = 200;
  EXPECT_NE(l->displayText(), "stale") << "a new width recomputes";
  l->displayCache = "stale";
  ASSERT_TRUE(l->setValueText("/a/b.gpx"));
  EXPECT_EQ(l->displayText(), "/a/b.gpx") << "a new text recomputes";
}

// With a null font nothing can be measured, so even at 20 pixels the full text is returned.
TEST_F(LabelTest, WithoutAFontTheTextIsShownAsItIs) {
  GuiLabel* l = label("/home/walker/tracks/alps/long-ride.gpx", GuiLabel::kPathEllipsis, 20, nullptr);
  EXPECT_EQ(l->displayText(), l->text);
}

// The value text round-trips the full source even while the display is shortened, and setValueText
// replaces that source.
TEST_F(LabelTest, ValueTextIsTheFullTextAndEventsAreIgnored) {
  GuiLabel* l = label("/home/walker/tracks/alps/long-ride.gpx", GuiLabel::kPathEllipsis, 60);
  std::string v;
  ASSERT_TRUE(l->getValueText(v));
  EXPECT_EQ(v, l->text) << "not the shortened text";
  EXPECT_TRUE(l->setValueText("Distance: 12.5 km"));
  ASSERT_TRUE(l->getValueText(v));
  EXPECT_EQ(v, "Distance: 12.5 km");
  click(l->x + 5, l->y + 5);
  EXPECT_EQ(engine.events.size(), 0u) << "a label raises nothing";
  // Labels refuse the render cache, unlike check boxes and buttons (see ControlClassNames below).
  EXPECT_FALSE(l->wantsRenderCache());
}

TEST_F(LabelTest, KeptPrefixStaysWholeAndOnlyTheRestIsShortened) {
  const std::string message = "Directory not found: ";
  const std::string text = message + "/home/walker/tracks/2024/summer/alps";
  GuiLabel* l = label(text, GuiLabel::kPathEllipsis, 260);
  // ellipsisStart is a byte offset: the bytes before it are always shown, and only the rest is
  // shortened at a separator. The result is message, then the marker, then a path tail.
  l->ellipsisStart = message.size();
  const std::string shown = l->displayText();
  ASSERT_EQ(shown.rfind(message + kEllipsis + "/", 0), 0u) << shown;
  EXPECT_TRUE(endsWith(text, shown.substr(message.size() + kEllipsis.size()))) << shown;
  EXPECT_LE(textWidth(shown), 260);
  // The 200-pixel lower bound checks that the tail was not cut shorter than the width needs.
  EXPECT_GT(textWidth(shown), 200) << "as much of the path as fits: " << shown;

  // With the offset at the full length there is nothing left to shorten. Because only
  // ellipsisStart changed here, it must be part of what invalidates the cache.
  l->ellipsisStart = text.size();
  EXPECT_EQ(l->displayText(), text) << "a change of the kept part recomputes; all kept: nothing cut";
  l->ellipsisStart = 0;
  EXPECT_EQ(l->displayText().rfind(kEllipsis + "/", 0), 0u) << "the default shortens from the start";
  l->ellipsisStart = message.size();
  // At 2000 pixels the whole text fits, so no marker appears even with a kept prefix.
  l->w = 2000;
  EXPECT_EQ(l->displayText(), text) << "a fitting text is never cut";
}

// ---- label drawing ----------------------------------------------------------

TEST_F(LabelTest, LeftAlignedTextStartsAtTheLeftEdgeAndCentredTextIsCentred) {
  // The two labels differ only in y and flags. kLeftAligned is set for the first, while 0 for the
  // second centres the text horizontally.
  GuiLabel* left = add(new GuiLabel(nullptr, 1, 20, 20, 200, 24, SDL_Color{}, "Height", GuiDefaultFont,
                                    GuiLabel::kLeftAligned));
  GuiLabel* centred = add(
      new GuiLabel(nullptr, 2, 20, 60, 200, 24, SDL_Color{}, "Height", GuiDefaultFont, 0));
  PixelProbe p = frame();
  const SDL_Rect a = darkBox(p, left->rect());
  const SDL_Rect b = darkBox(p, centred->rect());
  ASSERT_GT(a.w, 0);
  ASSERT_GT(b.w, 0);
  // The 2-pixel slack allows for the first glyph's left bearing. The centred box's middle must lie
  // within 2 pixels of the label's middle.
  EXPECT_LE(a.x - left->x, 2) << "left edge plus the glyph's bearing";
  EXPECT_NEAR(b.x + b.w / 2, centred->x + centred->w / 2, 2);
  EXPECT_NEAR(a.y + a.h / 2, left->y + left->h / 2, 3) << "vertically centred";
  // Near the label's right end the window's light grey 200,200,200 remains, so the label's own
  // colour fills nothing.
  EXPECT_TRUE(near(p.at(left->x + 190, left->y + 2), Rgba{200, 200, 200}))
      << "the background is not drawn";
}

TEST_F(LabelTest, ShortenedLabelDrawsTheShortenedText) {
  GuiLabel* l = label("/home/walker/tracks/2024/summer/alps/long-ride.gpx",
                      GuiLabel::kPathEllipsis | GuiLabel::kLeftAligned, 150);
  // Searches the whole 320-pixel row rather than only the label, so any text drawn past the
  // label's right edge would still be found.
  const SDL_Rect box = darkBox(frame(), SDL_Rect{0, l->y, 320, l->h});
  ASSERT_GT(box.w, 0);
  EXPECT_LE(box.x + box.w, l->x + l->w) << "the drawn text stays inside the label";
  // The drawn width matches the measured width of displayText() within 3 pixels, which shows that
  // drawing uses the shortened string.
  EXPECT_NEAR(box.w, textWidth(l->displayText()), 3);
}

TEST_F(LabelTest, TextColourIsUsedForTheLetters) {
  GuiLabel* l = label("Warning", GuiLabel::kLeftAligned, 150);
  // Opaque red. Letter pixels must come out near it, and no pixel may be dark, so the letters are
  // not drawn in black.
  l->textColor = SDL_Color{200, 0, 0, 255};
  PixelProbe p = frame();
  int red = 0, dark = 0;
  for (int y = l->y; y < l->y + l->h; ++y) {
    for (int x = l->x; x < l->x + l->w; ++x) {
      const Rgba c = p.at(x, y);
      red += c.r > 190 && c.g < 30 && c.b < 30;
      dark += c.r < 80 && c.g < 80 && c.b < 80;
    }
  }
  EXPECT_GT(red, 10);
  EXPECT_EQ(dark, 0) << "no black letters";
}

// ---- check box --------------------------------------------------------------

class CheckBoxTest : public ControlWindowTest {
 protected:
  GuiCheckBox* box(int flags = 0, const std::string& text = "Curtain") {
    // Every check box sits at 30,40 and is 140 by 20 pixels with id 4; only flags and text vary.
    return add(new GuiCheckBox(nullptr, 4, 30, 40, 140, 20, SDL_Color{}, text, GuiDefaultFont, flags));
  }
};

// Left, right and middle presses each toggle, giving on, off, on. Each press prints one "BUTTON
// DOWN" line; stdout is captured to check that exactly three reached the box. Only the listeners
// hear about it: no GUI_CMD_BUTTON command is raised.
TEST_F(CheckBoxTest, AlwaysTogglesAndReportsToListenersOnly) {
  GuiCheckBox* c = box(0);
  EXPECT_TRUE(c->isToggle());
  std::vector<bool> heard;
  c->toggleListeners.push_back([&](GuiButton*, bool state) { heard.push_back(state); });
  ::testing::internal::CaptureStdout();
  click(c->x + 5, c->y + 5);
  click(c->x + 100, c->y + 5, SDL_BUTTON_RIGHT);
  send(press(app->id, c->x + 5, c->y + 5, SDL_BUTTON_MIDDLE));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "BUTTON DOWN\nBUTTON DOWN\nBUTTON DOWN\n");
  EXPECT_EQ(heard, (std::vector<bool>{true, false, true}));
  EXPECT_TRUE(c->pressed);
  EXPECT_EQ(commands(GUI_CMD_BUTTON), 0) << "a check box raises no command";
}

TEST_F(CheckBoxTest, ToggleBitIsAddedToAnyFlags) {
  // kToggle is ORed into the flags given. Advancing update time by 5 seconds while the press is
  // held checks that auto-repeat raises no command either.
  GuiCheckBox* c = box(GuiButton::kAutoRepeat);
  EXPECT_EQ(c->flags, GuiButton::kToggle | GuiButton::kAutoRepeat);
  send(press(app->id, c->x + 5, c->y + 5));
  root->update(SDL_GetTicks() + 5000);
  EXPECT_EQ(commands(GUI_CMD_BUTTON), 0);
}

struct ValueCase {
  const char* name;
  bool startOn;
  const char* input;
  bool accepted;
  const char* after;
  int listenerCalls;
};

class CheckBoxValueTest : public CheckBoxTest, public ::testing::WithParamInterface<ValueCase> {};

// Each row starts from startOn and clears dirty, then sets the text. Listener calls must equal
// real state changes, and each call must already see c->pressed holding the new state.
TEST_P(CheckBoxValueTest, SetValueText) {
  const ValueCase& v = GetParam();
  GuiCheckBox* c = box();
  c->pressed = v.startOn;
  int calls = 0;
  c->toggleListeners.push_back([&](GuiButton*, bool state) {
    ++calls;
    EXPECT_EQ(state, c->pressed);
  });
  c->dirty = false;
  EXPECT_EQ(c->setValueText(v.input), v.accepted);
  std::string out;
  ASSERT_TRUE(c->getValueText(out));
  EXPECT_EQ(out, v.after);
  EXPECT_EQ(calls, v.listenerCalls);
  EXPECT_EQ(c->dirty, v.listenerCalls > 0) << "only a change redraws";
}

// "true", "1" and "false" are accepted and read back as "1" or "0". Setting the current state
// succeeds without calling listeners. Capitalised, other words, empty or padded text is refused,
// and the state is kept.
INSTANTIATE_TEST_SUITE_P(
    Texts, CheckBoxValueTest,
    ::testing::Values(ValueCase{"TrueSwitchesOn", false, "true", true, "1", 1},
                      ValueCase{"OneSwitchesOn", false, "1", true, "1", 1},
                      ValueCase{"FalseSwitchesOff", true, "false", true, "0", 1},
                      ValueCase{"UnchangedSucceedsQuietly", true, "1", true, "1", 0},
                      ValueCase{"CapitalTrueIsRefused", false, "True", false, "0", 0},
                      ValueCase{"YesIsRefused", true, "yes", false, "1", 0},
                      ValueCase{"EmptyIsRefused", false, "", false, "0", 0},
                      ValueCase{"BlankAfterIsRefused", false, "1 ", false, "0", 0}),
    [](const ::testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

// Off state: black at the box corners, a second outline column at x+1, white inside, and window
// grey from x+16, so the box is 16 pixels wide. The text starts 25 to 27 pixels from the box's
// left edge and within 4 pixels of its top.
TEST_F(CheckBoxTest, BoxWithCrossAndTextBeside) {
  GuiCheckBox* c = box(0, "Map");
  const int x = c->x, y = c->y;
  PixelProbe off = frame();
  EXPECT_TRUE(near(off.at(x, y), Rgba{0, 0, 0}));
  EXPECT_TRUE(near(off.at(x + 15, y + 15), Rgba{0, 0, 0}));
  EXPECT_TRUE(near(off.at(x + 1, y + 8), Rgba{0, 0, 0})) << "double outline";
  EXPECT_TRUE(near(off.at(x + 7, y + 7), Rgba{255, 255, 255})) << off.at(x + 7, y + 7);
  EXPECT_TRUE(near(off.at(x + 16, y + 8), Rgba{200, 200, 200})) << "the box is 16 pixels wide";
  const SDL_Rect text = darkBox(off, SDL_Rect{x + 16, y, c->w - 16, c->h});
  ASSERT_GT(text.w, 0) << "the text is drawn";
  EXPECT_GE(text.x, x + 25);
  EXPECT_LE(text.x, x + 27) << "the text starts 25 pixels right of the box";
  EXPECT_LE(text.y - y, 4) << "the text starts at the box's top";

  // After a click, the cross's centre and points on both diagonals are black, while 7,3, between
  // the upper arms, stays white.
  click(x + 5, y + 5);
  PixelProbe on = frame();
  for (const auto& pt : {std::pair<int, int>{7, 7}, {4, 4}, {12, 12}, {4, 11}, {12, 3}}) {
    EXPECT_TRUE(near(on.at(x + pt.first, y + pt.second), Rgba{0, 0, 0}))
        << "cross at +" << pt.first << ",+" << pt.second << ": " << on.at(x + pt.first, y + pt.second);
  }
  EXPECT_TRUE(near(on.at(x + 7, y + 3), Rgba{255, 255, 255})) << "between the arms";
}

TEST(ControlClassNames, AsUsedInTraces) {
  // These are built on the stack with no parent, font or text, so only their class names and
  // render-cache choices are read.
  GuiLabel label(nullptr, 1, 0, 0, 10, 10, SDL_Color{}, "", nullptr, 0);
  GuiCheckBox check(nullptr, 1, 0, 0, 10, 10, SDL_Color{}, "", nullptr, 0);
  GuiButton button(nullptr, 1, 0, 0, 10, 10, SDL_Color{}, "", nullptr, 0);
  EXPECT_STREQ(label.className(), "GuiLabel");
  EXPECT_STREQ(check.className(), "GuiCheckBox");
  EXPECT_STREQ(button.className(), "GuiButton");
  EXPECT_TRUE(check.wantsRenderCache());
  EXPECT_TRUE(button.wantsRenderCache());
}

}  // namespace
