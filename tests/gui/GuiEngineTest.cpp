// GuiEngine: windows and their destruction, dialogs and modal state, the
// close button, fullscreen key, event routing and source, the paced main
// loop, and the --window-size option.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "FakeDemoHooks.h"
#include "GuiDialog.h"
#include "GuiEvents.h"
#include "HeadlessEngine.h"
#include "ProbeWidget.h"
#include "SdlLogCapture.h"

using namespace guitest;

namespace {

class EngineTest : public ::testing::Test {
 protected:
  // Clears the MainAppWindow global after every test, because tests set it to a window of their
  // own engine and that window is gone once the engine is destroyed.
  void TearDown() override { MainAppWindow = nullptr; }
};

// ---------------------------------------------------------------------------
// Pure helpers: --window-size and centring

struct SizeCase {
  // The text handed to parseWindowSize; PrintTo shows it in the names of failing cases.
  const char* text;
  // The expected return value; w, h and fullscreen are compared only when it is true.
  bool ok;
  int w, h;
  bool fullscreen;
};

// Lets gtest print a failing case as its quoted text instead of as raw bytes of the struct.
void PrintTo(const SizeCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class ParseWindowSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ParseWindowSizeTest, ParsesOrLeavesTheOutputsAlone) {
  const SizeCase& c = GetParam();
  // The outputs start with values that no case expects, so a rejected text that still wrote any
  // output shows up as a changed -5, -6 or true.
  int w = -5, h = -6;
  bool fullscreen = false;
  EXPECT_EQ(GuiEngine::parseWindowSize(c.text, w, h, fullscreen), c.ok) << "\"" << c.text << "\"";
  if (c.ok) {
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
    EXPECT_EQ(fullscreen, c.fullscreen);
  } else {
    EXPECT_EQ(w, -5);
    EXPECT_EQ(h, -6);
    EXPECT_FALSE(fullscreen);
  }
}

// The accepted widths and heights are 1 to 8192, both ends included. Leading zeros are allowed
// ("0800x0600" gives 800x600). There must be exactly one lower-case x with digits on both sides. A
// leading space, "*" as the separator and "Fullscreen" with a capital letter are all rejected. A
// number too large for an int ("99999999999") is also rejected rather than wrapped. "fullscreen"
// reports a size of 0x0 with the flag set.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseWindowSizeTest,
    ::testing::Values(SizeCase{"800x600", true, 800, 600, false},
                      SizeCase{"fullscreen", true, 0, 0, true},
                      SizeCase{"1x1", true, 1, 1, false},
                      SizeCase{"8192x8192", true, 8192, 8192, false},
                      SizeCase{"0800x0600", true, 800, 600, false},
                      SizeCase{"8193x600", false, 0, 0, false}, SizeCase{"0x600", false, 0, 0, false},
                      SizeCase{"800x", false, 0, 0, false}, SizeCase{"x600", false, 0, 0, false},
                      SizeCase{"800x600x", false, 0, 0, false}, SizeCase{"800*600", false, 0, 0, false},
                      SizeCase{"800xx600", false, 0, 0, false}, SizeCase{" 800x600", false, 0, 0, false},
                      SizeCase{"99999999999x600", false, 0, 0, false},
                      SizeCase{"Fullscreen", false, 0, 0, false}, SizeCase{"", false, 0, 0, false}));

struct ArgsCase {
  // The arguments after argv[0]; the test puts a program name in front of them.
  std::vector<std::string> args;  // without argv[0]
  bool ok;
  // The arguments expected to remain, in their original order, once --window-size and its value
  // have been taken out.
  std::vector<std::string> rest;  // what stays after argv[0] on success
  // The exact last SDL log line expected on failure; it is unused for cases that succeed.
  const char* message;            // logged on failure
  // The expected startWidth and startHeight; 0, 0 means no size was given.
  int w, h;
  bool fullscreen;
};

void PrintTo(const ArgsCase& c, std::ostream* out) {
  *out << "args:";
  for (const std::string& a : c.args) *out << " \"" << a << '"';
}

// Combines EngineTest's TearDown with parameters, since takeCommandLineOptions runs on an engine
// that opens SDL.
class TakeOptionsTest : public EngineTest, public ::testing::WithParamInterface<ArgsCase> {};

TEST_P(TakeOptionsTest, TakesWindowSizeAndKeepsTheRestInOrder) {
  const ArgsCase& c = GetParam();
  HeadlessEngine engine;
  std::vector<std::string> storage{"trelvano.bin"};
  storage.insert(storage.end(), c.args.begin(), c.args.end());
  std::vector<char*> argv;
  for (std::string& s : storage) argv.push_back(s.data());
  // Ends argv with a null pointer, as main receives it, so the test can check that argv[argc] is
  // still null after the options were removed.
  argv.push_back(nullptr);
  int argc = int(storage.size());
  SdlLogCapture log;
  // On success the engine moves the remaining arguments down over the removed option, lowers argc
  // to match and sets the start size. On failure it returns false and logs why.
  EXPECT_EQ(engine.takeCommandLineOptions(argc, argv.data()), c.ok);
  if (c.ok) {
    ASSERT_EQ(argc, int(c.rest.size()) + 1);
    for (size_t i = 0; i < c.rest.size(); ++i) EXPECT_EQ(argv[i + 1], c.rest[i]);
    EXPECT_EQ(argv[size_t(argc)], nullptr);
    EXPECT_EQ(engine.startWidth, c.w);
    EXPECT_EQ(engine.startHeight, c.h);
    EXPECT_EQ(engine.startFullscreen, c.fullscreen);
  } else {
    // A rejected command line leaves argc unchanged, so the caller still sees every argument it
    // passed in.
    EXPECT_EQ(argc, int(storage.size())) << "argv stays as it was";
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.back(), c.message);
  }
}

// The log lines are compared in full, so these strings must match the engine's messages character
// for character.
const char kTwice[] = "--window-size darf nur einmal angegeben werden";
const char kBad[] = "--window-size braucht BREITExHOEHE (1 bis 8192) oder fullscreen";

// The option may stand anywhere, and the arguments around it keep their order (a.gpx, --log, x). A
// second --window-size yields kTwice even when both values are valid. A --window-size with nothing
// after it at the end yields kBad, just like an empty value. With no option at all the start size
// stays 0x0.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, TakeOptionsTest,
    ::testing::Values(
        ArgsCase{{"--window-size", "800x600"}, true, {}, "", 800, 600, false},
        ArgsCase{{"a.gpx", "--window-size", "fullscreen", "--log", "x"}, true, {"a.gpx", "--log", "x"}, "", 0, 0, true},
        ArgsCase{{"one", "two"}, true, {"one", "two"}, "", 0, 0, false},
        ArgsCase{{}, true, {}, "", 0, 0, false},
        ArgsCase{{"--window-size", "800x600", "--window-size", "640x480"}, false, {}, kTwice, 0, 0, false},
        ArgsCase{{"--window-size", "8193x600"}, false, {}, kBad, 0, 0, false},
        ArgsCase{{"--window-size", "0x600"}, false, {}, kBad, 0, 0, false},
        ArgsCase{{"--window-size", "800x"}, false, {}, kBad, 0, 0, false},
        ArgsCase{{"--window-size", "800x600x"}, false, {}, kBad, 0, 0, false},
        ArgsCase{{"--window-size", "800*600"}, false, {}, kBad, 0, 0, false},
        ArgsCase{{"--window-size", ""}, false, {}, kBad, 0, 0, false},
        ArgsCase{{"x.gpx", "--window-size"}, false, {}, kBad, 0, 0, false}));

struct CenterCase {
  SDL_Rect parent, bounds;
  // The size of the window being centred.
  int w, h;
  // The expected top-left corner that GuiCenterOver writes.
  int x, y;
};

void PrintTo(const CenterCase& c, std::ostream* out) {
  *out << c.w << "x" << c.h << " over " << c.parent.x << "," << c.parent.y << " " << c.parent.w << "x"
       << c.parent.h << " in " << c.bounds.x << "," << c.bounds.y << " " << c.bounds.w << "x" << c.bounds.h;
}

class CenterOverTest : public ::testing::TestWithParam<CenterCase> {};

TEST_P(CenterOverTest, CentresInsideTheBounds) {
  const CenterCase& c = GetParam();
  int x = 0, y = 0;
  GuiCenterOver(c.parent, c.bounds, c.w, c.h, x, y);
  EXPECT_EQ(x, c.x);
  EXPECT_EQ(y, c.y);
}

// Worked cases. First: 100+(400-200)/2=200 and 100+(300-100)/2=200. Second: (401-200)/2 truncates
// to 100, and empty bounds mean no clamping. Third: x=1800+50=1850 is pulled back to
// 1920-300=1620, and y=0+50=50. Fourth: both coordinates are negative and are clamped to 0. Fifth:
// a window larger than the bounds is pinned to the bounds' origin. Sixth: 100+(100-300)/2=0 is
// raised to the bounds' 50 and 60.
INSTANTIATE_TEST_SUITE_P(
    Rects, CenterOverTest,
    ::testing::Values(
        CenterCase{{100, 100, 400, 300}, {0, 0, 1920, 1080}, 200, 100, 200, 200},
        CenterCase{{100, 100, 401, 301}, {0, 0, 0, 0}, 200, 100, 200, 200},  // truncation, no bounds
        CenterCase{{1800, 0, 400, 300}, {0, 0, 1920, 1080}, 300, 200, 1620, 50},  // kept on screen
        CenterCase{{-300, -200, 400, 300}, {0, 0, 1920, 1080}, 300, 200, 0, 0},
        CenterCase{{0, 0, 400, 300}, {0, 0, 200, 100}, 500, 400, 0, 0},  // larger than the bounds
        CenterCase{{100, 100, 100, 100}, {50, 60, 1000, 800}, 300, 300, 50, 60}));

// ---------------------------------------------------------------------------
// Construction and fonts

TEST_F(EngineTest, ConstructionOpensTheDefaultFontAndFace) {
  HeadlessEngine engine;
  EXPECT_NE(GuiDefaultFont, nullptr);
  EXPECT_NE(GuiDefaultFace, nullptr);
  // A real font opened at a usual size is taller than 10 pixels; this rules out a font that loaded
  // but is empty.
  EXPECT_EQ(TTF_FontHeight(GuiDefaultFont) > 10, true);
}

TEST_F(EngineTest, MissingFontIsReportedAndTheEngineStillRuns) {
  const auto previous = std::filesystem::current_path();
  // Running from the temp directory makes the default font fail to load; the test relies on font
  // loading depending on the working directory.
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  // Captures stderr so the German error message can be checked after the engine is gone.
  testing::internal::CaptureStderr();
  {
    // The scope ends the engine before stderr is read, so anything it prints while shutting down
    // is captured as well.
    HeadlessEngine engine(false);
    EXPECT_EQ(GuiDefaultFont, nullptr);
    EXPECT_EQ(GuiDefaultFace, nullptr);
    AppWindow* app = engine.openWindow();
    ASSERT_NE(app, nullptr);
    auto* w = app->main_window->addChild(new ProbeWidget(1, 0, 0, 50, 50));
    w->setTooltip("no font");
    // Hovering over the widget and then advancing its clock from 0 to 600 ms passes the tooltip
    // delay, so the tooltip becomes due while no font is loaded.
    route(*app->main_window, motion(app->id, 5, 5));
    app->main_window->update(0);
    app->main_window->update(600);
    app->main_window->render(app->renderer);  // tooltip without a font: nothing drawn
  }
  const std::string err = testing::internal::GetCapturedStderr();
  // Restores the working directory before the check, so later tests load the font as usual.
  std::filesystem::current_path(previous);
  EXPECT_NE(err.find("Schriftart konnte nicht geladen werden: "), std::string::npos) << err;
}

// ---------------------------------------------------------------------------
// Windows

TEST_F(EngineTest, CreatedWindowsAreRegisteredInOrder) {
  HeadlessEngine engine;
  AppWindow* first = engine.openWindow(320, 200, "first");
  AppWindow* second = engine.openWindow(100, 80, "second");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first->id, 0u);
  EXPECT_EQ(engine.windows.size(), 2u);
  EXPECT_EQ(GuiGlobalWindowList, (std::vector<AppWindow*>{first, second}));
  // The first window opened becomes active without any focus event.
  EXPECT_EQ(engine.activeWindowId, first->id) << "the first window becomes active";
  EXPECT_EQ(GuiFindWindowById(second->id), second);
  EXPECT_EQ(GuiFindWindowById(0), nullptr);
  EXPECT_EQ(first->title, "first");
  EXPECT_EQ(first->w, 320);
  EXPECT_EQ(first->background.r, 20);
  // The root widget of every window has the id -1, which keeps it apart from the ids given to
  // child widgets.
  EXPECT_EQ(first->main_window->id, -1);
  EXPECT_EQ(first->main_window->w, 320);
  EXPECT_EQ(first->main_window->engine, &engine);
  EXPECT_EQ(cairo_image_surface_get_width(first->csurface), 320);
  // A stride of width*4 means 32-bit pixels with no row padding, the layout the window's surface
  // is copied from.
  EXPECT_EQ(cairo_image_surface_get_stride(first->csurface), 320 * 4);
  // The SDL window carries a pointer back to its AppWindow under the key "AppWindow".
  EXPECT_EQ(static_cast<AppWindow*>(SDL_GetWindowData(first->window, "AppWindow")), first);
  int lw = 0, lh = 0;
  // The renderer's logical size equals the requested window size, so drawing coordinates stay in
  // window pixels.
  SDL_RenderGetLogicalSize(second->renderer, &lw, &lh);
  EXPECT_EQ(lw, 100);
  EXPECT_EQ(lh, 80);
}

// A global because GuiTextureDestroyer is a plain function pointer and cannot capture a vector.
std::vector<SDL_Texture*> gDestroyed;

void recordingDestroyer(SDL_Texture* texture) {
  // The renderer must still exist: querying the texture would touch freed
  // memory (caught by AddressSanitizer) if the renderer had gone first.
  int w = 0;
  // SDL_QueryTexture returns 0 only for a texture that is still valid.
  EXPECT_EQ(SDL_QueryTexture(texture, nullptr, nullptr, &w, nullptr), 0);
  gDestroyed.push_back(texture);
  SDL_DestroyTexture(texture);
}

// Both the widget's cache texture and a texture retired earlier must each be destroyed exactly
// once, and before the renderer goes away.
TEST_F(EngineTest, DestroyingAWindowDestroysRetiredTexturesBeforeTheRenderer) {
  HeadlessEngine engine;
  AppWindow* main = engine.openWindow();
  AppWindow* other = engine.openWindow();
  const Uint32 mainId = main->id;
  auto* widget = main->main_window->addChild(new ProbeWidget(1, 0, 0, 10, 10));
  widget->cacheTexture =
      SDL_CreateTexture(main->renderer, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, 10, 10);
  SDL_Texture* cache = widget->cacheTexture;
  SDL_Texture* earlier =
      SDL_CreateTexture(main->renderer, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, 4, 4);
  // A retired texture is not destroyed at once; it waits in the renderer's retire bins, so
  // destroying the window must empty those bins.
  GuiRetireTexture(main->renderer, earlier);
  gDestroyed.clear();
  // Installs the recording destroyer only for this destruction and puts the previous one back
  // right after.
  const GuiTextureDestroyer previous = GuiSetTextureDestroyer(recordingDestroyer);
  // Lets the test check that destroying the main window also clears the MainAppWindow global.
  MainAppWindow = main;

  EXPECT_TRUE(engine.destroyWindow(mainId));
  GuiSetTextureDestroyer(previous);
  EXPECT_EQ(std::count(gDestroyed.begin(), gDestroyed.end(), cache), 1);
  EXPECT_EQ(std::count(gDestroyed.begin(), gDestroyed.end(), earlier), 1);
  EXPECT_EQ(engine.windows.count(mainId), 0u);
  EXPECT_EQ(GuiGlobalWindowList, (std::vector<AppWindow*>{other}));
  EXPECT_EQ(MainAppWindow, nullptr);
  EXPECT_EQ(engine.activeWindowId, other->id) << "another window becomes active";
  // A second destroy of the same id finds nothing and returns false instead of touching freed
  // memory.
  EXPECT_FALSE(engine.destroyWindow(mainId)) << "unknown id";
}

TEST_F(EngineTest, DestroyRequestsWaitForTheNextProcessing) {
  HeadlessEngine engine;
  AppWindow* a = engine.openWindow();
  const Uint32 id = a->id;
  // requestDestroy only queues the id, so a window can ask for its own destruction while its
  // handlers are still on the stack.
  engine.requestDestroy(id);
  EXPECT_EQ(engine.windows.count(id), 1u);
  engine.processDestroyRequests();
  EXPECT_EQ(engine.windows.count(id), 0u);
  EXPECT_TRUE(engine.destroyRequests.empty());
  // With no window left, the active id falls back to 0.
  EXPECT_EQ(engine.activeWindowId, 0u);
}

TEST_F(EngineTest, ResizeAppWindowRebuildsTheDrawingSurface) {
  HeadlessEngine engine;
  AppWindow* a = engine.openWindow(100, 50);
  cairo_surface_t* before = a->csurface;
  // Resizing to the current size keeps the same cairo surface, so nothing is rebuilt.
  engine.resizeAppWindow(a, 100, 50);
  EXPECT_EQ(a->csurface, before) << "unchanged size: nothing rebuilt";
  // A negative size and a null window are both ignored; the checks below confirm that the width
  // stayed at 100.
  engine.resizeAppWindow(a, -1, 20);
  engine.resizeAppWindow(nullptr, 20, 20);
  EXPECT_EQ(a->w, 100);
  engine.resizeAppWindow(a, 64, 48);
  EXPECT_EQ(a->w, 64);
  EXPECT_EQ(cairo_image_surface_get_width(a->csurface), 64);
  EXPECT_EQ(cairo_image_surface_get_height(a->csurface), 48);
  int lw = 0, lh = 0;
  SDL_RenderGetLogicalSize(a->renderer, &lw, &lh);
  EXPECT_EQ(lw, 64);
  EXPECT_EQ(lh, 48);
}

TEST_F(EngineTest, StartSizeIsAppliedOnceToTheMainWindow) {
  HeadlessEngine engine;
  AppWindow* a = engine.openWindow(200, 100);
  engine.startWidth = 320;
  engine.startHeight = 240;
  // Without a MainAppWindow the start size is not applied and stays pending, so a later call can
  // still apply it.
  engine.applyStartWindowSize();
  EXPECT_FALSE(engine.startSizeApplied) << "waits for the main window";
  // Once the main window exists the size is applied once and startSizeApplied is set, so later
  // calls change nothing.
  MainAppWindow = a;
  engine.applyStartWindowSize();
  EXPECT_TRUE(engine.startSizeApplied);
  EXPECT_EQ(a->w, 320);
  EXPECT_EQ(a->h, 240);
  EXPECT_EQ(a->main_window->w, 320);
}

// ---------------------------------------------------------------------------
// Dialogs and the modal state

TEST_F(EngineTest, DialogIsCentredOverTheMainWindowUnlessPlaced) {
  HeadlessEngine engine;
  MainAppWindow = engine.createAppWindow(&engine, "main", 100, 100, 400, 300, SDL_WINDOW_HIDDEN,
                                         SDL_Color{0, 0, 0, 255});
  // Any SDL_WINDOWPOS_CENTERED value is replaced by the position centred over the main window; an
  // explicit coordinate is kept as it is.
  int x = SDL_WINDOWPOS_CENTERED, y = 37;
  // With a 400x300 main window and a 200x100 dialog the offset is (400-200)/2=100 and
  // (300-100)/2=100 from the main window's corner.
  engine.resolveDialogPosition(x, y, 200, 100);
  int mx = 0, my = 0;
  SDL_GetWindowPosition(MainAppWindow->window, &mx, &my);
  EXPECT_EQ(x, mx + 100);
  EXPECT_EQ(y, 37) << "an explicit position is kept";
  // The display-specific centred value is treated the same way as the plain one.
  x = SDL_WINDOWPOS_CENTERED_DISPLAY(1);
  y = SDL_WINDOWPOS_CENTERED;
  engine.resolveDialogPosition(x, y, 200, 100);
  EXPECT_EQ(x, mx + 100);
  EXPECT_EQ(y, my + 100);

  // createAppDialogAs makes the window's root a widget of the given GuiDialog type and places it
  // by the same centring rule.
  AppWindow* dialog = GuiEngine::createAppDialogAs<GuiDialog>(&engine, "dialog", SDL_WINDOWPOS_CENTERED,
                                                              SDL_WINDOWPOS_CENTERED, 200, 100);
  ASSERT_NE(dialog, nullptr);
  EXPECT_NE(dynamic_cast<GuiDialog*>(dialog->main_window), nullptr);
  // A dialog made without a background colour gets a grey whose red part is 200.
  EXPECT_EQ(dialog->main_window->bgColor.r, 200);
  int dx = 0, dy = 0;
  SDL_GetWindowPosition(dialog->window, &dx, &dy);
  EXPECT_EQ(dx, mx + 100);
  EXPECT_EQ(dy, my + 100);
}

class ModalTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    main = engine.openWindow(400, 300, "main");
    MainAppWindow = main;
    dialog = GuiEngine::createAppDialog(&engine, "dialog", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        200, 100, SDL_WINDOW_HIDDEN, SDL_Color{200, 200, 200, 255});
    ASSERT_NE(dialog, nullptr);
    dialogRoot = dynamic_cast<GuiDialog*>(dialog->main_window);
    ASSERT_NE(dialogRoot, nullptr);
    // Like the application: a closed dialog's window is destroyed.
    engine.eventHook = [this](AppWindow*, GuiEvent& e) {
      // A modal dialog's close only reports GUI_CMD_MODAL_CLOSED; this hook, like the application,
      // then queues the window for destruction.
      if (e.type == GE_Command && e.cmd.cmd_id == GUI_CMD_MODAL_CLOSED) engine.requestDestroy(e.window_id);
    };
  }

  HeadlessEngine engine;
  AppWindow* main = nullptr;
  AppWindow* dialog = nullptr;
  GuiDialog* dialogRoot = nullptr;
};

// Opening a modal dialog must not leave the main window with a held button or an active text field
// that keeps receiving keys.
TEST_F(ModalTest, OpenModalReleasesHeldButtonsAndParksTheEditable) {
  auto* held = main->main_window->addChild(new ProbeWidget(1, 0, 0, 100, 100));
  auto* edit = main->main_window->addChild(new EditableProbe(2, 200, 0, 100, 100));
  main->main_window->setFocus(edit);
  route(*main->main_window, press(main->id, 10, 10));
  ASSERT_EQ(main->main_window->capture, held);
  // openModal releases the captured widget by sending it a mouse-up and clears both the capture
  // and activeEditable.
  engine.openModal(dialogRoot);
  EXPECT_EQ(engine.modalWindow, dialogRoot);
  EXPECT_EQ(main->main_window->capture, nullptr);
  ASSERT_EQ(held->count(SDL_MOUSEBUTTONUP), 1);
  // The synthetic release carries -1, -1 as its raw position, so it never counts as a click inside
  // the widget.
  EXPECT_EQ(held->last().rawX, -1);
  EXPECT_EQ(held->last().rawY, -1);
  EXPECT_EQ(engine.activeEditable, nullptr);
}

TEST_F(ModalTest, CommandsOfOtherWindowsAreDroppedWhileModal) {
  engine.openModal(dialogRoot);
  // Commands from any window other than the modal one are dropped before they are recorded.
  main->main_window->dispatchCommand(GUI_CMD_BUTTON, 100, 0, nullptr);
  EXPECT_EQ(engine.countCommands(GUI_CMD_BUTTON), 0);
  dialogRoot->dispatchCommand(GUI_CMD_BUTTON, 1, 0, nullptr);
  EXPECT_EQ(engine.countCommands(GUI_CMD_BUTTON), 1);
  // After onAccept ends the modal state, commands from the main window pass again.
  dialogRoot->onAccept();
  main->main_window->dispatchCommand(GUI_CMD_BUTTON, 100, 0, nullptr);
  EXPECT_EQ(engine.countCommands(GUI_CMD_BUTTON), 2) << "after the dialog closed";
}

TEST_F(ModalTest, ClosingTheDialogReportsItsResultAndRestoresTheEditable) {
  auto* edit = main->main_window->addChild(new EditableProbe(2, 0, 0, 100, 100));
  main->main_window->setFocus(edit);
  engine.openModal(dialogRoot);
  // onAccept ends the modal state and gives the parked text field back to activeEditable.
  dialogRoot->onAccept();
  EXPECT_EQ(engine.modalWindow, nullptr);
  EXPECT_EQ(engine.activeEditable, static_cast<IEditable*>(edit));
  ASSERT_EQ(engine.countCommands(GUI_CMD_MODAL_CLOSED), 1);
  // The closing command reports the result in source_id, here the OK id, and the dialog itself as
  // its source.
  EXPECT_EQ(engine.events.back().cmd.source_id, GUI_ID_MODAL_OK);
  EXPECT_EQ(engine.events.back().cmd.source, dialogRoot);
  // Cancelling a dialog that is no longer modal sends nothing, so a result is never reported
  // twice.
  dialogRoot->onCancel();
  EXPECT_EQ(engine.countCommands(GUI_CMD_MODAL_CLOSED), 1) << "no longer modal: nothing more";
}

TEST_F(ModalTest, DestroyingTheModalWindowEndsTheModalState) {
  auto* edit = main->main_window->addChild(new EditableProbe(2, 0, 0, 100, 100));
  main->main_window->setFocus(edit);
  engine.openModal(dialogRoot);
  // Destroying the modal dialog's window has the same effect on the modal state as closing it.
  engine.destroyWindow(dialog->id);
  EXPECT_EQ(engine.modalWindow, nullptr);
  EXPECT_EQ(engine.activeEditable, static_cast<IEditable*>(edit));
}

TEST_F(ModalTest, DialogCloseButtonCancelsTheDialogInsteadOfQuitting) {
  const Uint32 dialogId = dialog->id;
  engine.openModal(dialogRoot);
  SDL_Event close = windowEvent(dialogId, SDL_WINDOWEVENT_CLOSE);
  // The engine handles the dialog's close button as a cancel; the fixture's hook then destroys the
  // window once MODAL_CLOSED arrives.
  engine.routeEvent(close);
  EXPECT_FALSE(engine.quitRequested);
  ASSERT_EQ(engine.countCommands(GUI_CMD_MODAL_CLOSED), 1);
  // The first command is searched for because events.back() is the close event, which is passed on
  // after the command.
  const auto closed = std::find_if(engine.events.begin(), engine.events.end(),
                                   [](const RecordedEvent& e) { return e.type == GE_Command; });
  EXPECT_EQ(closed->cmd.source_id, GuiDialog::kCancelledResult);
  EXPECT_EQ(engine.windows.count(dialogId), 0u) << "the dialog's window is gone";
  EXPECT_EQ(engine.modalWindow, nullptr);
  EXPECT_EQ(engine.windows.count(main->id), 1u);
  // The close event still reaches the application, but with its kind changed to NONE, so no
  // handler treats it as a close request.
  EXPECT_EQ(engine.events.back().windowEventKind, SDL_WINDOWEVENT_NONE)
      << "the close request is passed on defused";
}

TEST_F(ModalTest, CloseButtonOfANonModalDialogClosesOnlyThatWindow) {
  const Uint32 dialogId = dialog->id;
  // With the hook removed nobody calls requestDestroy, so the window's disappearance below is done
  // by the engine itself.
  engine.eventHook = nullptr;
  SDL_Event close = windowEvent(dialogId, SDL_WINDOWEVENT_CLOSE);
  engine.routeEvent(close);
  EXPECT_FALSE(engine.quitRequested);
  EXPECT_EQ(engine.windows.count(dialogId), 0u);
}

// A dialog that is busy and refuses to be cancelled.
class StubbornDialog : public GuiDialog {
 public:
  using GuiDialog::GuiDialog;
  int cancels = 0;
  // Does not call the base onCancel, so the dialog neither closes nor reports a result.
  void onCancel() override { ++cancels; }
};

TEST_F(EngineTest, CloseButtonRespectsADialogThatStaysOpen) {
  HeadlessEngine engine;
  MainAppWindow = engine.openWindow();
  AppWindow* dialog = GuiEngine::createAppDialogAs<StubbornDialog>(&engine, "busy", SDL_WINDOWPOS_CENTERED,
                                                                   SDL_WINDOWPOS_CENTERED, 100, 80);
  auto* root = static_cast<StubbornDialog*>(dialog->main_window);
  engine.openModal(root);
  SDL_Event close = windowEvent(dialog->id, SDL_WINDOWEVENT_CLOSE);
  // The close button only calls onCancel; the dialog decides, and here it stays open and modal.
  engine.routeEvent(close);
  EXPECT_EQ(root->cancels, 1);
  EXPECT_EQ(engine.windows.count(dialog->id), 1u);
  EXPECT_EQ(engine.modalWindow, root);
  EXPECT_FALSE(engine.quitRequested);
}

TEST_F(ModalTest, CloseButtonOfTheMainWindowQuits) {
  engine.openModal(dialogRoot);
  SDL_Event close = windowEvent(main->id, SDL_WINDOWEVENT_CLOSE);
  engine.routeEvent(close);
  EXPECT_TRUE(engine.quitRequested);
  // The main window's close requests the quit but destroys no window; both still exist.
  EXPECT_EQ(engine.windows.size(), 2u);
}

// The modal rules the engine applies for any application: while a dialog
// is open, what the user does in another window is dropped and what the
// window system tells that window is not; the dialog itself gets all.
struct ModalInputCase {
  const char* name;
  // Builds the event for the window id it is given, so the same kind of event can be aimed at the
  // main window and at the dialog.
  SDL_Event (*make)(Uint32 window);
  // Whether isUserInput counts the event as something the user did, which is what the modal rules
  // drop.
  bool userInput;
};

void PrintTo(const ModalInputCase& c, std::ostream* out) { *out << c.name; }

class ModalInputTest : public ModalTest, public ::testing::WithParamInterface<ModalInputCase> {};

TEST_P(ModalInputTest, OnlyUserInputOfOtherWindowsIsDropped) {
  const ModalInputCase& c = GetParam();
  SDL_Event toMain = c.make(main->id);
  SDL_Event toDialog = c.make(dialog->id);
  EXPECT_EQ(GuiEngine::isUserInput(toMain), c.userInput);
  GuiEvent mainEvent;
  mainEvent.raw = &toMain;
  GuiEvent dialogEvent;
  dialogEvent.raw = &toDialog;
  // applyModalRules returns true when it drops the event; with no dialog open it drops nothing.
  EXPECT_FALSE(engine.applyModalRules(main, mainEvent)) << "no dialog open";
  engine.openModal(dialogRoot);
  // inputBlockedByModal and applyModalRules must agree for every kind of event.
  EXPECT_EQ(engine.inputBlockedByModal(main, mainEvent), c.userInput);
  EXPECT_EQ(engine.applyModalRules(main, mainEvent), c.userInput);
  EXPECT_FALSE(engine.applyModalRules(dialog, dialogEvent)) << "the dialog gets everything";
  dialogRoot->onCancel();
  EXPECT_FALSE(engine.applyModalRules(main, mainEvent)) << "the dialog closed";
}

// Keys, text, motion, presses, releases and the wheel are user input. Window events (exposed, size
// change, focus lost) and a user event without a window are not input, so they still reach a
// window behind the dialog.
INSTANTIATE_TEST_SUITE_P(
    Events, ModalInputTest,
    ::testing::Values(
        ModalInputCase{"key down", [](Uint32 w) { return key(w, SDLK_a); }, true},
        ModalInputCase{"key up",
                       [](Uint32 w) {
                         // A key release is made from the key press by changing only its type.
                         SDL_Event e = key(w, SDLK_a);
                         e.type = SDL_KEYUP;
                         return e;
                       },
                       true},
        ModalInputCase{"typed text", [](Uint32 w) { return text(w, "a"); }, true},
        ModalInputCase{"motion", [](Uint32 w) { return motion(w, 10, 10); }, true},
        ModalInputCase{"press", [](Uint32 w) { return press(w, 10, 10); }, true},
        ModalInputCase{"release", [](Uint32 w) { return release(w, 10, 10, SDL_BUTTON_RIGHT); }, true},
        ModalInputCase{"wheel", [](Uint32 w) { return wheel(w, 10, 10, 1); }, true},
        ModalInputCase{"exposed", [](Uint32 w) { return windowEvent(w, SDL_WINDOWEVENT_EXPOSED); }, false},
        ModalInputCase{"resized", [](Uint32 w) { return windowEvent(w, SDL_WINDOWEVENT_SIZE_CHANGED, 300, 200); },
                       false},
        ModalInputCase{"focus lost", [](Uint32 w) { return windowEvent(w, SDL_WINDOWEVENT_FOCUS_LOST); }, false},
        ModalInputCase{"user event", [](Uint32) { return userEvent(1); }, false}));

// A dialog that records the commands that reach onCommand.
class RecordingDialog : public GuiDialog {
 public:
  using GuiDialog::GuiDialog;
  std::vector<int> commands;
  // Records source_id, so the test can see which buttons reached the dialog's onCommand.
  void onCommand(GuiEvent& event) override { commands.push_back(event.cmd.source_id); }
};

TEST_F(EngineTest, TheModalDialogGetsItsOwnCommands) {
  HeadlessEngine engine;
  AppWindow* main = engine.openWindow();
  MainAppWindow = main;
  AppWindow* window = GuiEngine::createAppDialogAs<RecordingDialog>(&engine, "rules", SDL_WINDOWPOS_CENTERED,
                                                                    SDL_WINDOWPOS_CENTERED, 100, 80);
  auto* dialog = static_cast<RecordingDialog*>(window->main_window);
  // Like an application: the rules first, in the engine's onEvent.
  int taken = 0;
  // Counts the events that the modal rules take, the way an application's onEvent would apply the
  // rules before anything else.
  engine.eventHook = [&](AppWindow* target, GuiEvent& e) { taken += engine.applyModalRules(target, e); };
  engine.openModal(dialog);

  // A button of the modal dialog is passed to its onCommand and counted as taken by the rules.
  dialog->dispatchCommand(GUI_CMD_BUTTON, 42, 0, nullptr);
  EXPECT_EQ(dialog->commands, std::vector<int>{42}) << "a button of its own goes to onCommand";
  EXPECT_EQ(taken, 1);
  // The main window's command is dropped before the hook runs, so taken stays 1.
  main->main_window->dispatchCommand(GUI_CMD_BUTTON, 43, 0, nullptr);
  EXPECT_EQ(taken, 1) << "the main window's commands never arrive";

  // GUI_ID_MODAL_CANCEL and GUI_ID_MODAL_OK are handled by the dialog itself. They close it
  // instead of reaching onCommand.
  dialog->dispatchCommand(GUI_CMD_BUTTON, GUI_ID_MODAL_CANCEL, 0, nullptr);
  EXPECT_EQ(engine.modalWindow, nullptr) << "Cancel closes it";
  ASSERT_EQ(engine.countCommands(GUI_CMD_MODAL_CLOSED), 1);
  EXPECT_EQ(engine.events.back().cmd.source_id, GuiDialog::kCancelledResult);
  // The Cancel button was taken by the rules; the MODAL_CLOSED command that follows is left to the
  // application.
  EXPECT_EQ(taken, 2) << "the button was taken, the closing command is the application's";

  engine.openModal(dialog);
  dialog->dispatchCommand(GUI_CMD_BUTTON, GUI_ID_MODAL_OK, 0, nullptr);
  EXPECT_EQ(engine.modalWindow, nullptr) << "OK closes it";
  ASSERT_EQ(engine.countCommands(GUI_CMD_MODAL_CLOSED), 2);
  EXPECT_EQ(engine.events.back().cmd.source_id, GUI_ID_MODAL_OK);
  EXPECT_EQ(dialog->commands, std::vector<int>{42}) << "neither button reached onCommand";
}

// ---------------------------------------------------------------------------
// Fullscreen key

class FullscreenKeyTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    main = engine.openWindow(400, 300, "main");
    MainAppWindow = main;
  }
  // Either fullscreen flag counts, since the toggle may use desktop fullscreen or real fullscreen.
  bool fullscreen() const {
    return SDL_GetWindowFlags(main->window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
  HeadlessEngine engine;
  AppWindow* main = nullptr;
};

TEST_F(FullscreenKeyTest, PlainF11TogglesOnceAndSwallowsRepeats) {
  ASSERT_FALSE(fullscreen());
  EXPECT_TRUE(engine.handleFullscreenKey(key(main->id, SDLK_F11)));
  EXPECT_TRUE(fullscreen());
  // The fourth argument marks the key as auto-repeat. A repeat is consumed, so it reaches nobody,
  // but it does not toggle fullscreen again.
  EXPECT_TRUE(engine.handleFullscreenKey(key(main->id, SDLK_F11, KMOD_NONE, true)));
  EXPECT_TRUE(fullscreen()) << "a repeat is consumed without toggling";
  EXPECT_TRUE(engine.handleFullscreenKey(key(main->id, SDLK_F11)));
  EXPECT_FALSE(fullscreen());
}

// The engine leaves F11 to the application in each of these cases: with Ctrl or Shift held, for
// another key, for an unknown window, while a dialog is modal, while a demo runner is set, and
// with fullscreenKey set to 0.
TEST_F(FullscreenKeyTest, OtherCasesAreNotConsumed) {
  EXPECT_FALSE(engine.handleFullscreenKey(key(main->id, SDLK_F11, KMOD_LCTRL)));
  EXPECT_FALSE(engine.handleFullscreenKey(key(main->id, SDLK_F11, KMOD_RSHIFT)));
  EXPECT_FALSE(engine.handleFullscreenKey(key(main->id, SDLK_F10)));
  EXPECT_FALSE(engine.handleFullscreenKey(key(main->id + 1000, SDLK_F11)));
  // Any modal root blocks the key; pointing it at the main window's own root is enough for this
  // check.
  engine.modalWindow = main->main_window;
  EXPECT_FALSE(engine.handleFullscreenKey(key(main->id, SDLK_F11)));
  engine.modalWindow = nullptr;
  FakeDemoHooks hooks;
  engine.demoRunner = &hooks;
  EXPECT_FALSE(engine.handleFullscreenKey(key(main->id, SDLK_F11)));
  engine.demoRunner = nullptr;
  // fullscreenKey 0 switches the shortcut off.
  engine.fullscreenKey = 0;
  EXPECT_FALSE(engine.handleFullscreenKey(key(main->id, SDLK_F11)));
  EXPECT_FALSE(fullscreen());
}

TEST_F(FullscreenKeyTest, ConsumedKeyNeverReachesTheApplication) {
  SDL_Event plain = key(main->id, SDLK_F11);
  engine.routeEvent(plain);
  SDL_Event withCtrl = key(main->id, SDLK_F11, KMOD_LCTRL);
  engine.routeEvent(withCtrl);
  // routeEvent records only the key that handleFullscreenKey did not consume.
  EXPECT_EQ(engine.countRaw(SDL_KEYDOWN), 1) << "only the Ctrl+F11 press is passed on";
}

// ---------------------------------------------------------------------------
// Event routing and the event source

TEST_F(EngineTest, EventsWithoutAWindowGoToTheActiveWindow) {
  HeadlessEngine engine;
  AppWindow* a = engine.openWindow();
  AppWindow* b = engine.openWindow();
  SDL_Event user = userEvent(5);
  engine.routeEvent(user);
  ASSERT_EQ(engine.events.size(), 1u);
  EXPECT_EQ(engine.events[0].window, a);
  // An event without a window goes to the active window; the recorded windowId stays 0 to show
  // that the event only routed there and did not name it.
  EXPECT_EQ(engine.events[0].windowId, 0u) << "routed, not named";

  SDL_Event pressB = press(b->id, 1, 1);
  engine.routeEvent(pressB);
  // A press and a focus gain each make their window the active one, and later events without a
  // window follow that choice.
  EXPECT_EQ(engine.activeWindowId, b->id) << "a press activates its window";
  SDL_Event focusA = windowEvent(a->id, SDL_WINDOWEVENT_FOCUS_GAINED);
  engine.routeEvent(focusA);
  EXPECT_EQ(engine.activeWindowId, a->id);
  engine.routeEvent(user);
  EXPECT_EQ(engine.events.back().window, a);
  SDL_Event keyB = key(b->id, SDLK_x);
  engine.routeEvent(keyB);
  // A key event carries its own window id and goes to that window even when another one is active.
  EXPECT_EQ(engine.events.back().window, b) << "a key names its own window";
  EXPECT_EQ(engine.events.back().windowId, b->id);
}

TEST_F(EngineTest, QuitGoesToTheActiveWindowOrEndsTheProgramWithoutOne) {
  HeadlessEngine engine;
  engine.openWindow();
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  // While a window exists, SDL_QUIT is passed to the active window as an event and the engine does
  // not end the program.
  engine.routeEvent(quit);
  EXPECT_FALSE(engine.quitRequested);
  EXPECT_EQ(engine.countRaw(SDL_QUIT), 1);
  // Once the last window is destroyed no window can take the quit, so the engine requests it
  // itself.
  engine.destroyWindow(engine.activeWindowId);
  engine.routeEvent(quit);
  EXPECT_TRUE(engine.quitRequested);
}

TEST_F(EngineTest, SizeChangeResizesTheWindowAndItsRoot) {
  HeadlessEngine engine;
  AppWindow* a = engine.openWindow(200, 100);
  SDL_Event size = windowEvent(a->id, SDL_WINDOWEVENT_SIZE_CHANGED, 300, 150);
  engine.routeEvent(size);
  EXPECT_EQ(a->w, 300);
  EXPECT_EQ(a->main_window->h, 150);
  // A size change also starts a cooldown for the widget caches, the root's cacheCooldown set to
  // kResizeCacheCooldown.
  EXPECT_EQ(a->main_window->cacheCooldown, GuiWindow::kResizeCacheCooldown);
}

TEST_F(EngineTest, InjectedEventsComeFirstAndBypassTheFilter) {
  HeadlessEngine engine;
  AppWindow* a = engine.openWindow();
  FakeDemoHooks hooks;
  // With acceptReal false the fake demo hooks reject every real event, as a demo runner does while
  // it plays.
  hooks.acceptReal = false;
  engine.demoRunner = &hooks;
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  SDL_Event real = key(a->id, SDLK_r);
  SDL_PushEvent(&real);
  // Events in injectedEvents come out before SDL's queue and are not filtered, so a demo can feed
  // input while real input is blocked.
  engine.injectedEvents.push_back(key(a->id, SDLK_i));
  SDL_Event got;
  ASSERT_TRUE(engine.pollEvent(got));
  EXPECT_EQ(got.key.keysym.sym, SDLK_i);
  // The real key was taken from SDL's queue and shown to the hooks, but pollEvent did not return
  // it.
  EXPECT_FALSE(engine.pollEvent(got)) << "the real key is filtered out";
  EXPECT_GE(hooks.realEventsSeen, 1);
  engine.demoRunner = nullptr;
}

TEST_F(EngineTest, ConsecutiveMotionIsMergedButNeverAcrossAPress) {
  HeadlessEngine engine;
  AppWindow* a = engine.openWindow();
  SDL_PumpEvents();
  // Pumps and flushes the events from opening the window, so only the events pushed here are
  // polled.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  std::vector<SDL_Event> sent{motion(a->id, 1, 1), motion(a->id, 2, 2), press(a->id, 2, 2),
                              motion(a->id, 50, 50), motion(a->id, 60, 60)};
  for (SDL_Event& e : sent) SDL_PushEvent(&e);
  std::vector<std::pair<Uint32, int>> got;
  SDL_Event e;
  while (engine.pollEvent(e)) {
    if (e.type == SDL_MOUSEMOTION) got.emplace_back(e.type, e.motion.x);
    if (e.type == SDL_MOUSEBUTTONDOWN) got.emplace_back(e.type, e.button.x);
  }
  // Motions in a row collapse into the last one (x 1 then 2 becomes 2, and 50 then 60 becomes 60).
  // The press between them is never merged across.
  const std::vector<std::pair<Uint32, int>> expected{
      {SDL_MOUSEMOTION, 2}, {SDL_MOUSEBUTTONDOWN, 2}, {SDL_MOUSEMOTION, 60}};
  EXPECT_EQ(got, expected);
}

TEST_F(EngineTest, FrameRequestsLastIntoTheNextFrame) {
  HeadlessEngine engine;
  engine.frameOnDemand = true;
  // Two finishes clear any request left from the engine's start; as the next steps show, a request
  // survives one finishFrame.
  GuiEngine::finishFrame();
  GuiEngine::finishFrame();
  EXPECT_FALSE(engine.frameNeeded());
  // A request made while a frame is being produced keeps frameNeeded true through the next
  // finishFrame as well, so that change is drawn too.
  GuiEngine::requestFrame();  // while a frame is being produced
  EXPECT_TRUE(engine.frameNeeded());
  GuiEngine::finishFrame();
  EXPECT_TRUE(engine.frameNeeded()) << "also forces the next frame";
  GuiEngine::finishFrame();
  EXPECT_FALSE(engine.frameNeeded());
  // A running demo needs a frame in every iteration, whatever was requested.
  FakeDemoHooks hooks;
  hooks.running = true;
  engine.demoRunner = &hooks;
  EXPECT_TRUE(engine.frameNeeded());
  engine.demoRunner = nullptr;
  // Without frameOnDemand every iteration draws a frame.
  engine.frameOnDemand = false;
  EXPECT_TRUE(engine.frameNeeded());
}

// ---------------------------------------------------------------------------
// The main loop

TEST_F(EngineTest, LoopRunsAtMostSixtyIterationsASecond) {
  HeadlessEngine engine;
  engine.openWindow(64, 48);
  const auto start = std::chrono::steady_clock::now();
  unsigned iterationsInFirstSecond = 0;
  // The hook runs once per window and frame; with one window that is once per iteration.
  engine.frameHook = [&](AppWindow*) {
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (elapsed < std::chrono::milliseconds(1000)) {
      ++iterationsInFirstSecond;
    } else {
      engine.shutdown();
    }
  };
  engine.run();
  // At most 60 a second; the lower bound only guards against a loop that
  // sleeps far too long (a slow, shared machine stays well above it).
  EXPECT_LE(iterationsInFirstSecond, 61u);
  // The lower bound only catches a loop that sleeps far too long; it is kept low for slow shared
  // machines.
  EXPECT_GE(iterationsInFirstSecond, 30u);
}

TEST_F(EngineTest, OneEventPerIterationAndQuitNotifiesEveryWindow) {
  HeadlessEngine engine;
  AppWindow* a = engine.openWindow();
  AppWindow* b = engine.openWindow();
  SDL_PumpEvents();
  // Empties SDL's queue so the two user events are the only ones that arrive.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  SDL_Event first = userEvent(1), second = userEvent(2);
  SDL_PushEvent(&first);
  SDL_PushEvent(&second);
  // Fake demo hooks are set so the test can count how often the loop updates a demo runner.
  FakeDemoHooks hooks;
  engine.demoRunner = &hooks;
  // Ends the loop at window b, the last window of the iteration, so that both windows have drawn
  // their frames.
  engine.frameHook = [&](AppWindow* window) {
    if (window == b && engine.frames >= 10) engine.shutdown();
  };
  engine.run();
  engine.demoRunner = nullptr;
  std::vector<unsigned> userIterations;
  for (const RecordedEvent& e : engine.events) {
    if (e.sdlType == SDL_USEREVENT) userIterations.push_back(e.iteration);
  }
  ASSERT_EQ(userIterations.size(), 2u);
  // Each iteration takes one event from the queue and draws one frame per window, so with two
  // windows the events are two frames apart.
  EXPECT_EQ(userIterations[1] - userIterations[0], 2u)
      << "two windows: one iteration later is two frames later";
  std::vector<AppWindow*> notified;
  for (const RecordedEvent& e : engine.events) {
    // When the loop ends, each window gets a CLOSE window event that names no window (windowId 0),
    // in the order the windows were opened.
    if (e.sdlType == SDL_WINDOWEVENT && e.windowEventKind == SDL_WINDOWEVENT_CLOSE && e.windowId == 0) {
      notified.push_back(e.window);
    }
  }
  EXPECT_EQ(notified, (std::vector<AppWindow*>{a, b}));
  EXPECT_GE(hooks.updates, 5) << "the demo runner is updated every iteration";
  // After run returns, no texture is left waiting in the retire bins.
  EXPECT_TRUE(_retireMap().empty()) << "retired textures are gone when the loop ends";
}

// A global for the same reason as gDestroyed: the destroyer cannot capture.
std::vector<SDL_Texture*> gLoopDestroyed;
void loopDestroyer(SDL_Texture* texture) {
  gLoopDestroyed.push_back(texture);
  SDL_DestroyTexture(texture);
}

TEST_F(EngineTest, LoopRotatesTheRetireBinsAfterEachFrameOfAWindow) {
  HeadlessEngine engine;
  engine.openWindow(64, 48);
  gLoopDestroyed.clear();
  const GuiTextureDestroyer previous = GuiSetTextureDestroyer(loopDestroyer);
  SDL_Texture* retired = nullptr;
  unsigned destroyedAfterFrame = 0;
  engine.frameHook = [&](AppWindow* window) {
    // engine.frames counts the frames drawn so far, and the texture is retired while frame 1 is
    // being drawn.
    if (engine.frames == 1) {
      retired = SDL_CreateTexture(window->renderer, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, 8, 8);
      GuiRetireTexture(window->renderer, retired);
    }
    // The hook first sees the texture gone in the frame after the one that destroyed it, hence the
    // minus one.
    if (!destroyedAfterFrame && !gLoopDestroyed.empty()) destroyedAfterFrame = engine.frames - 1;
    if (engine.frames >= 6) engine.shutdown();
  };
  engine.run();
  GuiSetTextureDestroyer(previous);
  // A texture retired in frame 1 survives the ends of frames 1 and 2 and is destroyed when frame 3
  // ends. This gives the renderer time to finish with it before it is freed.
  EXPECT_EQ(destroyedAfterFrame, 3u) << "retired in frame 1, destroyed at the end of frame 3";
  EXPECT_EQ(gLoopDestroyed, std::vector<SDL_Texture*>{retired});
}

TEST_F(EngineTest, WindowsDestroyedDuringTheFramePassAreSkipped) {
  HeadlessEngine engine;
  AppWindow* a = engine.openWindow();
  AppWindow* b = engine.openWindow();
  const Uint32 bId = b->id;
  int framesOfB = 0;
  engine.frameHook = [&](AppWindow* window) {
    // Window a is drawn first, and its hook destroys b within the same pass over the windows.
    if (window == a && engine.windows.count(bId)) engine.destroyWindow(bId);
    // Counts a frame of b only while b is still registered, so any hook call for b after its
    // destruction would show up here.
    if (engine.windows.count(bId) && window->id == bId) ++framesOfB;
    if (engine.frames >= 3) engine.shutdown();
  };
  engine.run();
  EXPECT_EQ(framesOfB, 0);
}

}  // namespace
