// What the demo runner draws over a window: the arrow cursor, the click
// ring and the scene title, probed on the software renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "DemoTestApp.h"
#include "EnvGuard.h"
#include "GuiEvents.h"
#include "PixelProbe.h"

using guitest::near;
using guitest::PixelProbe;
using guitest::Rgba;

namespace {

constexpr Rgba kDark{7, 12, 15};
constexpr Rgba kLight{245, 250, 243};
constexpr Rgba kFlash{240, 208, 91};
// kPanel is the colour the tests expect wherever the overlay draws nothing.
constexpr Rgba kPanel{230, 230, 230};

class DemoOverlay : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each demo environment variable is cleared through the guard, so none of them affects the
    // runner during the test.
    for (const char* name : guitest::kDemoEnvironment) env.set(name, nullptr);
    app = engine.openWindow(320, 240, "demo");
    ASSERT_NE(app, nullptr);
    MainAppWindow = app;
    guitest::buildDemoForm(engine, app);
    runner = std::make_unique<GuiDemoRunner>(&engine);
    engine.demoRunner = runner.get();
    // The runner's cursor is in screen coordinates. Adding the window position converts window
    // pixel x,y to screen x,y.
    SDL_GetWindowPosition(app->window, &wx, &wy);
  }
  // The engine's pointer is cleared here, before the runner member is destroyed, which happens
  // before the engine since members are destroyed in reverse order.
  void TearDown() override { engine.demoRunner = nullptr; }

  void startAt(int x, int y) {
    // A one-line script at tick 1000 makes the runner count as running. The overlay is only drawn
    // while a script runs.
    ASSERT_TRUE(runner->loadFromString("wait 100"));
    runner->update(1000);
    ASSERT_TRUE(runner->isRunning());
    runner->cursorX = static_cast<float>(wx + x);
    runner->cursorY = static_cast<float>(wy + y);
  }
  PixelProbe frame() {
    app->main_window->render(app->renderer);
    return PixelProbe(app->renderer);
  }

  EnvGuard env;
  guitest::HeadlessEngine engine;
  AppWindow* app = nullptr;
  std::unique_ptr<GuiDemoRunner> runner;
  int wx = 0, wy = 0;
};

TEST_F(DemoOverlay, ArrowWithItsHotSpotOnTheCursor) {
  startAt(120, 130);
  const PixelProbe p = frame();
  ASSERT_TRUE(p.ok());
  // Cells of 2 x 2 pixels: row 0 is "X.........", row 2 "XOX.......",
  // row 9 "XOOOOXXXXX", row 14 "......XX..".
  EXPECT_TRUE(near(p.at(120, 130), kDark)) << p.at(120, 130);
  EXPECT_TRUE(near(p.at(121, 131), kDark));
  // Each 2x2 cell covers x 120 + 2·column and y 130 + 2·row. The point 122,130 is row 0, column 1,
  // a transparent cell.
  EXPECT_TRUE(near(p.at(122, 130), kPanel)) << "transparent cell";
  EXPECT_TRUE(near(p.at(122, 134), kLight)) << p.at(122, 134);
  EXPECT_TRUE(near(p.at(124, 134), kDark));
  EXPECT_TRUE(near(p.at(139, 149), kDark)) << "right end of row 9";
  EXPECT_TRUE(near(p.at(132, 158), kDark)) << "row 14";
  EXPECT_TRUE(near(p.at(130, 158), kPanel));
  EXPECT_TRUE(near(p.at(120, 160), kPanel)) << "30 pixels high";
  EXPECT_TRUE(near(p.at(119, 130), kPanel));
}

TEST_F(DemoOverlay, NothingIsDrawnWhileNoScriptRuns) {
  runner->cursorX = static_cast<float>(wx + 120);
  runner->cursorY = static_cast<float>(wy + 130);
  EXPECT_TRUE(near(frame().at(120, 130), kPanel));
  startAt(120, 130);
  EXPECT_TRUE(near(frame().at(120, 130), kDark));
  // A real key press interrupts the script, and the next frame no longer shows the cursor.
  runner->acceptRealEvent(guitest::key(app->id, SDLK_x));  // interrupts
  EXPECT_TRUE(near(frame().at(120, 130), kPanel));
}

TEST_F(DemoOverlay, ClickRingGrowsWhileItFades) {
  startAt(150, 150);
  runner->clickFlash = GuiDemoRunner::kClickFlash;
  PixelProbe p = frame();
  // Opaque, 12 pixels from the centre: the square from 138 to 161.
  EXPECT_TRUE(near(p.at(138, 150), kFlash)) << p.at(138, 150);
  EXPECT_TRUE(near(p.at(161, 150), kFlash)) << p.at(161, 150);
  EXPECT_TRUE(near(p.at(150, 138), kFlash));
  // 137 is just outside the ring and 139 just inside, so the ring is an outline one pixel wide.
  EXPECT_TRUE(near(p.at(137, 150), kPanel));
  EXPECT_TRUE(near(p.at(139, 150), kPanel));

  // Half-way: alpha 127, half size floor(0.175 * 28) + 12 = 16.
  runner->clickFlash = GuiDemoRunner::kClickFlash / 2;
  p = frame();
  // Each channel is the flash colour blended over the panel at alpha 127. For red, (240·127 +
  // 230·128) / 255 = 234.
  const Rgba mixed{(240 * 127 + 230 * 128) / 255, (208 * 127 + 230 * 128) / 255,
                   (91 * 127 + 230 * 128) / 255};
  EXPECT_TRUE(near(p.at(134, 150), mixed, 4)) << p.at(134, 150);
  EXPECT_TRUE(near(p.at(138, 150), kPanel)) << "the ring has moved out";
}

TEST_F(DemoOverlay, SceneTitleFadesInStaysAndGoes) {
  startAt(10, 10);
  runner->sceneTitle = "Zweite Szene";
  runner->sceneTitleTick = 1000;
  // Box: black at 60 % over the panel below the text, whose bottom edge
  // is at floor(0.85 * 240) = 204; margin 8 at the smallest font (16).
  const Rgba boxed{92, 92, 92};
  runner->lastTick = 2000;
  PixelProbe p = frame();
  const char* dir = std::getenv("TRELVANO_SCREENSHOT_DIR");
  EXPECT_TRUE(p.savePng(std::string(dir ? dir : ".") + "/gui-demo-overlay.png"));
  // Row 209 lies within the 8-pixel margin below the text's bottom edge at 204. Row 214 is already
  // past the box.
  EXPECT_TRUE(near(p.at(160, 209), boxed, 3)) << p.at(160, 209);
  EXPECT_TRUE(near(p.at(160, 214), kPanel)) << "below the box";
  EXPECT_EQ(runner->titleFontSize, 16);
  int white = 0, leftmost = 320, rightmost = -1;
  // Near-white pixels in the rows just above 205 are the title's text. The midpoint of their left
  // and right extremes must be within 3 of 160.
  for (int y = 180; y < 205; ++y) {
    for (int x = 0; x < 320; ++x) {
      if (near(p.at(x, y), Rgba{255, 255, 255}, 30)) {
        ++white;
        leftmost = std::min(leftmost, x);
        rightmost = std::max(rightmost, x);
      }
    }
  }
  EXPECT_GT(white, 50) << "the title's text";
  EXPECT_NEAR((leftmost + rightmost) / 2.0, 160, 3) << "centred";

  // Fading in: after 150 ms the box is at half its opacity.
  runner->lastTick = 1150;
  p = frame();
  // Half of the 60 % box is 30 % black: 230 · 0.7 = 161.
  EXPECT_TRUE(near(p.at(160, 209), Rgba{161, 161, 161}, 4)) << p.at(160, 209);

  // Gone after 2.5 s, with its font.
  runner->lastTick = 3500;
  p = frame();
  EXPECT_TRUE(near(p.at(160, 209), kPanel));
  EXPECT_EQ(runner->sceneTitle, "");
  EXPECT_EQ(runner->titleFont, nullptr);
}

TEST_F(DemoOverlay, TitleFontFollowsTheWindowSize) {
  AppWindow* big = engine.openWindow(900, 660, "big");
  ASSERT_NE(big, nullptr);
  startAt(10, 10);
  // The windowId chooses which window shows the title. Here it is the big window, not the script
  // window it started in.
  runner->windowId = big->id;
  runner->sceneTitle = "Groß";
  runner->sceneTitleTick = 1000;
  runner->lastTick = 2000;
  big->main_window->render(big->renderer);
  EXPECT_EQ(runner->titleFontSize, 30);  // min(900 / 18, 660 / 22)
  // Only the script window shows the title.
  runner->titleFontSize = 0;
  app->main_window->render(app->renderer);
  EXPECT_EQ(runner->titleFontSize, 0);
}

}  // namespace
