// Buttons, check boxes and cairo panels on an accelerated renderer, where
// buttons and check boxes are served from their render caches: a press must
// show in the next frame, and a cairo panel must upload every frame. Runs in
// a real X window under Xvfb; CTest starts it with xvfb-run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "GlDrivers.h"
#include "GuiButton.h"
#include "GuiCairoPanel.h"
#include "GuiCheckBox.h"
#include "GuiEvents.h"
#include "HeadlessEngine.h"
#include "PixelProbe.h"

using namespace guitest;

namespace {

class ControlsXvfbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    engine = std::make_unique<HeadlessEngine>();
    app = GuiEngine::createAppWindow(engine.get(), "Trelvano controls test",
                                     SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320, 240,
                                     SDL_WINDOW_SHOWN, SDL_Color{200, 200, 200, 255});
    ASSERT_NE(app, nullptr);
    root = app->main_window;
    SDL_RendererInfo info;
    ASSERT_EQ(SDL_GetRendererInfo(app->renderer, &info), 0);
    // The render caches under test are only used off the software renderer, so a software fallback
    // fails here with the renderer's name.
    ASSERT_FALSE(info.flags & SDL_RENDERER_SOFTWARE) << "renderer " << info.name;
  }
  void TearDown() override {
    keepGlDriversLoaded();
    engine.reset();
  }
  PixelProbe frame() {
    // Unlike the cache test's fixed ticks, this passes the real SDL time to update.
    root->update(SDL_GetTicks());
    root->render(app->renderer);
    PixelProbe probe(app->renderer);
    SDL_RenderPresent(app->renderer);
    GuiRotateRetireBins(app->renderer);
    return probe;
  }

  std::unique_ptr<HeadlessEngine> engine;
  AppWindow* app = nullptr;
  GuiWindow* root = nullptr;
};

TEST_F(ControlsXvfbTest, PressesShowThroughTheRenderCache) {
  // SDL_Color{} gives an all-zero colour. kToggle makes the button keep its pressed state after
  // the release.
  auto* toggle = root->addChild(new GuiButton(nullptr, 1, 20, 20, 100, 30, SDL_Color{}, "Curtain",
                                              GuiDefaultFont, GuiButton::kToggle));
  auto* check = root->addChild(
      new GuiCheckBox(nullptr, 2, 20, 70, 120, 20, SDL_Color{}, "Speed", GuiDefaultFont, 0));
  PixelProbe first = frame();
  ASSERT_TRUE(first.ok()) << SDL_GetError();
  ASSERT_NE(toggle->cacheTexture, nullptr) << "served from a cache on this renderer";
  // The point 30,22 lies near the top of the button (20..119 by 20..49), and 27,77 lies inside the
  // check box's square. Both are white while nothing is pressed.
  EXPECT_TRUE(near(first.at(30, 22), Rgba{255, 255, 255})) << first.at(30, 22);
  EXPECT_TRUE(near(first.at(27, 77), Rgba{255, 255, 255})) << first.at(27, 77);
  PixelProbe again = frame();
  EXPECT_TRUE(near(again.at(30, 22), Rgba{255, 255, 255})) << "copied from the cache";

  // A press and release on each control toggles both on. Their caches must be drawn again, or the
  // next frame would still show the old pixels.
  route(*root, press(app->id, 30, 30));
  route(*root, release(app->id, 30, 30));
  route(*root, press(app->id, 25, 75));
  route(*root, release(app->id, 25, 75));
  ASSERT_TRUE(toggle->pressed && check->pressed);
  PixelProbe pressed = frame();
  EXPECT_TRUE(near(pressed.at(30, 22), Rgba{192, 192, 192})) << pressed.at(30, 22);
  // After the click, the button's top shows the pressed grey, and the check box square shows the
  // black cross at 27,77.
  EXPECT_TRUE(near(pressed.at(27, 77), Rgba{0, 0, 0})) << "the cross " << pressed.at(27, 77);
  if (const char* dir = std::getenv("TRELVANO_SCREENSHOT_DIR")) {
    EXPECT_TRUE(pressed.savePng(std::string(dir) + "/gui-controls-window.png"));
  }
}

TEST_F(ControlsXvfbTest, CairoPanelUploadsEveryFrame) {
  auto* panel = root->addChild(new GuiCairoPanel(nullptr, 3, 150, 20, 150, 100,
                                                 SDL_Color{0, 0, 0, 255}, app->renderer));
  for (const Rgba& colour : {Rgba{255, 0, 0}, Rgba{0, 0, 255}, Rgba{0, 160, 0}}) {
    // The whole cairo surface is painted a new colour before each frame. Seeing each colour at
    // 220,70 shows the panel uploads its surface every frame.
    cairo_set_source_rgb(panel->cr, colour.r / 255.0, colour.g / 255.0, colour.b / 255.0);
    cairo_paint(panel->cr);
    PixelProbe p = frame();
    EXPECT_TRUE(near(p.at(220, 70), colour, 4)) << p.at(220, 70) << " vs " << colour;
  }
  panel->resize(app->renderer, 100, 60);
  cairo_set_source_rgb(panel->cr, 1, 1, 0);
  cairo_paint(panel->cr);
  PixelProbe resized = frame();
  // The panel now spans 150..249 by 20..79, so 249,79 is its last yellow pixel. 260,90 shows the
  // window's 200 grey.
  EXPECT_TRUE(near(resized.at(249, 79), Rgba{255, 255, 0})) << resized.at(249, 79);
  EXPECT_TRUE(near(resized.at(260, 90), Rgba{200, 200, 200})) << resized.at(260, 90);
}

}  // namespace
