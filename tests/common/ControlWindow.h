// A window of the headless engine for widget tests: a light background so
// that black text and frames show, routing of synthetic events, rendering
// on the software renderer, pixel reads and command counts.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GuiEvents.h"
#include "HeadlessEngine.h"
#include "PixelProbe.h"

namespace guitest {

class ControlWindowTest : public ::testing::Test {
 protected:
  static constexpr SDL_Color kBackground{200, 200, 200, 255};

  void SetUp() override {
    app = engine.openWindow(320, 240);
    ASSERT_NE(app, nullptr);
    root = app->main_window;
    root->bgColor = kBackground;
    renderer = app->renderer;
  }

  template <typename T>
  T* add(T* widget) {
    return root->addChild(widget);
  }

  // Routes a raw event through the window as the engine's event hook does.
  void send(const SDL_Event& raw) { route(*root, raw); }
  void click(int px, int py, Uint8 which = SDL_BUTTON_LEFT) {
    send(press(app->id, px, py, which));
    send(release(app->id, px, py, which));
  }

  PixelProbe frame() {
    root->render(renderer);
    return PixelProbe(renderer);
  }

  int commands(int cmdId) const { return engine.countCommands(cmdId); }
  // The commands of one kind in arrival order.
  std::vector<GuiCommandPayload> commandsOf(int cmdId) const {
    std::vector<GuiCommandPayload> out;
    for (const RecordedEvent& e : engine.events) {
      if (e.type == GE_Command && e.cmd.cmd_id == cmdId) out.push_back(e.cmd);
    }
    return out;
  }

  // Bounding box of the pixels darker than `limit` (every channel) inside
  // `area`; w = 0 when there are none.
  static SDL_Rect darkBox(const PixelProbe& p, const SDL_Rect& area, int limit = 80) {
    int x0 = area.x + area.w, y0 = area.y + area.h, x1 = -1, y1 = -1;
    for (int y = area.y; y < area.y + area.h; ++y) {
      for (int x = area.x; x < area.x + area.w; ++x) {
        const Rgba c = p.at(x, y);
        if (c.r < limit && c.g < limit && c.b < limit) {
          x0 = std::min(x0, x);
          y0 = std::min(y0, y);
          x1 = std::max(x1, x);
          y1 = std::max(y1, y);
        }
      }
    }
    if (x1 < 0) return SDL_Rect{0, 0, 0, 0};
    return SDL_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  }

  HeadlessEngine engine;
  AppWindow* app = nullptr;
  GuiWindow* root = nullptr;
  SDL_Renderer* renderer = nullptr;
};

}  // namespace guitest
