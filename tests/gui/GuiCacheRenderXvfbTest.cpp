// Rendering through the per-widget caches on an accelerated renderer. Runs
// in a real X window under Xvfb (OpenGL through llvmpipe); CTest starts it
// with xvfb-run. Leaves gui-cache-window.png in the working directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "GlDrivers.h"
#include "GuiEvents.h"
#include "HeadlessEngine.h"
#include "PixelProbe.h"
#include "ProbeWidget.h"

using namespace guitest;

namespace {

// The same colour is passed as the window background in SetUp, so a probe that matches it has
// found window area with no widget on it.
const Rgba kBackground{235, 235, 235};

class CacheRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The window is a real X window, so the test stops at once when no display is set instead of
    // failing later inside SDL.
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    engine = std::make_unique<HeadlessEngine>();
    app = GuiEngine::createAppWindow(engine.get(), "Trelvano cache test", SDL_WINDOWPOS_CENTERED,
                                     SDL_WINDOWPOS_CENTERED, 320, 240, SDL_WINDOW_SHOWN,
                                     SDL_Color{235, 235, 235, 255});
    ASSERT_NE(app, nullptr);
    root = app->main_window;
    SDL_RendererInfo info;
    ASSERT_EQ(SDL_GetRendererInfo(app->renderer, &info), 0);
    rendererName = info.name;
    // Only a renderer that reports the accelerated flag and not the software flag counts. The
    // cache tests assert this first and print the renderer's name when it fails.
    accelerated = (info.flags & SDL_RENDERER_ACCELERATED) && !(info.flags & SDL_RENDERER_SOFTWARE);
  }
  void TearDown() override {
    // This runs before the engine is reset, so it happens while the engine and its windows still
    // exist.
    keepGlDriversLoaded();
    engine.reset();
  }

  // One frame as the application draws it; the pixels are read before
  // presenting (the back buffer is undefined afterwards).
  PixelProbe frame(Uint32 now = 0) {
    // The tick given to update lets a test move time on between frames, as the tooltip test does
    // with 1000 and then 1600.
    root->update(now);
    root->render(app->renderer);
    PixelProbe probe(app->renderer);
    SDL_RenderPresent(app->renderer);
    // This is called once per frame after presenting, in the same order as the application's own
    // frame.
    GuiRotateRetireBins(app->renderer);
    return probe;
  }

  std::unique_ptr<HeadlessEngine> engine;
  AppWindow* app = nullptr;
  GuiWindow* root = nullptr;
  std::string rendererName;
  bool accelerated = false;
};

TEST_F(CacheRenderTest, CachedWidgetsAreDrawnOnceAndCopiedAfterwards) {
  ASSERT_TRUE(accelerated) << "renderer " << rendererName;
  // ProbeWidget takes an id, then x, y, width and height, then a fill colour. Red covers x 20..139
  // and y 20..99, which is why 139,99 is still red and 140,100 is background.
  auto* red = root->addChild(new ProbeWidget(1, 20, 20, 120, 80, SDL_Color{220, 40, 40, 255}));
  auto* green = root->addChild(new ProbeWidget(2, 160, 20, 140, 80, SDL_Color{40, 170, 60, 255}));
  auto* blue = root->addChild(new ProbeWidget(3, 60, 120, 200, 90, SDL_Color{40, 80, 200, 255}));
  auto* plain = root->addChild(new ProbeWidget(4, 240, 150, 40, 40, SDL_Color{250, 200, 0, 255}));
  // The clipped widget spans 290..349 by 200..259 in a 320x240 window, so part of it lies outside
  // the window even though its cache flag is set.
  auto* clipped = root->addChild(new ProbeWidget(5, 290, 200, 60, 60, SDL_Color{120, 0, 120, 255}));
  // The plain widget keeps no cache and serves as the control: its render count grows by one every
  // frame.
  red->cache = green->cache = blue->cache = clipped->cache = true;

  PixelProbe first = frame();
  ASSERT_TRUE(first.ok()) << SDL_GetError();
  EXPECT_TRUE(root->cacheCapable);
  EXPECT_NE(red->cacheTexture, nullptr);
  EXPECT_FALSE(red->dirty);
  EXPECT_TRUE(near(first.at(5, 5), kBackground)) << first.at(5, 5);
  EXPECT_TRUE(near(first.at(80, 60), Rgba{220, 40, 40})) << first.at(80, 60);
  EXPECT_TRUE(near(first.at(230, 60), Rgba{40, 170, 60})) << first.at(230, 60);
  EXPECT_TRUE(near(first.at(100, 160), Rgba{40, 80, 200})) << first.at(100, 160);
  // The plain widget (240..279, 150..189) overlaps blue (60..259, 120..209). At 260,170 it must
  // win because it was added after blue, even though blue is copied from a cache.
  EXPECT_TRUE(near(first.at(260, 170), Rgba{250, 200, 0})) << "uncached, drawn over blue";
  EXPECT_TRUE(near(first.at(300, 220), Rgba{120, 0, 120})) << first.at(300, 220);

  PixelProbe second = frame();
  // The renders field counts real drawing passes. A cached widget that is not dirty stays at the
  // count from the first frame.
  EXPECT_EQ(red->renders, 1) << "the cache is copied, the widget not drawn again";
  EXPECT_EQ(green->renders, 1);
  EXPECT_EQ(blue->renders, 1);
  EXPECT_EQ(plain->renders, 2);
  EXPECT_EQ(clipped->renders, 2) << "partly outside the window: always drawn directly";
  EXPECT_TRUE(near(second.at(80, 60), Rgba{220, 40, 40})) << second.at(80, 60);
  EXPECT_TRUE(near(second.at(139, 99), Rgba{220, 40, 40})) << "cache covers the whole widget";
  EXPECT_TRUE(near(second.at(140, 100), kBackground)) << second.at(140, 100);

  // When TRELVANO_SCREENSHOT_DIR is set, the screenshot goes there. Otherwise it is written to the
  // working directory.
  if (const char* dir = std::getenv("TRELVANO_SCREENSHOT_DIR")) {
    EXPECT_TRUE(second.savePng(std::string(dir) + "/gui-cache-window.png"));
  } else {
    EXPECT_TRUE(second.savePng("gui-cache-window.png"));
  }

  green->bgColor = SDL_Color{0, 0, 0, 255};
  // Changing the colour alone would leave the old cache on screen. Calling invalidate makes the
  // next frame draw the widget into its cache again.
  green->invalidate();
  PixelProbe third = frame();
  EXPECT_EQ(green->renders, 2) << "an invalidated widget is drawn into its cache again";
  EXPECT_EQ(red->renders, 1);
  EXPECT_TRUE(near(third.at(230, 60), Rgba{0, 0, 0})) << third.at(230, 60);
}

TEST_F(CacheRenderTest, ResizedWidgetGetsANewCacheAndResizeBypassesCaches) {
  ASSERT_TRUE(accelerated) << "renderer " << rendererName;
  auto* box = root->addChild(new ProbeWidget(1, 10, 10, 50, 50, SDL_Color{200, 0, 0, 255}));
  box->cache = true;
  frame();
  SDL_Texture* before = box->cacheTexture;
  ASSERT_NE(before, nullptr);
  box->resize(app->renderer, 100, 60);
  PixelProbe p = frame();
  // The box grows from 50x50 to 100x60, so it now spans 10..109 by 10..69. The point 105,65 can
  // only be red if the new, larger cache is used.
  EXPECT_NE(box->cacheTexture, before) << "a cache of the new size";
  EXPECT_EQ(box->renders, 2);
  EXPECT_TRUE(near(p.at(105, 65), Rgba{200, 0, 0})) << p.at(105, 65);

  // The window is resized to the size it already has, and that is still enough to start the
  // cooldown.
  root->resize(app->renderer, 320, 240);
  // For kResizeCacheCooldown frames after a window resize, cached widgets are drawn directly, one
  // render per frame.
  for (int i = 0; i < GuiWindow::kResizeCacheCooldown; ++i) frame();
  EXPECT_EQ(box->renders, 2 + GuiWindow::kResizeCacheCooldown) << "drawn directly while settling";
  // After the cooldown the box has not been invalidated, so its old cache is copied and the count
  // stays where it was.
  frame();
  frame();
  EXPECT_EQ(box->renders, 2 + GuiWindow::kResizeCacheCooldown)
      << "then served from its unchanged cache again";
}

TEST_F(CacheRenderTest, TooltipIsDrawnOverCachedWidgets) {
  ASSERT_TRUE(accelerated) << "renderer " << rendererName;
  auto* box = root->addChild(new ProbeWidget(1, 0, 0, 320, 240, SDL_Color{60, 60, 60, 255}));
  box->cache = true;
  box->setTooltip("Zoom in");
  // The pointer rests inside the box at 40,40. The two frames 600 ms apart give the tooltip time
  // to appear.
  route(*root, motion(app->id, 40, 40));
  frame(1000);
  PixelProbe p = frame(1600);
  ASSERT_TRUE(root->tooltipVisible);
  // The pale tooltip colour at 56,60, just below and to the right of the pointer, shows the
  // tooltip drawn over the cached box.
  EXPECT_TRUE(near(p.at(56, 60), Rgba{255, 255, 225})) << p.at(56, 60);
  EXPECT_EQ(box->renders, 1);
}

TEST_F(CacheRenderTest, MainLoopRunsInARealWindow) {
  auto* box = root->addChild(new ProbeWidget(1, 10, 10, 50, 50));
  box->cache = true;
  // run() draws through the global main window, so it is set only for the loop and cleared again
  // afterwards.
  MainAppWindow = app;
  engine->frameHook = [&](AppWindow*) {
    // The hook runs once per frame and stops the loop after twenty frames, so run() returns and
    // the test can finish.
    if (engine->frames >= 20) engine->shutdown();
  };
  engine->run();
  MainAppWindow = nullptr;
  EXPECT_GE(engine->frames, 20u);
  // Unlike the other tests, this one does not require an accelerated renderer.
  EXPECT_EQ(box->renders, 1) << "twenty frames, one drawing";
}

}  // namespace
