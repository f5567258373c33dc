// A demo runner stand-in that records what the engine and windows ask of it.
#pragma once

#include <vector>

#include "GuiDemoHooks.h"
#include "GuiEvent.h"

namespace guitest {

class FakeDemoHooks : public GuiDemoHooks {
 public:
  bool running = false;
  bool acceptReal = true;
  int updates = 0, overlays = 0, fontReleases = 0, realEventsSeen = 0;
  std::vector<int> observedCommands;

  bool isRunning() const override { return running; }
  void update(Uint32) override { ++updates; }
  bool acceptRealEvent(const SDL_Event&) override {
    ++realEventsSeen;
    return acceptReal;
  }
  void observeCommand(const GuiEvent& event) override { observedCommands.push_back(event.cmd.cmd_id); }
  void drawOverlay(AppWindow*, SDL_Renderer*) override { ++overlays; }
  void releaseFonts() override { ++fontReleases; }
};

}  // namespace guitest
