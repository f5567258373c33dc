// Input of the main window through the engine's event hook: control
// commands, the key table, wheel zoom, canvas and graph clicks, panning.
#include <gtest/gtest.h>

#include <cmath>

#include "GuiCheckBox.h"
#include "GuiComboBox.h"
#include "GuiTextCtrl.h"
#include "MainWindowFixture.h"

using apptest::MainWindowTest;
using apptest::makeTrack;

namespace {

// Each test starts with two tracks in one file: the 40-point walk selected, and a two-point track
// called Second.
class EngineInput : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    auto gpx = std::make_unique<Gpx>();
    // 40 points going north-east, one minute apart; a second track.
    gpx->addTrack(apptest::makeWalk());
    gpx->addTrack(makeTrack({{47.1, 11.1, 600, 0}, {47.2, 11.2, 610, 60}}, "Second"));
    // The file name from this path is what the status line shows, as "walk.gpx".
    ASSERT_TRUE(engine.adoptGpx(std::move(gpx), "/tracks/walk.gpx"));
  }
};

}  // namespace

TEST_F(EngineInput, ButtonCommandsReachTheView) {
  // Each zoom step multiplies by 1.25 and the opposite step divides, so in then out returns to
  // 1.0.
  command(GUI_CMD_BUTTON, ID_ZOOM_IN);
  EXPECT_DOUBLE_EQ(engine.mZoom, 1.25);
  command(GUI_CMD_BUTTON, ID_ZOOM_OUT);
  EXPECT_DOUBLE_EQ(engine.mZoom, 1.0);
  // End goes to the last of the 40 points, index 39.
  command(GUI_CMD_BUTTON, ID_CURSOR_END);
  EXPECT_EQ(engine.mCursor, 39);
  command(GUI_CMD_BUTTON, ID_CURSOR_PREVIOUS);
  EXPECT_EQ(engine.mCursor, 38);
  // B at 38, then Home and Next put the cursor at 1 for A.
  command(GUI_CMD_BUTTON, ID_SET_MARK_B);
  command(GUI_CMD_BUTTON, ID_CURSOR_HOME);
  command(GUI_CMD_BUTTON, ID_CURSOR_NEXT);
  command(GUI_CMD_BUTTON, ID_SET_MARK_A);
  EXPECT_EQ(engine.mMarkA, 1);
  EXPECT_EQ(engine.mMarkB, 38);
  // Angles change in steps of 5 degrees and wrap: Z left from 0 gives 355, two Y steps right give
  // 10.
  command(GUI_CMD_BUTTON, ID_ROTATE_Z_LEFT);
  command(GUI_CMD_BUTTON, ID_ROTATE_X_RIGHT);
  command(GUI_CMD_BUTTON, ID_ROTATE_Y_RIGHT);
  command(GUI_CMD_BUTTON, ID_ROTATE_Y_RIGHT);
  EXPECT_EQ(engine.mAngleZ, 355);
  EXPECT_EQ(engine.mAngleX, 5);
  EXPECT_EQ(engine.mAngleY, 10);
  // The Z field shows the new angle as text.
  EXPECT_EQ(engine.mAngleZInput->getText(), "355");

  command(GUI_CMD_BUTTON, ID_NEXT_TRACK);
  EXPECT_EQ(engine.mSelectedTrack, 1);
  EXPECT_EQ(engine.mTrackChoice->getSelectedIndex(), 1);
  command(GUI_CMD_BUTTON, ID_NEXT_TRACK);
  EXPECT_EQ(engine.mSelectedTrack, 1) << "'>' on the last track does nothing";
  // From track 1 the first Previous reaches 0 and the second stays there.
  command(GUI_CMD_BUTTON, ID_PREVIOUS_TRACK);
  command(GUI_CMD_BUTTON, ID_PREVIOUS_TRACK);
  EXPECT_EQ(engine.mSelectedTrack, 0);

  // Each box is set directly and its change command sent by hand; the engine reads the box's
  // selected index when it gets the command.
  engine.mStatChoice->setSelectedIndex(2, false);
  command(GUI_CMD_COMBOBOX_CHANGED, ID_STAT_CHOICE);
  EXPECT_EQ(engine.mStatisticMode, 2);
  engine.mCursorMode->setSelectedIndex(1, false);
  command(GUI_CMD_COMBOBOX_CHANGED, ID_CURSOR_MODE);
  EXPECT_TRUE(engine.mFreeCursorMode);
  // Preset 3 gives a Z angle of 0 and preset 2 gives 90.
  engine.mPerspective->setSelectedIndex(3, false);
  command(GUI_CMD_COMBOBOX_CHANGED, ID_PERSPECTIVE);
  EXPECT_EQ(engine.mAngleZ, 0);
  engine.mPerspective->setSelectedIndex(2, false);
  command(GUI_CMD_COMBOBOX_CHANGED, ID_PERSPECTIVE);
  EXPECT_EQ(engine.mAngleZ, 90);
}

TEST_F(EngineInput, TrackChoiceSwitchesAndResetsTheView) {
  // Zoom, pan, cursor and marker A are moved away from their defaults so that the reset on a track
  // change shows.
  engine.mZoom = 3;
  engine.mPanX = 40;
  engine.setCursor(5);
  engine.setMark(true);
  engine.mTrackChoice->setSelectedIndex(1, false);
  command(GUI_CMD_COMBOBOX_CHANGED, ID_TRACK_CHOICE);
  EXPECT_EQ(engine.mSelectedTrack, 1);
  EXPECT_EQ(engine.mZoom, 1.0);
  EXPECT_EQ(engine.mPanX, 0.0);
  EXPECT_EQ(engine.mCursor, 0);
  EXPECT_EQ(engine.mMarkA, -1);
  // The status line reads file name, track name and point count, separated by "  |  ".
  EXPECT_EQ(engine.statusText(), "walk.gpx  |  Second  |  2 points");
}

TEST_F(EngineInput, KeyTable) {
  struct Case {
    SDL_Keycode sym;
    Uint16 mod;
    int cursor;  // expected cursor after the key, starting from 20
    const char* what;
  };
  // Each case starts from cursor 20: Page Up and Down move one point, with either Ctrl ten; Home
  // and End jump to 0 and 39, and Shift does not stop End.
  const Case cases[] = {
      {SDLK_PAGEUP, KMOD_NONE, 21, "Page Up: one forward"},
      {SDLK_PAGEUP, KMOD_LCTRL, 30, "Ctrl+Page Up: ten forward"},
      {SDLK_PAGEDOWN, KMOD_NONE, 19, "Page Down: one back"},
      {SDLK_PAGEDOWN, KMOD_RCTRL, 10, "Ctrl+Page Down: ten back"},
      {SDLK_HOME, KMOD_NONE, 0, "Home"},
      {SDLK_END, KMOD_SHIFT, 39, "End"},
  };
  for (const Case& c : cases) {
    engine.setCursor(20);
    key(c.sym, c.mod);
    EXPECT_EQ(engine.mCursor, c.cursor) << c.what;
  }

  // Three ways to type "+" each zoom by 1.25: 1.25 cubed is 1.953125.
  key(SDLK_PLUS);
  key(SDLK_KP_PLUS);
  key(SDLK_EQUALS, KMOD_LSHIFT);  // "+" on a US keyboard
  EXPECT_DOUBLE_EQ(engine.mZoom, 1.25 * 1.25 * 1.25);
  // Two zoom-out keys divide twice: 1.953125 / 1.5625 = 1.25.
  key(SDLK_KP_MINUS);
  key(SDLK_MINUS);
  EXPECT_DOUBLE_EQ(engine.mZoom, 1.25);
  // Each arrow pans by 50 pixels: Left gives -50 in x, Up twice -100 in y.
  key(SDLK_LEFT);
  key(SDLK_UP);
  key(SDLK_UP);
  EXPECT_EQ(engine.mPanX, -50);
  EXPECT_EQ(engine.mPanY, -100);
  // Escape resets zoom and pan together.
  key(SDLK_ESCAPE);
  EXPECT_EQ(engine.mZoom, 1.0);
  EXPECT_EQ(engine.mPanX, 0);

  // Letters: only without Ctrl, Alt and GUI; Shift does not matter.
  engine.setCursor(4);
  key(SDLK_a, KMOD_LCTRL);
  EXPECT_EQ(engine.mMarkA, -1) << "Ctrl+A is no marker";
  key(SDLK_a, KMOD_LALT);
  EXPECT_EQ(engine.mMarkA, -1) << "Alt+A is no marker";
  key(SDLK_a, KMOD_LSHIFT);
  EXPECT_EQ(engine.mMarkA, 4) << "Shift+A sets marker A";
  engine.setCursor(9);
  // Caps Lock shows in the modifiers, yet B still sets the marker at the cursor, 9.
  key(SDLK_b, KMOD_CAPS);
  EXPECT_EQ(engine.mMarkB, 9) << "Caps Lock does not stop B";
  // F switches on following the direction; as the walk heads north-east, the view turns away from
  // 0.
  key(SDLK_f);
  EXPECT_TRUE(engine.mFollowDirectionEnabled);
  EXPECT_TRUE(engine.mFollowDirection->pressed);
  EXPECT_NE(engine.mRotation, 0) << "following the direction turns the view";
  // C switches on keeping the cursor at the centre.
  key(SDLK_c);
  EXPECT_TRUE(engine.mCenterCursorEnabled);
}

TEST_F(EngineInput, AngleInputKeepsItsKeys) {
  // Emptied first so the typed "30" is the whole value.
  engine.mAngleXInput->setText("");
  window->main_window->setFocus(engine.mAngleXInput);
  ASSERT_TRUE(engine.angleInputFocused());
  engine.setCursor(3);
  key(SDLK_a);
  EXPECT_EQ(engine.mMarkA, -1) << "A typed into the angle input sets no marker";
  send(guitest::text(window->id, "30"));
  EXPECT_EQ(engine.mAngleXInput->getText(), "30");
  // Return applies the field's text to the angle.
  key(SDLK_RETURN);
  EXPECT_EQ(engine.mAngleX, 30);
  key(SDLK_HOME);
  EXPECT_EQ(engine.mCursor, 3) << "Home moves the caret, not the cursor";
}

TEST_F(EngineInput, WheelZoomsAroundThePointer) {
  const int mx = engine.mCanvas->x + 100, my = engine.mCanvas->y + 50;
  // One wheel notch over the canvas zooms by 1.5 around the pointer, 100 pixels right of and 50
  // below the canvas's top left.
  send(guitest::wheel(window->id, mx, my, 1));
  EXPECT_DOUBLE_EQ(engine.mZoom, 1.5);
  // The point under the pointer stays where it was.
  const double cx = engine.canvasWidth() / 2, cy = engine.canvasHeight() / 2;
  // Pan is (pointer - centre) * (1 - zoom): with a canvas 800 wide, (100 - 400) * (1 - 1.5) = 150.
  EXPECT_NEAR(engine.mPanX, (100 - cx) * (1 - 1.5), 1e-9);
  EXPECT_NEAR(engine.mPanY, (50 - cy) * (1 - 1.5), 1e-9);
  // The opposite notch divides by 1.5, bringing zoom to 1 and pan back to 0 within rounding.
  send(guitest::wheel(window->id, mx, my, -1));
  EXPECT_NEAR(engine.mZoom, 1.0, 1e-12);
  EXPECT_NEAR(engine.mPanX, 0, 1e-9);
  // A sideways turn with x = 1, y = 0 zooms out: 1 / 1.5 = 2/3.
  send(guitest::wheelXY(window->id, mx, my, 1, 0));
  EXPECT_NEAR(engine.mZoom, 2.0 / 3.0, 1e-12) << "a sideways turn zooms out";
  // Outside the canvas the wheel is the widgets' business.
  send(guitest::wheel(window->id, 20, 300, 1));
  EXPECT_NEAR(engine.mZoom, 2.0 / 3.0, 1e-12);

  // With "Center cursor" the view zooms and keeps the cursor in the middle.
  key(SDLK_c);
  engine.setCursor(30);
  send(guitest::wheel(window->id, mx, my, 1));
  EXPECT_NEAR(engine.mZoom, 1.0, 1e-12);
  double x = 0, y = 0;
  engine.project(engine.currentTrack(), engine.currentTrack()->getWayPoint(30), x, y, true);
  EXPECT_NEAR(x, cx, 1e-6);
  EXPECT_NEAR(y, cy, 1e-6);
}

TEST_F(EngineInput, RightDragPansAndCanvasClicksPickPoints) {
  const int x0 = engine.mCanvas->x + 200, y0 = engine.mCanvas->y + 200;
  // A right press on the canvas starts a drag.
  send(guitest::press(window->id, x0, y0, SDL_BUTTON_RIGHT));
  EXPECT_TRUE(engine.mDragging);
  // After the two moves the pan equals the pointer's total offset from the press, (30, -10).
  send(guitest::drag(window->id, x0 + 10, y0 - 4, SDL_BUTTON_RMASK));
  send(guitest::drag(window->id, x0 + 30, y0 - 10, SDL_BUTTON_RMASK));
  send(guitest::release(window->id, x0 + 30, y0 - 10, SDL_BUTTON_RIGHT));
  EXPECT_FALSE(engine.mDragging);
  EXPECT_EQ(engine.mPanX, 30);
  EXPECT_EQ(engine.mPanY, -10);
  // A motion with no button after the release must not pan.
  send(guitest::motion(window->id, x0 + 80, y0 + 80));
  EXPECT_EQ(engine.mPanX, 30) << "no drag after the release";

  // A left click near point 25 puts the cursor there.
  double px = 0, py = 0;
  // Point 25 is projected to canvas coordinates and the click sent at the rounded pixel.
  engine.project(engine.currentTrack(), engine.currentTrack()->getWayPoint(25), px, py, true);
  click(engine.mCanvas->x + int(std::lround(px)), engine.mCanvas->y + int(std::lround(py)));
  EXPECT_EQ(engine.mCursor, 25);
  // The middle button centres the view on it.
  click(engine.mCanvas->x + 5, engine.mCanvas->y + 5, SDL_BUTTON_MIDDLE);
  engine.project(engine.currentTrack(), engine.currentTrack()->getWayPoint(25), px, py, true);
  EXPECT_NEAR(px, engine.canvasWidth() / 2, 1e-6);
}

TEST_F(EngineInput, GraphClicksMoveTheCursorAlongTheTrack) {
  // The plot spans from 12 pixels inside the left edge to 12 inside the right, so its width is w -
  // 24.
  const GuiObject* graph = engine.mStatCanvas;
  const int y = graph->y + 60;
  click(graph->x + 12, y);
  EXPECT_EQ(engine.mCursor, 0) << "12 pixels inside the left edge: the first point";
  click(graph->x + graph->w - 1, y);
  EXPECT_EQ(engine.mCursor, 39) << "the right end: the last point";
  // Halfway across the plot is 19.5 of the 39 steps between first and last point; the test expects
  // 20.
  click(graph->x + 12 + (graph->w - 24) / 2, y);
  EXPECT_EQ(engine.mCursor, 20);
  // Left of the plot clamps to the first point.
  click(graph->x + 2, y);
  EXPECT_EQ(engine.mCursor, 0) << "left of the plot clamps";
}

TEST_F(EngineInput, SystemQuitEndsTheLoop) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  send(quit);
  // The system quit event sets quitRequested so the main loop can end.
  EXPECT_TRUE(engine.quitRequested);
}

// Switching "Follow direction" on in free cursor mode turns the view, so it
// returns to the way point cursor first, as every turn of the view does: a
// free cursor over a turned view would land far from where it was clicked.
TEST_F(EngineInput, FollowDirectionLeavesTheFreeCursor) {
  // The cursor is set first so the way point cursor can be checked unchanged after free mode ends.
  engine.setCursor(3);
  engine.setFreeCursorMode(true);
  ASSERT_TRUE(engine.mFreeCursorMode);
  key(SDLK_f);
  EXPECT_TRUE(engine.mFollowDirectionEnabled);
  EXPECT_TRUE(engine.mFollowDirection->pressed);
  EXPECT_FALSE(engine.mFreeCursorMode) << "follow turns the view: the way point cursor is back";
  EXPECT_EQ(engine.mCursor, 3);
  // The view has turned.
  EXPECT_NE(engine.mRotation, 0);
}

// At repeated points the view keeps the heading it had, instead of turning
// by a quarter (the direction of a step that does not move is undefined).
TEST_F(EngineInput, FollowDirectionKeepsTheHeadingAtAStandstill) {
  auto gpx = std::make_unique<Gpx>();
  // Points 1, 2 and 3 lie at the same spot, so the steps between them have no length; the last
  // step goes due north.
  gpx->addTrack(makeTrack({{47.0, 11.0, 500, 0}, {47.1, 11.1, 500, 10}, {47.1, 11.1, 500, 20},
                           {47.1, 11.1, 500, 30}, {47.2, 11.1, 500, 40}},
                          "Stop"));
  ASSERT_TRUE(engine.adoptGpx(std::move(gpx), "/tracks/stop.gpx"));
  // F is switched on before the cursor moves, so the rotation follows each setCursor below.
  key(SDLK_f);
  engine.setCursor(0);
  // The heading of the first step, north-east.
  const double heading = engine.mRotation;
  engine.setCursor(1);
  EXPECT_DOUBLE_EQ(engine.mRotation, heading) << "standing at point 2";
  engine.setCursor(2);
  EXPECT_DOUBLE_EQ(engine.mRotation, heading) << "standing at point 3";
  // A zero-length step must not leave NaN or infinity in the pan.
  EXPECT_TRUE(std::isfinite(engine.mPanX) && std::isfinite(engine.mPanY));
  engine.setCursor(3);
  // From point 3 the step north gives a heading other than the first.
  EXPECT_NE(engine.mRotation, heading) << "moving north again";
}
