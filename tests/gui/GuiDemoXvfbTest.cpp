// The demo runner in the engine's own paced main loop, on a real X window
// under Xvfb (accelerated renderer, render caches): it fills in the form,
// ends the program with "finish", draws its overlay over the cached
// widgets, and publishes the window's X11 id. CTest starts it with
// xvfb-run.
#include <gtest/gtest.h>

#include <SDL_syswm.h>

#include <cmath>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "DemoTestApp.h"
#include "EnvGuard.h"
#include "GlDrivers.h"
#include "PixelProbe.h"

namespace fs = std::filesystem;
using guitest::near;
using guitest::PixelProbe;
using guitest::Rgba;

namespace {

TEST(DemoXvfb, PlaysTheFormInTheMainLoopAndPublishesTheWindowId) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
  const fs::path idFile = fs::temp_directory_path() / ("trelvano-demo-xid-" + std::to_string(getpid()));
  EnvGuard env;
  env.set("GUI_DEMO_WINDOW_ID_FILE", idFile.c_str());
  for (const char* name : {"GUI_DEMO_TRACE", "GUI_DEMO_SCENES", "GUI_DEMO_START_GATE"}) env.set(name, nullptr);

  auto engine = std::make_unique<guitest::HeadlessEngine>();
  AppWindow* app = GuiEngine::createAppWindow(engine.get(), "demo", SDL_WINDOWPOS_CENTERED,
                                              SDL_WINDOWPOS_CENTERED, 320, 240, SDL_WINDOW_SHOWN,
                                              SDL_Color{230, 230, 230, 255});
  ASSERT_NE(app, nullptr);
  MainAppWindow = app;
  guitest::DemoForm form = guitest::buildDemoForm(*engine, app);
  GuiDemoRunner runner(engine.get());
  runner.speed = 2;
  ASSERT_TRUE(runner.loadFromString(R"(scene "Name eingeben"
move_to name
click
type Anna
move_to ok
click
wait_command button ok 2
expect status "Hallo Anna"
move_to mode
click
wait 0.3
key Down
key Return
wait_value mode Speed 1
finish
)")) << runner.error;
  engine->demoRunner = &runner;

  // One frame while the OK button is being clicked, taken as the window
  // shows it (caches, tooltip and overlay).
  std::unique_ptr<PixelProbe> shot;
  int shotX = 0, shotY = 0;
  engine->frameHook = [&](AppWindow* window) {
    if (shot || runner.stepIndex != 5 || runner.clickFlash <= 0.2) return;
    window->main_window->update(SDL_GetTicks());
    window->main_window->render(window->renderer);
    shot = std::make_unique<PixelProbe>(window->renderer);
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(window->window, &wx, &wy);
    shotX = static_cast<int>(std::lround(runner.cursorX)) - wx;
    shotY = static_cast<int>(std::lround(runner.cursorY)) - wy;
  };
  const Uint32 started = SDL_GetTicks();
  engine->run();
  const Uint32 took = SDL_GetTicks() - started;

  EXPECT_EQ(runner.state, GuiDemoRunner::Finished) << runner.error;
  EXPECT_TRUE(engine->quitNow);
  EXPECT_EQ(form.name->getText(), "Anna");
  EXPECT_EQ(form.mode->getSelectedLabel(), "Speed");
  EXPECT_LT(took, 10000u);

  // The id file holds the X11 window id and a line end, and nothing is
  // left of the file it was written through.
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(app->window, &info));
  ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
  std::ifstream in(idFile);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, std::to_string(static_cast<unsigned long>(info.info.x11.window)) + "\n");
  EXPECT_FALSE(fs::exists(idFile.string() + ".tmp"));
  fs::remove(idFile);

  ASSERT_NE(shot, nullptr) << "no frame during the click";
  ASSERT_TRUE(shot->ok());
  const char* dir = std::getenv("TRELVANO_SCREENSHOT_DIR");
  EXPECT_TRUE(shot->savePng(std::string(dir ? dir : ".") + "/gui-demo-xvfb-click.png"));
  // The click hit the middle of the OK button (210, 20, 90 x 26) and the
  // arrow sits over the cached button; the ring is still small.
  EXPECT_EQ(shotX, 255);
  EXPECT_EQ(shotY, 33);
  EXPECT_TRUE(near(shot->at(shotX, shotY), Rgba{7, 12, 15})) << shot->at(shotX, shotY);
  EXPECT_TRUE(near(shot->at(shotX + 2, shotY + 6), Rgba{245, 250, 243})) << shot->at(shotX + 2, shotY + 6);
  int ring = 0;
  for (int x = shotX - 16; x <= shotX - 12; ++x) {
    const Rgba c = shot->at(x, shotY);
    ring += c.r - c.b > 50 && c.g - c.b > 40;  // yellow over the grey button
  }
  EXPECT_GE(ring, 1) << "click ring left of the cursor";

  guitest::keepGlDriversLoaded();
  engine.reset();
}

}  // namespace
