// The demo runner attached to a small form under the dummy video driver,
// with a script clock: scripts that fill in the form, run-time failures
// with their messages and their time-outs, commands observed, real input,
// the start gate, window following, scene file and trace.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "DemoTestApp.h"
#include "EnvGuard.h"
#include "GuiDemoRunner.h"
#include "GuiEvents.h"
#include "GuiMenu.h"
#include "SdlLogCapture.h"

namespace fs = std::filesystem;
using guitest::playDemo;

namespace {

// Absolute ticks are measured on this clock: the start gate and scene title tests expect startTick
// and sceneTitleTick to be kStart plus the time that passed, e.g. kStart + 100 after five 20 ms
// frames.
constexpr Uint32 kStart = 1000;  // script clock of the first iteration
// Default frame length for playDemo; the failure tests turn frame counts back into script seconds
// with it, so a 0.5 s time-out played in 16 ms frames ends after 32 frames, 0.512 s.
constexpr Uint32 kFrameMs = 16;

// Fixture shared by most tests: a 320x240 window holding the demo form, four extra labels built to
// make move_to fail in distinct ways, and a runner attached to the engine through
// engine.demoRunner.
class DemoPlayback : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every name in kDemoEnvironment is set to null through the guard before any runner exists, so
    // a test that wants one of the demo variables sets it itself and calls newRunner afterwards.
    for (const char* name : guitest::kDemoEnvironment) env.set(name, nullptr);
    app = engine.openWindow(320, 240, "demo");
    ASSERT_NE(app, nullptr);
    // The tests that check behaviour without a window set this global back to null together with
    // engine.activeWindowId.
    MainAppWindow = app;
    form = guitest::buildDemoForm(engine, app);
    GuiWindow* root = app->main_window;
    // One label hidden under another, one outside the window.
    auto* covered = root->addChild(new GuiLabel(root, 6, 20, 150, 100, 20, SDL_Color{}, "c", GuiDefaultFont, 0));
    // Spans x 20..120 and y 150..170, so its centre is 70,160, the point named in the expected
    // "nicht erreichbar" message.
    covered->name = "covered";
    // Added after "covered" and spanning x 10..210, y 140..190, it contains that centre; the
    // expected message reports the hit test there finding "lid".
    auto* lid = root->addChild(new GuiLabel(root, 7, 10, 140, 200, 50, SDL_Color{}, "", GuiDefaultFont, 0));
    lid->name = "lid";
    // Lies past the 320x240 window with its centre at 420,310; the expected message shows the
    // window's hit test still returning this label there.
    auto* outside = root->addChild(new GuiLabel(root, 8, 400, 300, 40, 20, SDL_Color{}, "o", GuiDefaultFont, 0));
    outside->name = "outside";
    // Zero width and height: its centre 500,400 is reported as outside the window rather than as a
    // hit on another control.
    auto* empty = root->addChild(new GuiLabel(root, 9, 500, 400, 0, 0, SDL_Color{}, "", GuiDefaultFont, 0));
    empty->name = "empty";
    newRunner();
  }
  // The engine's pointer is cleared before the runner is destroyed, so it never refers to a freed
  // runner.
  void TearDown() override {
    engine.demoRunner = nullptr;
    runner.reset();
  }

  // Detaches the old runner first because the assignment below destroys it; tests that change a
  // demo environment variable call this afterwards to get a runner created after the change.
  void newRunner() {
    engine.demoRunner = nullptr;
    runner = std::make_unique<GuiDemoRunner>(&engine);
    engine.demoRunner = runner.get();
  }

  // Loads and plays a script; returns the iterations played.
  int play(const std::string& script, int maxFrames = 3000) {
    EXPECT_TRUE(runner->loadFromString(script)) << runner->error;
    return playDemo(engine, *runner, kStart, maxFrames, kFrameMs);
  }

  // Returns the widget's value text, or an empty string with a recorded failure when the widget
  // offers none.
  std::string valueOf(GuiObject* object) {
    std::string value;
    EXPECT_TRUE(object->getValueText(value));
    return value;
  }

  EnvGuard env;
  guitest::HeadlessEngine engine;
  AppWindow* app = nullptr;
  guitest::DemoForm form;
  std::unique_ptr<GuiDemoRunner> runner;
};

// Three clicks give the three press and release pairs counted below, "type Anna" a single text
// input event, and the keys Down and Return two press and release pairs; finish is what sets
// quitRequested.
TEST_F(DemoPlayback, FillsInTheFormAndEndsTheProgram) {
  play(R"(# the whole form
scene "Name eingeben"
move_to name
click
type Anna
move_to ok
click
wait_command button ok 2
expect status "Hallo Anna"
move_to mode
click
wait 0.2
key Down
key Return
wait_command combobox_changed mode 1
wait_value mode Speed 1
set agree 1
expect agree 1
finish
)");
  EXPECT_EQ(runner->state, GuiDemoRunner::Finished) << runner->error;
  EXPECT_EQ(runner->error, "");
  EXPECT_TRUE(engine.quitRequested);
  EXPECT_EQ(form.name->getText(), "Anna");
  EXPECT_EQ(valueOf(form.status), "Hallo Anna");
  EXPECT_EQ(valueOf(form.mode), "Speed");
  EXPECT_TRUE(form.agree->pressed);
  // Everything arrived as ordinary events through the engine.
  EXPECT_GT(engine.countRaw(SDL_MOUSEMOTION), 10);
  EXPECT_EQ(engine.countRaw(SDL_MOUSEBUTTONDOWN), 3);
  EXPECT_EQ(engine.countRaw(SDL_MOUSEBUTTONUP), 3);
  EXPECT_EQ(engine.countRaw(SDL_TEXTINPUT), 1);
  EXPECT_EQ(engine.countRaw(SDL_KEYDOWN), 2);
  EXPECT_EQ(engine.countRaw(SDL_KEYUP), 2);
  EXPECT_EQ(engine.countCommands(GUI_CMD_BUTTON), 1);
  // Every click released its button, so the runner holds none after finishing.
  EXPECT_EQ(runner->buttonsDown, 0);
  // The drawn cursor is given back to the system once the script ends.
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

// Runs the first frame by hand to observe the hidden system cursor, then plays on from the next
// frame so the script clock keeps counting; without finish the runner still reaches Finished but
// the program is not asked to quit.
TEST_F(DemoPlayback, AScriptWithoutFinishLeavesTheProgramRunning) {
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  runner->loadFromString("wait 0.1\nset name Bert");
  runner->update(kStart);
  EXPECT_TRUE(runner->isRunning());
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE) << "the drawn cursor replaces the system one";
  playDemo(engine, *runner, kStart + kFrameMs, 100, kFrameMs);
  EXPECT_EQ(runner->state, GuiDemoRunner::Finished);
  EXPECT_FALSE(engine.quitRequested);
  EXPECT_EQ(form.name->getText(), "Bert");
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

// One script that loads but fails while it runs, with the exact message expected and an upper
// bound on the script time until the failure.
struct FailureCase {
  std::string script;
  std::string error;
  double seconds;  // script time it may take at most
};
// Prints the expected message, so a failing parameter is identified by it.
std::ostream& operator<<(std::ostream& out, const FailureCase& c) { return out << c.error; }

class DemoFailure : public DemoPlayback, public ::testing::WithParamInterface<FailureCase> {};

// Plays each case with the log captured and checks the final state, the message both on the runner
// and in the log, the time bound, released buttons and the restored system cursor.
TEST_P(DemoFailure, EndsFailedWithTheMessageAndQuits) {
  const FailureCase& c = GetParam();
  guitest::SdlLogCapture log;
  const int frames = play(c.script);
  EXPECT_EQ(runner->state, GuiDemoRunner::Failed);
  EXPECT_EQ(runner->error, c.error);
  EXPECT_TRUE(engine.quitRequested);
  // frames * kFrameMs is whole milliseconds; the bound leaves 0.1 s of room, e.g. a 0.5 s time-out
  // ended after 32 frames is 0.512 s against a bound of 0.6 s.
  EXPECT_LE(frames * kFrameMs / 1000.0, c.seconds + 0.1) << "ends at its time-out";
  bool logged = false;
  // The log line is the message prefixed by "Demo-Fehler in "; any captured line may match.
  for (const std::string& line : log.lines) logged |= line == "Demo-Fehler in " + c.error;
  EXPECT_TRUE(logged);
  EXPECT_EQ(runner->buttonsDown, 0);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

// The bound is the time-out given in the script, or 0.1 s where the fault shows on the first step;
// the scripts that first move to ok allow for that 0.2 s move too. The centres in the unreachable
// cases come from the fixture labels, e.g. "outside" at 400,300 with size 40x20 gives 420,310.
INSTANTIATE_TEST_SUITE_P(
    RunTime, DemoFailure,
    ::testing::Values(
        FailureCase{"expect status Tschüss", "Zeile 1: \"status\" hat \"\" statt \"Tschüss\"", 0.1},
        FailureCase{"set name Anna\nexpect name Anne", "Zeile 2: \"name\" hat \"Anna\" statt \"Anne\"", 0.1},
        FailureCase{"move_to missing", "Zeile 1: Control \"missing\" nicht gefunden", 0.1},
        FailureCase{"move_to covered",
                    "Zeile 1: Control \"covered\" nicht erreichbar (Mitte 70,160 trifft GuiLabel \"lid\")", 0.1},
        // Outside the window the window's hit test still finds the control
        // itself; a control of no size is found nowhere.
        FailureCase{"move_to outside",
                    "Zeile 1: Control \"outside\" nicht erreichbar (Mitte 420,310 trifft GuiLabel \"outside\")", 0.1},
        FailureCase{"move_to empty",
                    "Zeile 1: Control \"empty\" nicht erreichbar (Mitte 500,400 liegt außerhalb des Fensters)", 0.1},
        FailureCase{"window Nope", "Zeile 1: Fenster \"Nope\" nicht gefunden", 0.1},
        FailureCase{"scene x\nwait_window Nope 0.5",
                    "Zeile 2: Zeitüberschreitung bei Öffnen von Fenster \"Nope\"", 0.5},
        FailureCase{"wait_window_closed demo 0.2",
                    "Zeile 1: Zeitüberschreitung bei Schließen von Fenster \"demo\"", 0.2},
        FailureCase{"wait_command button 0.3", "Zeile 1: Zeitüberschreitung beim Warten auf Kommando button",
                    0.3},
        // The command came from another widget.
        FailureCase{"move_to ok 0.2\nclick\nwait_command button agree 0.3",
                    "Zeile 3: Zeitüberschreitung beim Warten auf Kommando button", 0.7},
        // A later input step forgets the commands seen before it.
        FailureCase{"move_to ok 0.2\nclick\nkey a\nwait_command 1000 0.2",
                    "Zeile 4: Zeitüberschreitung beim Warten auf Kommando 1000", 0.6},
        FailureCase{"wait_value name x 0.2", "Zeile 1: Zeitüberschreitung: \"name\" hat \"\" statt \"x\"", 0.2},
        // A wait cannot outlast its time-out even though the script asks for
        // a very long one when the value cannot be read at all.
        FailureCase{"wait_value nothing x 100000", "Zeile 1: Control \"nothing\" nicht gefunden", 0.1},
        FailureCase{"set mode Nope", "Zeile 1: ungültiger Wert \"Nope\" für Control \"mode\"", 0.1},
        FailureCase{"set agree maybe", "Zeile 1: ungültiger Wert \"maybe\" für Control \"agree\"", 0.1},
        FailureCase{"expect ok.part 1", "Zeile 1: Control \"ok.part\" hat keinen Wert", 0.1},
        FailureCase{"expect nothing.x 1", "Zeile 1: Control \"nothing.x\" nicht gefunden", 0.1}),
    [](const ::testing::TestParamInfo<FailureCase>& info) {
      // Test names are built from the case index and its script.
      return guitest::caseName(info.index, info.param.script);
    });

// Each script gets a fresh runner and has both the main window global and the active window id
// cleared, so input steps and value checks fail on the first update with the same message.
TEST_F(DemoPlayback, WithoutAWindowInputAndValuesFail) {
  for (const char* script : {"wheel 1", "move 1 1", "move_to ok", "expect status x"}) {
    newRunner();
    MainAppWindow = nullptr;
    engine.activeWindowId = 0;
    ASSERT_TRUE(runner->loadFromString(script));
    runner->update(kStart);
    EXPECT_EQ(runner->state, GuiDemoRunner::Failed) << script;
    EXPECT_EQ(runner->error, "Zeile 1: kein Fenster ausgewählt") << script;
  }
}

// Two clicks on ok each satisfy one wait: the first wait names its command only by number, the
// second by kind and source widget, and exactly two button commands reach the engine.
TEST_F(DemoPlayback, AnyButtonCommandOrOneFromANamedSource) {
  play("move_to ok 0.2\nclick\nwait_command 1000 0.3\nclick\nwait_command button ok 0.3");
  EXPECT_EQ(runner->state, GuiDemoRunner::Finished) << runner->error;
  EXPECT_EQ(engine.countCommands(GUI_CMD_BUTTON), 2);
}

// A menu item's command is recorded under the item's own name "open" rather than the menu's name
// "file", so the first wait succeeds and the second runs into its 0.1 s time-out.
TEST_F(DemoPlayback, MenuCommandsAreNamedByTheirItem) {
  GuiWindow* root = app->main_window;
  auto* menu = root->addChild(new GuiMenu(root, 9, 200, 100, 100, 60, SDL_Color{250, 250, 250, 255}, "file",
                                          GuiDefaultFont));
  menu->addItem(41, "&Open", "open");
  runner->loadFromString("wait_command menu open 1\nwait_command menu file 0.1");
  runner->update(kStart);
  // Sent straight to the window while the first wait is active, without any mouse input.
  root->dispatchCommand(GUI_CMD_MENU, 41, 0, menu);
  ASSERT_EQ(runner->seen.size(), 1u);
  EXPECT_EQ(runner->seen[0].cmdId, GUI_CMD_MENU);
  EXPECT_EQ(runner->seen[0].sourceName, "open");
  playDemo(engine, *runner, kStart + kFrameMs, 100, kFrameMs);
  EXPECT_EQ(runner->error, "Zeile 2: Zeitüberschreitung beim Warten auf Kommando menu");
}

// The renamed status widget is found under its whole dotted name before any splitting is tried.
TEST_F(DemoPlayback, ADottedNameIsFirstLookedUpWhole) {
  form.status->name = "result.text";
  form.status->setValueText("whole");
  play("expect result.text whole\nexpect mode.x 1");
  // "mode.x" falls back to the widget "mode" with the part "x", which a
  // combo box does not have.
  EXPECT_EQ(runner->error, "Zeile 2: Control \"mode.x\" hat keinen Wert");
}

// The cases fit a duration of the distance divided by 500 px/s, held between 0.5 s and 2 s, while
// an explicit time is taken as given, and either is divided by the speed: 900 px gives 1.8 s and
// 0.9 s at speed 2, 1200 px would be 2.4 s and is held at 2 s, and 10 px would be 0.02 s and is
// raised to 0.5 s.
TEST_F(DemoPlayback, MoveDurationsFollowDistanceAndSpeed) {
  int wx = 0, wy = 0;
  SDL_GetWindowPosition(app->window, &wx, &wy);
  struct Case {
    std::string script;
    double speed;
    double seconds;
  };
  // The cursor starts in the middle of the window, at (160, 120).
  for (const Case& c : {Case{"move 260 120", 1, 0.5}, Case{"move 170 120", 1, 0.5},
                        Case{"move 160 1320", 1, 2.0}, Case{"move 2160 120", 1, 2.0},
                        Case{"move 160 1020", 1, 1.8}, Case{"move 10 10 1", 1, 1.0},
                        Case{"move 10 10 1", 4, 0.25}, Case{"move 160 1020", 2, 0.9}}) {
    newRunner();
    runner->speed = c.speed;
    ASSERT_TRUE(runner->loadFromString(c.script));
    runner->update(kStart);
    EXPECT_NEAR(runner->stepDuration, c.seconds, 1e-9) << c.script << " at speed " << c.speed;
    // The start is kept in screen coordinates, the window origin plus the cursor's 160 inside the
    // window.
    EXPECT_FLOAT_EQ(runner->moveFromX, wx + 160.0f) << c.script;
  }
}

TEST_F(DemoPlayback, TheCursorMovesSmoothlyAndLandsOnTheTarget) {
  int wx = 0, wy = 0;
  SDL_GetWindowPosition(app->window, &wx, &wy);
  // From 160,120 to 60,20 in window coordinates over one second.
  runner->loadFromString("move 60 20 1");
  runner->update(kStart);
  // Frames of 50 ms: the smooth step is slow at both ends.
  std::vector<float> xs;
  // xs[i] is the position 50 * (i + 1) ms after the start, so xs[9] is at 0.5 s, xs[19] at the end
  // of the move and xs[20] one frame past it.
  for (int i = 1; i <= 21; ++i) {
    runner->update(kStart + 50 * i);
    xs.push_back(runner->cursorX - wx);
  }
  EXPECT_NEAR(xs[9], 110.0f, 0.01f) << "half way at half time";
  EXPECT_LT(std::fabs(xs[1] - xs[0]), std::fabs(xs[10] - xs[9])) << "slower at the start than in the middle";
  EXPECT_NEAR(xs[19], 60.0f, 0.01f);
  EXPECT_FLOAT_EQ(xs[20], 60.0f);
  EXPECT_FLOAT_EQ(runner->cursorY - wy, 20.0f);
  EXPECT_EQ(runner->stepIndex, 1u) << "the move is over";
  // A motion for every change of the pixel position, with the relative step.
  int motions = 0, sumRel = 0;
  // Only motion events are summed; their relative steps add up to the whole way, 60 - 160 = -100,
  // and each carries the script window's id.
  for (const SDL_Event& e : engine.injectedEvents) {
    if (e.type != SDL_MOUSEMOTION) continue;
    ++motions;
    sumRel += e.motion.xrel;
    EXPECT_EQ(e.motion.windowID, app->id);
  }
  EXPECT_GT(motions, 10);
  EXPECT_EQ(sumRel, -100);
  // The last injected event is the final motion, in window coordinates.
  EXPECT_EQ(engine.injectedEvents.back().motion.x, 60);
  EXPECT_EQ(engine.injectedEvents.back().motion.y, 20);
}

// A frame of five seconds adds only 0.05 s of script time, so the one second wait is still
// running.
TEST_F(DemoPlayback, ScriptTimeAdvancesAtMostFiftyMillisecondsAFrame) {
  runner->loadFromString("wait 1");
  runner->update(kStart);
  runner->update(kStart + 5000);  // a frame that took five seconds
  EXPECT_DOUBLE_EQ(runner->elapsed, 0.05);
  EXPECT_TRUE(runner->isRunning());
}

// Two buttons are held when the expect fails; stopping the runner releases both, giving two up
// events to match the two down events.
TEST_F(DemoPlayback, ButtonsHeldByTheScriptAreReleasedWhenItStops) {
  runner->loadFromString("mouse_down\nmouse_down right\nexpect status nope");
  playDemo(engine, *runner, kStart, 100, kFrameMs);
  EXPECT_EQ(runner->state, GuiDemoRunner::Failed);
  EXPECT_EQ(runner->buttonsDown, 0);
  EXPECT_EQ(engine.countRaw(SDL_MOUSEBUTTONDOWN), 2);
  EXPECT_EQ(engine.countRaw(SDL_MOUSEBUTTONUP), 2);
}

// Before the first update the runner has not started and lets real events pass. While it runs, the
// expectations show pointer motion, button releases and wheel steps returning false, and window
// and user events returning true.
TEST_F(DemoPlayback, RealInputWhileRunning) {
  runner->loadFromString("wait 10");
  EXPECT_TRUE(runner->acceptRealEvent(guitest::motion(app->id, 5, 5))) << "not started yet";
  runner->update(kStart);
  ASSERT_TRUE(runner->isRunning());
  EXPECT_FALSE(runner->acceptRealEvent(guitest::motion(app->id, 5, 5)));
  EXPECT_FALSE(runner->acceptRealEvent(guitest::release(app->id, 5, 5)));
  EXPECT_FALSE(runner->acceptRealEvent(guitest::wheel(app->id, 5, 5, 1)));
  EXPECT_TRUE(runner->acceptRealEvent(guitest::windowEvent(app->id, SDL_WINDOWEVENT_EXPOSED)));
  EXPECT_TRUE(runner->acceptRealEvent(guitest::userEvent(3)));
  EXPECT_TRUE(runner->isRunning());

  // A real click ends the script as interrupted and still reaches the form.
  guitest::SdlLogCapture log;
  // A real press at 250,33 over the ok button, pushed into SDL's queue so it arrives through the
  // ordinary event loop in demoIteration.
  SDL_Event click = guitest::press(app->id, 250, 33);
  SDL_PushEvent(&click);
  // Stops as soon as the runner leaves its running state, after at most 20 frames.
  for (int i = 1; i <= 20 && runner->isRunning(); ++i) guitest::demoIteration(engine, kStart + i * kFrameMs);
  EXPECT_EQ(runner->state, GuiDemoRunner::Interrupted);
  EXPECT_FALSE(engine.quitRequested);
  // Only the real press counts here, since the script's "wait 10" injects nothing.
  EXPECT_EQ(engine.countRaw(SDL_MOUSEBUTTONDOWN), 1);
  EXPECT_TRUE(form.ok->pressed);
  ASSERT_FALSE(log.lines.empty());
  EXPECT_EQ(log.lines[0], "Demo durch Benutzereingabe unterbrochen");
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

// The real key press is answered at once inside acceptRealEvent, without another update.
TEST_F(DemoPlayback, RealKeyPressInterruptsToo) {
  runner->loadFromString("wait 10");
  runner->update(kStart);
  EXPECT_TRUE(runner->acceptRealEvent(guitest::key(app->id, SDLK_ESCAPE)));
  EXPECT_EQ(runner->state, GuiDemoRunner::Interrupted);
}

// While the gate file exists the runner stays Idle and runs nothing; the first update after the
// file is removed starts the script and records that update's tick as startTick.
TEST_F(DemoPlayback, StartGateHoldsTheScriptBack) {
  const fs::path gate = fs::temp_directory_path() / "trelvano-demo-gate";
  { std::ofstream(gate) << "wait"; }
  env.set("GUI_DEMO_START_GATE", gate.c_str());
  // The runner is recreated after the variable is set.
  newRunner();
  runner->loadFromString("set name Gated");
  // Five frames with the gate present leave the name field empty.
  for (int i = 0; i < 5; ++i) runner->update(kStart + i * kFrameMs);
  EXPECT_EQ(runner->state, GuiDemoRunner::Idle);
  EXPECT_EQ(form.name->getText(), "");
  fs::remove(gate);
  runner->update(kStart + 100);
  EXPECT_EQ(runner->state, GuiDemoRunner::Finished);
  // Started at the update that found the gate gone, not at kStart.
  EXPECT_EQ(runner->startTick, kStart + 100);
  EXPECT_EQ(form.name->getText(), "Gated");
}

// A quarter of the way into a one second move the window is moved by 40,30; the target follows the
// window, and the cursor goes on from its current screen point, landing on the new target by the
// end.
TEST_F(DemoPlayback, AMovedWindowTakesCursorAndMoveAlong) {
  int wx = 0, wy = 0;
  SDL_GetWindowPosition(app->window, &wx, &wy);
  runner->loadFromString("move 60 20 1");
  runner->update(kStart);
  runner->update(kStart + 250);
  const float before = runner->cursorX - wx;
  SDL_SetWindowPosition(app->window, wx + 40, wy + 30);
  int nx = 0, ny = 0;
  SDL_GetWindowPosition(app->window, &nx, &ny);
  // Some video drivers leave the position unchanged, and then there is nothing to observe.
  if (nx != wx + 40) GTEST_SKIP() << "this video driver does not move windows";
  runner->update(kStart + 300);
  EXPECT_FLOAT_EQ(runner->moveToX, nx + 60.0f);
  EXPECT_FLOAT_EQ(runner->moveToY, ny + 20.0f);
  // Relative to the new origin the cursor is still right of the target 60 and left of its relative
  // position before the window moved.
  EXPECT_GT(runner->cursorX - nx, 60.0f);
  EXPECT_LT(runner->cursorX - nx, before);
  // Updates from 350 ms to 1500 ms carry the move past its end.
  for (int i = 7; i <= 30; ++i) runner->update(kStart + 50 * i);
  EXPECT_FLOAT_EQ(runner->cursorX, nx + 60.0f);
  EXPECT_FLOAT_EQ(runner->cursorY, ny + 20.0f);
}

// The scenes file is truncated and gets one line per scene: milliseconds of script time since the
// start, a tab and the title. The second scene follows the 0.5 s wait, which takes 32 frames of 16
// ms, 512 ms.
TEST_F(DemoPlayback, SceneTimesGoToTheScenesFile) {
  const fs::path scenes = fs::temp_directory_path() / "trelvano-demo-scenes.txt";
  { std::ofstream(scenes) << "stale content\n"; }
  env.set("GUI_DEMO_SCENES", scenes.c_str());
  newRunner();
  guitest::SdlLogCapture log;
  play("scene Anfang\nwait 0.5\nscene \"Zweite Szene\"");
  std::ifstream in(scenes);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fs::remove(scenes);
  // The wait starts at the first frame and lasts 0.5 s of 16 ms frames.
  EXPECT_EQ(text, "0\tAnfang\n512\tZweite Szene\n");
  EXPECT_EQ(runner->sceneTitle, "") << "titles go to the file, not on the screen";
  EXPECT_EQ(log.lines.at(0), "Demo-Szene: Anfang");
}

// A directory given as the scenes file cannot be written; the runner logs that and still plays the
// script to its end.
TEST_F(DemoPlayback, AnUnwritableScenesFileIsReportedAndIgnored) {
  const std::string dir = fs::temp_directory_path().string();
  env.set("GUI_DEMO_SCENES", dir.c_str());
  newRunner();
  guitest::SdlLogCapture log;
  play("scene Anfang\nset name Weiter");
  EXPECT_EQ(runner->state, GuiDemoRunner::Finished);
  EXPECT_EQ(form.name->getText(), "Weiter");
  bool reported = false;
  for (const std::string& line : log.lines) reported |= line == "Demo: Szenendatei " + dir + " nicht schreibbar";
  EXPECT_TRUE(reported);
}

// Frames of 20 ms: the 0.1 s wait ends at kStart + 100, where the scene step runs and shows its
// title, stamped with that tick.
TEST_F(DemoPlayback, SceneTitleIsShownWithoutAScenesFile) {
  runner->loadFromString("wait 0.1\nscene \"Auf dem Bildschirm\"\nwait 1");
  for (int i = 0; i <= 10; ++i) runner->update(kStart + i * 20);
  EXPECT_EQ(runner->sceneTitle, "Auf dem Bildschirm");
  EXPECT_EQ(runner->sceneTitleTick, kStart + 100);
  // Plays on from kStart + 220 through the one second wait until the runner finishes.
  playDemo(engine, *runner, kStart + 220, 200, kFrameMs);
  EXPECT_EQ(runner->state, GuiDemoRunner::Finished);
  EXPECT_EQ(runner->sceneTitle, "") << "stopping takes the title away";
}

// With tracing on, one line is logged per step, six for six steps, each giving line and command,
// frame and tick, window position and size, and what lies under the cursor.
TEST_F(DemoPlayback, TraceLinesDescribeWindowAndCursor) {
  env.set("GUI_DEMO_TRACE", "1");
  newRunner();
  int wx = 0, wy = 0;
  SDL_GetWindowPosition(app->window, &wx, &wy);
  guitest::SdlLogCapture log;
  play("move_to ok 0.1\nclick\nmove_to mode 0.1\nclick\nmove 100 115 0.1\nscene \"Two words\"");
  std::vector<std::string> traces;
  for (const std::string& line : log.lines) {
    if (line.rfind("Demo-Trace", 0) == 0) traces.push_back(line);
  }
  ASSERT_EQ(traces.size(), 6u);
  // The window position comes from SDL and the size is the fixture's 320x240.
  const std::string window = " | Fenster " + std::to_string(wx) + "," + std::to_string(wy) + " 320x240";
  EXPECT_EQ(traces[0], "Demo-Trace Zeile 1: move_to ok 0.1 | Frame 1, 1000 ms" + window +
                           " | Cursor 160,120 auf GuiWindow");
  // The click after move_to ok finds the cursor on the centre of ok at 255,33.
  EXPECT_NE(traces[1].find(window + " | Cursor 255,33 auf GuiButton \"ok\""), std::string::npos) << traces[1];
  // The open drop-down is a popup of the window.
  EXPECT_NE(traces[5].find("Cursor 100,115 auf GuiComboBoxDropDown, offenes Popup"), std::string::npos)
      << traces[5];
  // The scene's title is printed without its quotes.
  EXPECT_NE(traces[5].find("Demo-Trace Zeile 6: scene Two words |"), std::string::npos) << traces[5];
}

TEST_F(DemoPlayback, TraceWithoutAWindow) {
  // An empty value still turns tracing on, as the expected line shows.
  env.set("GUI_DEMO_TRACE", "");
  newRunner();
  MainAppWindow = nullptr;
  engine.activeWindowId = 0;
  guitest::SdlLogCapture log;
  // "kein Fenster" stands in the trace where the window and cursor parts would go.
  runner->loadFromString("wait 0");
  runner->update(kStart);
  ASSERT_FALSE(log.lines.empty());
  EXPECT_EQ(log.lines[0], "Demo-Trace Zeile 1: wait 0 | kein Fenster");
}

// The video driver here gives no X11 window id, so nothing is written, no ".tmp" file is left
// behind and the failure is logged; windowIdWritten is set although nothing was written, and the
// second update adds no second report.
TEST_F(DemoPlayback, WindowIdIsReportedUnavailableOffX11) {
  const fs::path idFile = fs::temp_directory_path() / "trelvano-demo-window-id";
  // Removed first so a file left from an earlier run cannot satisfy the check.
  fs::remove(idFile);
  env.set("GUI_DEMO_WINDOW_ID_FILE", idFile.c_str());
  newRunner();
  guitest::SdlLogCapture log;
  runner->loadFromString("wait 0.1");
  runner->update(kStart);
  runner->update(kStart + kFrameMs);
  EXPECT_TRUE(runner->windowIdWritten);
  EXPECT_FALSE(fs::exists(idFile));
  EXPECT_FALSE(fs::exists(idFile.string() + ".tmp"));
  int reports = 0;
  for (const std::string& line : log.lines) {
    reports += line == "Demo: X11-Fenster-ID nicht verfügbar (" + idFile.string() + ")";
  }
  EXPECT_EQ(reports, 1) << "reported once, not every frame";
}

// A step waits until engine.injectedEvents is empty; the test empties it by hand between updates.
// stepIndex 1 means the first key is done and the second has not run.
TEST_F(DemoPlayback, StepsWaitForTheInjectedEventsToDrain) {
  runner->loadFromString("key a\nkey b\nset name x");
  runner->update(kStart);
  // The first key's press and release are queued; the second waits.
  EXPECT_EQ(engine.injectedEvents.size(), 2u);
  EXPECT_EQ(runner->stepIndex, 1u);
  runner->update(kStart + kFrameMs);
  // The queue still holds the first key's events, so the second key does not start.
  EXPECT_EQ(runner->stepIndex, 1u);
  engine.injectedEvents.clear();
  runner->update(kStart + 2 * kFrameMs);
  EXPECT_EQ(runner->stepIndex, 2u);
  engine.injectedEvents.clear();
  runner->update(kStart + 3 * kFrameMs);
  EXPECT_EQ(runner->state, GuiDemoRunner::Finished);
}

TEST_F(DemoPlayback, InjectedEventsCarryTheScriptWindowAndModifiers) {
  // Three steps, each checked after the queue is cleared, since a step runs only once the previous
  // one's events are gone.
  runner->loadFromString("key ctrl+shift+z\ntype \"Grüße\"\nwheel -2");
  runner->update(kStart);
  ASSERT_EQ(engine.injectedEvents.size(), 2u);
  const SDL_Event down = engine.injectedEvents[0], up = engine.injectedEvents[1];
  EXPECT_EQ(down.type, SDL_KEYDOWN);
  EXPECT_EQ(down.key.state, SDL_PRESSED);
  EXPECT_EQ(down.key.windowID, app->id);
  EXPECT_EQ(down.key.keysym.sym, SDLK_z);
  EXPECT_EQ(down.key.keysym.scancode, SDL_SCANCODE_Z);
  // The modifiers become their left-hand variants.
  EXPECT_EQ(down.key.keysym.mod, KMOD_LCTRL | KMOD_LSHIFT);
  EXPECT_EQ(up.type, SDL_KEYUP);
  EXPECT_EQ(up.key.state, SDL_RELEASED);
  engine.injectedEvents.clear();
  runner->update(kStart + kFrameMs);
  ASSERT_EQ(engine.injectedEvents.size(), 1u);
  EXPECT_EQ(engine.injectedEvents[0].type, SDL_TEXTINPUT);
  // The text is passed on as its UTF-8 bytes.
  EXPECT_STREQ(engine.injectedEvents[0].text.text, "Grüße");
  engine.injectedEvents.clear();
  runner->update(kStart + 2 * kFrameMs);
  ASSERT_EQ(engine.injectedEvents.size(), 1u);
  const SDL_MouseWheelEvent& wheel = engine.injectedEvents[0].wheel;
  EXPECT_EQ(engine.injectedEvents[0].type, SDL_MOUSEWHEEL);
  EXPECT_EQ(wheel.y, -2);
  EXPECT_EQ(wheel.x, 0);
  // The wheel position is the cursor's, in window coordinates: the middle of the window, 160,120.
  EXPECT_EQ(wheel.mouseX, 160);
  EXPECT_EQ(wheel.mouseY, 120);
  EXPECT_EQ(wheel.direction, Uint32(SDL_MOUSEWHEEL_NORMAL));
}

}  // namespace
