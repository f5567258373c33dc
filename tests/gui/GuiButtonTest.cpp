// GuiButton and GuiButtonGroup: clicks through the window's routing, toggles
// and their listeners, auto-repeat timing driven by update ticks, value
// texts, and the drawn frame and text.
#include <gtest/gtest.h>

#include "ControlWindow.h"
#include "GuiButton.h"
#include "GuiEngine.h"

using namespace guitest;

namespace {

// The bevelled-look tests expect the inside left unfilled with this colour, so the colour given to
// the constructor does not by itself fill the button.
constexpr SDL_Color kGrey{180, 180, 180, 255};

class ButtonTest : public ControlWindowTest {
 protected:
  // Builds a 100 x 40 button at (40, 30) with the default font and returns the pointer that add
  // hands back; the release cases below assume this size.
  GuiButton* button(int id, int flags, const std::string& text = "OK", int x = 40, int y = 30,
                    int w = 100, int h = 40) {
    return add(new GuiButton(nullptr, id, x, y, w, h, kGrey, text, GuiDefaultFont, flags));
  }
};

// ---- push button clicks ----------------------------------------------------

struct ReleaseCase {
  const char* name;
  int dx, dy;  // release position relative to the button's corner (100 x 40)
  // Expected GUI_CMD_BUTTON commands for this release: 1 strictly inside, 0 on the border or
  // outside.
  int clicks;
};

class PushReleaseTest : public ButtonTest, public ::testing::WithParamInterface<ReleaseCase> {};

// The press is always at the centre; only the release position varies. The table shows that a
// click needs 0 < dx < 100 and 0 < dy < 40, so the border pixels at offset 0 are not inside.
TEST_P(PushReleaseTest, ClickCountsOnlyForReleasesStrictlyInside) {
  const ReleaseCase& c = GetParam();
  GuiButton* b = button(7, 0);
  send(press(app->id, b->x + 50, b->y + 20));
  EXPECT_TRUE(b->pressed);
  send(release(app->id, b->x + c.dx, b->y + c.dy));
  EXPECT_FALSE(b->pressed) << "every release ends the press";
  // ASSERT rather than EXPECT, so front() below is never read from an empty list.
  ASSERT_EQ(commands(GUI_CMD_BUTTON), c.clicks) << "release at +" << c.dx << ",+" << c.dy;
  if (c.clicks) {
    const GuiCommandPayload cmd = commandsOf(GUI_CMD_BUTTON).front();
    EXPECT_EQ(cmd.source_id, 7);
    EXPECT_EQ(cmd.param, 0);
    EXPECT_EQ(cmd.source, b);
  }
}

// The lambda turns each case's name into the test name suffix, for example
// Positions/PushReleaseTest.LeftBorder/...
INSTANTIATE_TEST_SUITE_P(
    Positions, PushReleaseTest,
    ::testing::Values(ReleaseCase{"Centre", 50, 20, 1}, ReleaseCase{"JustInsideCorner", 1, 1, 1},
                      ReleaseCase{"LastInnerPixel", 99, 39, 1},
                      ReleaseCase{"LeftBorder", 0, 20, 0}, ReleaseCase{"TopBorder", 50, 0, 0},
                      ReleaseCase{"RightOutside", 100, 20, 0},
                      ReleaseCase{"BelowOutside", 50, 40, 0},
                      ReleaseCase{"FarAway", 300, 200, 0}),
    [](const ::testing::TestParamInfo<ReleaseCase>& info) { return std::string(info.param.name); });

// Left, middle and right each give one click, so three clicks give three commands.
TEST_F(ButtonTest, EveryMouseButtonPresses) {
  GuiButton* b = button(1, 0);
  for (Uint8 which : {Uint8(SDL_BUTTON_LEFT), Uint8(SDL_BUTTON_MIDDLE), Uint8(SDL_BUTTON_RIGHT)}) {
    click(b->x + 10, b->y + 10, which);
  }
  EXPECT_EQ(commands(GUI_CMD_BUTTON), 3);
}

// The listener fires on the press with true; a release outside neither calls it again nor raises a
// command.
TEST_F(ButtonTest, ListenersHearThePressEvenWhenTheReleaseMissesTheButton) {
  GuiButton* b = button(1, 0);
  std::vector<bool> heard;
  b->toggleListeners.push_back([&](GuiButton* who, bool state) {
    EXPECT_EQ(who, b);
    heard.push_back(state);
  });
  send(press(app->id, b->x + 10, b->y + 10));
  send(release(app->id, 5, 5));
  EXPECT_EQ(heard, std::vector<bool>{true}) << "one call, on the press, with pressed = true";
  EXPECT_EQ(commands(GUI_CMD_BUTTON), 0);
}

TEST_F(ButtonTest, ReleaseWithoutAPressOfItsOwnIsNoClick) {
  // The press lands on the empty window: the button keeps the focus and so
  // receives the release, which must not count as a click.
  GuiButton* b = button(1, 0);
  // This first click gives the button the focus, which the next press must not take away.
  click(b->x + 10, b->y + 10);
  ASSERT_EQ(commands(GUI_CMD_BUTTON), 1);
  ASSERT_EQ(root->focus, b);
  send(press(app->id, 300, 220));
  send(release(app->id, b->x + 10, b->y + 10));
  EXPECT_EQ(commands(GUI_CMD_BUTTON), 1);
}

// Cancelling the capture mid-press clears pressed and raises no command, as a release outside
// would.
TEST_F(ButtonTest, CancelledCaptureEndsThePressWithoutAClick) {
  GuiButton* b = button(1, 0);
  send(press(app->id, b->x + 10, b->y + 10));
  root->cancelMouseCapture();
  EXPECT_FALSE(b->pressed);
  EXPECT_EQ(commands(GUI_CMD_BUTTON), 0);
}

// Both push and toggle presses print one line each; the motion afterwards prints nothing, so
// exactly two lines are expected.
TEST_F(ButtonTest, PressesWriteAStandardOutputLine) {
  GuiButton* push = button(1, 0);
  GuiButton* toggle = button(2, GuiButton::kToggle, "T", 40, 100);
  ::testing::internal::CaptureStdout();
  click(push->x + 5, push->y + 5);
  click(toggle->x + 5, toggle->y + 5);
  send(motion(app->id, push->x + 6, push->y + 6));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "BUTTON DOWN\nBUTTON DOWN\n");
}

// Even with the focus, Return, Space, motion and wheel neither press the button nor raise a
// command.
TEST_F(ButtonTest, KeysAndMotionDoNothing) {
  GuiButton* b = button(1, 0);
  root->setFocus(b);
  send(key(app->id, SDLK_RETURN));
  send(key(app->id, SDLK_SPACE));
  send(motion(app->id, b->x + 5, b->y + 5));
  send(wheel(app->id, b->x + 5, b->y + 5, 1));
  EXPECT_FALSE(b->pressed);
  EXPECT_EQ(commands(GUI_CMD_BUTTON), 0);
}

// ---- toggle mode -------------------------------------------------------------

TEST_F(ButtonTest, ToggleFlipsOnEachPressAndRaisesNoCommand) {
  // In toggle mode the press does the work: the first press sets pressed, the second clears it,
  // and the listener hears true then false.
  GuiButton* b = button(3, GuiButton::kToggle);
  std::vector<bool> heard;
  b->toggleListeners.push_back([&](GuiButton*, bool state) { heard.push_back(state); });
  click(b->x + 5, b->y + 5);
  EXPECT_TRUE(b->pressed);
  send(press(app->id, b->x + 5, b->y + 5));
  EXPECT_FALSE(b->pressed);
  send(release(app->id, 300, 200));
  EXPECT_FALSE(b->pressed) << "toggle mode ignores releases";
  EXPECT_EQ(heard, (std::vector<bool>{true, false}));
  EXPECT_EQ(commands(GUI_CMD_BUTTON), 0);
}

// dirty is cleared by hand first, so only the press, and then only the colour change, can set it
// again.
TEST_F(ButtonTest, PressInvalidatesTheCachedRendering) {
  GuiButton* b = button(3, GuiButton::kToggle);
  b->dirty = false;
  click(b->x + 5, b->y + 5);
  EXPECT_TRUE(b->dirty);
  b->dirty = false;
  b->setBackgroundColor(SDL_Color{0, 0, 255, 255});
  EXPECT_TRUE(b->dirty);
}

// ---- button group ----------------------------------------------------------

TEST_F(ButtonTest, GroupKeepsAtMostOneButtonPressed) {
  // Trace: a selected; b deselects a; b again leaves none; setValueText("1") selects c; a's press
  // switches c off.
  GuiButtonGroup group;
  GuiButton* a = button(1, GuiButton::kToggle, "A", 10, 10, 60, 30);
  GuiButton* b = button(2, GuiButton::kToggle, "B", 80, 10, 60, 30);
  GuiButton* c = button(3, GuiButton::kToggle, "C", 150, 10, 60, 30);
  group.add(a);
  group.add(b);
  group.add(c);
  EXPECT_EQ(group.getSelected(), nullptr);
  click(a->x + 5, a->y + 5);
  EXPECT_EQ(group.getSelected(), a);
  click(b->x + 5, b->y + 5);
  EXPECT_EQ(group.getSelected(), b);
  EXPECT_FALSE(a->pressed);
  click(b->x + 5, b->y + 5);
  EXPECT_EQ(group.getSelected(), nullptr) << "pressing the selected button leaves none selected";
  ASSERT_TRUE(c->setValueText("1"));
  EXPECT_EQ(group.getSelected(), c);
  click(a->x + 5, a->y + 5);
  EXPECT_FALSE(c->pressed) << "a value change and a press both switch the others off";
  EXPECT_EQ(group.getSelected(), a);
}

// add appends the group's own listener after the existing one, so the list grows to two and the
// earlier one still fires once.
TEST_F(ButtonTest, GroupKeepsEarlierListeners) {
  GuiButtonGroup group;
  GuiButton* a = button(1, GuiButton::kToggle);
  int own = 0;
  a->toggleListeners.push_back([&](GuiButton*, bool) { ++own; });
  group.add(a);
  click(a->x + 5, a->y + 5);
  EXPECT_EQ(own, 1);
  EXPECT_EQ(a->toggleListeners.size(), 2u);
}

// ---- auto-repeat -----------------------------------------------------------

struct RepeatCase {
  const char* name;
  // Button flags; only kAutoRepeat without kToggle repeats.
  int flags;
  Uint32 delay, interval;  // 0: keep the defaults
  std::vector<Uint32> ticks;   // update times relative to the press
  std::vector<int> commandsAfter;  // commands raised so far, after each tick
};

class AutoRepeatTest : public ButtonTest, public ::testing::WithParamInterface<RepeatCase> {};

// Times are relative to pressTick as the button recorded it, not to any clock the test keeps.
TEST_P(AutoRepeatTest, CommandsFollowTheHoldTime) {
  const RepeatCase& c = GetParam();
  GuiButton* b = button(9, c.flags);
  if (c.delay) b->repeatDelay = c.delay;
  if (c.interval) b->repeatInterval = c.interval;
  send(press(app->id, b->x + 5, b->y + 5));
  const Uint32 t0 = b->pressTick;
  ASSERT_EQ(c.ticks.size(), c.commandsAfter.size());
  for (size_t i = 0; i < c.ticks.size(); ++i) {
    root->update(t0 + c.ticks[i]);
    EXPECT_EQ(commands(GUI_CMD_BUTTON), c.commandsAfter[i]) << "at +" << c.ticks[i] << " ms";
  }
}

// Default trace with delay 400 and interval 60: the first repeat at 400, then 460 and 520; at 1000
// only one more (4, not 11), so one update raises at most one command. The coarse case shows that
// the next repeat is due an interval after the last one fired: 1000 fires, 1059 does not, 5000
// fires once.
INSTANTIATE_TEST_SUITE_P(
    Timing, AutoRepeatTest,
    ::testing::Values(
        RepeatCase{"DefaultDelayAndInterval", GuiButton::kAutoRepeat, 0, 0,
                   {0, 200, 399, 400, 401, 459, 460, 519, 520, 1000}, {0, 0, 0, 1, 1, 1, 2, 2, 3, 4}},
        RepeatCase{"ShorterOverrides", GuiButton::kAutoRepeat, 100, 20,
                   {99, 100, 110, 120, 139, 140}, {0, 1, 1, 2, 2, 3}},
        RepeatCase{"LongerOverrides", GuiButton::kAutoRepeat, 1000, 500,
                   {400, 999, 1000, 1499, 1500}, {0, 0, 1, 1, 2}},
        RepeatCase{"CoarseFramesGiveOneCommandEach", GuiButton::kAutoRepeat, 0, 0,
                   {1000, 1000, 1059, 5000}, {1, 1, 1, 2}},
        RepeatCase{"PushWithoutTheBitNeverRepeats", 0, 0, 0, {400, 1000, 5000}, {0, 0, 0}},
        RepeatCase{"ToggleModeNeverRepeats", GuiButton::kToggle | GuiButton::kAutoRepeat, 0, 0,
                   {400, 1000, 5000}, {0, 0, 0}}),
    [](const ::testing::TestParamInfo<RepeatCase>& info) { return std::string(info.param.name); });

// Frames come every 17 ms, so the first repeat falls at 408 and later gaps are 68 (four frames,
// the first at or past 60 ms); from 408 to 2000 that gives 24 repeats, above the asserted 20.
TEST_F(ButtonTest, FrameByFrameRepeatsAreAtLeastTheIntervalApart) {
  GuiButton* b = button(9, GuiButton::kAutoRepeat);
  send(press(app->id, b->x + 5, b->y + 5));
  const Uint32 t0 = b->pressTick;
  std::vector<Uint32> at;
  for (Uint32 t = 0; t <= 2000; t += 17) {  // about 60 frames a second
    const int before = commands(GUI_CMD_BUTTON);
    root->update(t0 + t);
    if (commands(GUI_CMD_BUTTON) > before) at.push_back(t);
  }
  ASSERT_GE(at.size(), 20u);
  EXPECT_GE(at.front(), 400u);
  EXPECT_LT(at.front(), 400u + 17u) << "the first repeat comes in the first frame after 400 ms";
  for (size_t i = 1; i < at.size(); ++i) {
    EXPECT_GE(at[i] - at[i - 1], 60u) << "repeat " << i;
    EXPECT_LT(at[i] - at[i - 1], 60u + 17u) << "repeat " << i;
  }
  for (const GuiCommandPayload& cmd : commandsOf(GUI_CMD_BUTTON)) EXPECT_EQ(cmd.source, b);
}

// A release after a repeat has fired adds no click, and no repeats follow once released.
TEST_F(ButtonTest, ReleaseAfterARepeatRaisesNoFurtherClick) {
  GuiButton* b = button(9, GuiButton::kAutoRepeat);
  send(press(app->id, b->x + 5, b->y + 5));
  root->update(b->pressTick + 400);
  ASSERT_EQ(commands(GUI_CMD_BUTTON), 1);
  send(release(app->id, b->x + 5, b->y + 5));
  EXPECT_EQ(commands(GUI_CMD_BUTTON), 1);
  root->update(b->pressTick + 2000);
  EXPECT_EQ(commands(GUI_CMD_BUTTON), 1) << "no repeats once released";
}

// Released before the 400 ms delay, the button raises its single click on the release.
TEST_F(ButtonTest, QuickClickOfARepeatingButtonIsOneClick) {
  GuiButton* b = button(9, GuiButton::kAutoRepeat);
  send(press(app->id, b->x + 5, b->y + 5));
  root->update(b->pressTick + 100);
  send(release(app->id, b->x + 5, b->y + 5));
  EXPECT_EQ(commands(GUI_CMD_BUTTON), 1);
  // A new press starts a new hold: no repeat left over from the last one.
  send(press(app->id, b->x + 5, b->y + 5));
  // The new press resets repeated, and the update at the new pressTick + 399 is still one
  // millisecond short of the delay.
  EXPECT_FALSE(b->repeated);
  root->update(b->pressTick + 399);
  EXPECT_EQ(commands(GUI_CMD_BUTTON), 1);
}

// A null font is accepted. The opaque colour passed in still leaves bgColor alpha at 0, which
// selects the bevelled look.
TEST(ButtonDefaults, RepeatTimingAndLook) {
  GuiButton b(nullptr, 1, 0, 0, 10, 10, SDL_Color{1, 2, 3, 255}, "x", nullptr, 0);
  EXPECT_EQ(b.repeatDelay, 400u);
  EXPECT_EQ(b.repeatInterval, 60u);
  EXPECT_EQ(b.bgColor.a, 0) << "the bevelled look by default";
  EXPECT_FALSE(b.pressed);
  EXPECT_EQ(b.flags, 0);
}

// ---- drawing ---------------------------------------------------------------

TEST_F(ButtonTest, BevelledFrameLightensAndDarkensItsEdges) {
  // Empty text, so no glyph pixels fall on the probed points.
  GuiButton* b = button(1, GuiButton::kToggle, "");
  const int x = b->x, y = b->y, w = b->w, h = b->h;
  PixelProbe up = frame();
  ASSERT_TRUE(up.ok());
  // The black outline sits on y at the top but at x + w and y + h on the right and bottom, one
  // pixel outside the w x h box.
  EXPECT_TRUE(near(up.at(x + 10, y), Rgba{0, 0, 0})) << "outline " << up.at(x + 10, y);
  EXPECT_TRUE(near(up.at(x + w, y + 10), Rgba{0, 0, 0})) << "outer right line lies outside";
  EXPECT_TRUE(near(up.at(x + 10, y + h), Rgba{0, 0, 0})) << "outer bottom line lies outside";
  // Raised look: top and left edges white, bottom and right 128 grey; the inside probe sees the
  // 200 grey behind the button.
  EXPECT_TRUE(near(up.at(x + 10, y + 2), Rgba{255, 255, 255})) << up.at(x + 10, y + 2);
  EXPECT_TRUE(near(up.at(x + 3, y + 10), Rgba{255, 255, 255})) << up.at(x + 3, y + 10);
  EXPECT_TRUE(near(up.at(x + 10, y + h - 2), Rgba{128, 128, 128})) << up.at(x + 10, y + h - 2);
  EXPECT_TRUE(near(up.at(x + w - 2, y + 10), Rgba{128, 128, 128})) << up.at(x + w - 2, y + 10);
  EXPECT_TRUE(near(up.at(x + 30, y + 20), Rgba{200, 200, 200})) << "the inside is not filled";

  // setValueText("1") presses the toggle without a click; both edges then draw 192.
  ASSERT_TRUE(b->setValueText("1"));
  PixelProbe down = frame();
  EXPECT_TRUE(near(down.at(x + 10, y + 2), Rgba{192, 192, 192})) << down.at(x + 10, y + 2);
  EXPECT_TRUE(near(down.at(x + 10, y + h - 2), Rgba{192, 192, 192})) << down.at(x + 10, y + h - 2);
}

// An opaque colour from setBackgroundColor switches to the flat look: the inside is filled up to 2
// px from the corner, and the outline stays black.
TEST_F(ButtonTest, FlatLookFillsTheInsideWithTheColour) {
  GuiButton* b = button(1, 0, "");
  b->setBackgroundColor(SDL_Color{30, 90, 200, 255});
  PixelProbe p = frame();
  EXPECT_TRUE(near(p.at(b->x + 2, b->y + 2), Rgba{30, 90, 200})) << p.at(b->x + 2, b->y + 2);
  EXPECT_TRUE(near(p.at(b->x + 50, b->y + 20), Rgba{30, 90, 200}));
  EXPECT_TRUE(near(p.at(b->x, b->y + 20), Rgba{0, 0, 0})) << "the outline stays black";
}

TEST_F(ButtonTest, TextIsCentredAndDropsOnePixelWhilePressed) {
  GuiButton* b = button(1, GuiButton::kToggle, "Zoom");
  // Inset by 4 px so the frame's own dark lines stay outside the searched area.
  const SDL_Rect inside{b->x + 4, b->y + 4, b->w - 8, b->h - 8};
  const SDL_Rect up = darkBox(frame(), inside);
  ASSERT_GT(up.w, 0) << "the text is drawn";
  int tw = 0, th = 0;
  ASSERT_EQ(TTF_SizeUTF8(GuiDefaultFont, "Zoom", &tw, &th), 0);
  const int centre = b->x + b->w / 2;
  // The dark region must be centred within 2 px and lie inside the line box that TTF_SizeUTF8
  // gives, placed at (h - th) / 2.
  EXPECT_NEAR(up.x + up.w / 2, centre, 2) << "horizontally centred";
  EXPECT_GE(up.y, b->y + (b->h - th) / 2);
  EXPECT_LE(up.y + up.h, b->y + (b->h - th) / 2 + th);
  ASSERT_TRUE(b->setValueText("1"));
  const SDL_Rect down = darkBox(frame(), inside);
  // Pressed, the same text shifts exactly one pixel down and not sideways.
  EXPECT_EQ(down.y, up.y + 1);
  EXPECT_EQ(down.x, up.x);
}

TEST_F(ButtonTest, WithoutFontOrTextOnlyTheFrameIsDrawn) {
  add(new GuiButton(nullptr, 1, 40, 30, 100, 40, kGrey, "Zoom", nullptr, 0));
  // The same inset as in the centring test, (40 + 4, 30 + 4, 100 - 8, 40 - 8); with a null font
  // nothing dark is drawn there.
  const SDL_Rect inside{44, 34, 92, 32};
  EXPECT_EQ(darkBox(frame(), inside).w, 0);
}

}  // namespace
