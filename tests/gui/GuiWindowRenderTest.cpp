// GuiWindow rendering on the software renderer (no render caches there):
// background, children in order, tooltips and the demo overlay hook.
#include <gtest/gtest.h>

#include "FakeDemoHooks.h"
#include "GuiEvents.h"
#include "HeadlessEngine.h"
#include "PixelProbe.h"
#include "ProbeWidget.h"

using namespace guitest;

namespace {

// Renders a GuiWindow on the headless software renderer and reads the pixels back through
// PixelProbe. The fixture opens a 200 by 150 window with a fixed background colour. Each call to
// frame() renders the root and then samples the renderer, so one call is one full frame. The tests
// check children drawn over the background in order, that this renderer has no render cache, where
// the tooltip box is placed, and the demo runner's overlay hook.
class SoftwareRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app = engine.openWindow(200, 150);
    ASSERT_NE(app, nullptr);
    root = app->main_window;
    root->bgColor = SDL_Color{10, 20, 30, 255};
  }
  PixelProbe frame() {
    root->render(app->renderer);
    return PixelProbe(app->renderer);
  }

  HeadlessEngine engine;
  AppWindow* app = nullptr;
  GuiWindow* root = nullptr;
};

TEST_F(SoftwareRenderTest, ChildrenAreDrawnDirectlyInOrderOverTheBackground) {
  auto* below = root->addChild(new ProbeWidget(1, 10, 10, 80, 60, SDL_Color{255, 0, 0, 255}));
  auto* above = root->addChild(new ProbeWidget(2, 50, 40, 80, 60, SDL_Color{0, 0, 255, 255}));
  // Caching is requested on both children, but the checks below expect the window to find it
  // unsupported and to draw each child again on every frame.
  below->cache = above->cache = true;  // wanted, but not on this renderer
  PixelProbe first = frame();
  ASSERT_TRUE(first.ok());
  EXPECT_TRUE(near(first.at(190, 140), Rgba{10, 20, 30}));
  EXPECT_TRUE(near(first.at(20, 20), Rgba{255, 0, 0})) << first.at(20, 20);
  EXPECT_TRUE(near(first.at(60, 50), Rgba{0, 0, 255})) << "later children are drawn on top";
  frame();
  EXPECT_EQ(below->renders, 2) << "no cache on the software renderer";
  EXPECT_EQ(below->cacheTexture, nullptr);
  EXPECT_TRUE(root->cacheChecked);
  EXPECT_FALSE(root->cacheCapable);
}

TEST_F(SoftwareRenderTest, TooltipBoxSitsBelowRightOfThePointerAndStaysInside) {
  auto* a = root->addChild(new ProbeWidget(1, 0, 0, 200, 150, SDL_Color{0, 90, 0, 255}));
  a->setTooltip("Zoom in");
  route(*root, motion(app->id, 20, 30));
  // The tooltip delay runs from the first update after the motion, so the update at 1500 comes 500
  // ms later and shows it.
  root->update(1000);
  root->update(1500);
  ASSERT_TRUE(root->tooltipVisible);
  PixelProbe p = frame();
  // Box corner at (34, 48): outline, then the pale fill.
  EXPECT_TRUE(near(p.at(34, 48), Rgba{0, 0, 0})) << p.at(34, 48);
  EXPECT_TRUE(near(p.at(36, 50), Rgba{255, 255, 225})) << p.at(36, 50);
  EXPECT_TRUE(near(p.at(32, 50), Rgba{0, 90, 0})) << "left of the box";

  // Near the corner the box would run past the window edge, so its fill is expected at (197, 147)
  // and its outline on the last pixel, (199, 149).
  route(*root, motion(app->id, 195, 145));  // near the bottom right corner
  PixelProbe q = frame();
  EXPECT_TRUE(near(q.at(197, 147), Rgba{255, 255, 225})) << "clamped into the window";
  EXPECT_TRUE(near(q.at(199, 149), Rgba{0, 0, 0})) << q.at(199, 149);
}

TEST_F(SoftwareRenderTest, DemoRunnerDrawsItsOverlayLast) {
  FakeDemoHooks hooks;
  engine.demoRunner = &hooks;
  frame();
  frame();
  // Cleared before the local hooks go out of scope, so the engine is not left pointing at them.
  engine.demoRunner = nullptr;
  EXPECT_EQ(hooks.overlays, 2);
}

}  // namespace
