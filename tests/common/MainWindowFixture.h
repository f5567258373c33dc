// The real main window of the program for tests: a TrelvanoEngine with its
// window built by attach, under the dummy video driver, with the source
// tree as working directory (where data/images lives). Events go through
// the engine's own onEvent, frames through its onFrame.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "EngineFixture.h"
#include "GuiButton.h"
#include "GuiCairoPanel.h"
#include "GuiCheckBox.h"
#include "GuiComboBox.h"
#include "GuiEngine.h"
#include "GuiEvents.h"
#include "GuiLabel.h"
#include "GuiTextCtrl.h"
#include "GuiTreeListCtrl.h"
#include "GuiWindow.h"

namespace apptest {

class MainWindowTest : public ::testing::Test {
 protected:
  EngineFont font;
  TrelvanoEngine engine;
  AppWindow* window = nullptr;
  std::filesystem::path savedDirectory;

  void SetUp() override {
    savedDirectory = std::filesystem::current_path();
    std::filesystem::current_path(TRELVANO_SOURCE_DIR);
    window = GuiEngine::createAppWindow(&engine, "Trelvano test", SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, 1100, 720,
                                        SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE,
                                        SDL_Color{200, 200, 200, 255});
    ASSERT_NE(window, nullptr);
    MainAppWindow = window;
    engine.attach(window, false);
    engine.layout(window);
  }

  void TearDown() override { std::filesystem::current_path(savedDirectory); }

  // The window at a new size, as the main loop sees a size change, then
  // laid out.
  void resizeTo(int w, int h) {
    engine.resizeAppWindow(window, w, h);
    window->main_window->resize(window->renderer, w, h);
    engine.layout(window);
  }

  // A raw event of the main window through the engine's hook.
  void send(const SDL_Event& raw) { sendTo(window, raw); }
  void sendTo(AppWindow* target, const SDL_Event& raw) {
    GuiEvent event;
    event.type = GE_RawSDL;
    event.window_id = target->id;
    event.raw = &raw;
    engine.onEvent(target, event);
    engine.processDestroyRequests();
  }
  // A click (press and release) at window coordinates.
  void click(int x, int y, Uint8 which = SDL_BUTTON_LEFT) {
    send(guitest::press(window->id, x, y, which));
    send(guitest::release(window->id, x, y, which));
  }
  void key(SDL_Keycode sym, Uint16 mod = KMOD_NONE) { send(guitest::key(window->id, sym, mod)); }
  // A command as a control of the main window raises it.
  void command(int cmdId, int sourceId) {
    GuiEvent event;
    event.type = GE_Command;
    event.window_id = window->id;
    event.cmd.cmd_id = cmdId;
    event.cmd.source_id = sourceId;
    engine.onEvent(window, event);
  }
  // Objects of the root window with that id.
  std::vector<GuiObject*> controlsWithId(int id) const {
    std::vector<GuiObject*> found;
    for (GuiObject* child : window->main_window->children) {
      if (child->id == id) found.push_back(child);
    }
    return found;
  }
};

}  // namespace apptest
