// A GuiEngine for tests. It behaves like a small application: raw events go
// on to the window's root, commands are recorded, and each frame updates,
// renders and presents the root. Hooks let a test add behaviour. Under
// SDL_VIDEODRIVER=dummy it runs without a display (software renderer).
#pragma once

#include <SDL.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "GuiEngine.h"

namespace guitest {

// The UI font from the source tree, handed to the engine once per process.
inline void useSourceTreeFont() {
  static const std::string bytes = [] {
    std::ifstream in(std::string(TRELVANO_SOURCE_DIR) + "/data/fonts/Vera.ttf", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }();
  GuiSetDefaultFontMemory(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

struct RecordedEvent {
  AppWindow* window = nullptr;
  int type = GE_RawSDL;
  Uint32 windowId = 0;
  Uint32 sdlType = 0;
  Uint8 windowEventKind = 0;
  GuiCommandPayload cmd;
  unsigned iteration = 0;  // frame count when it arrived
};

// Registers the font before GuiEngine's constructor opens it.
struct FontSetup {
  explicit FontSetup(bool withFont) {
    if (withFont) {
      useSourceTreeFont();
    } else {
      GuiSetDefaultFontMemory(nullptr, 0);
    }
  }
};

class HeadlessEngine : private FontSetup, public GuiEngine {
 public:
  // Without the font the engine looks for data/fonts/Vera.ttf under the
  // working directory.
  explicit HeadlessEngine(bool withFont = true) : FontSetup(withFont) {}

  std::vector<RecordedEvent> events;
  unsigned frames = 0;
  bool forwardRawEvents = true;
  bool renderFrames = true;
  std::function<void(AppWindow*, GuiEvent&)> eventHook;  // runs before forwarding
  std::function<void(AppWindow*)> frameHook;

  void onEvent(AppWindow* window, GuiEvent& event) override {
    RecordedEvent r;
    r.window = window;
    r.type = event.type;
    r.windowId = event.window_id;
    r.cmd = event.cmd;
    r.iteration = frames;
    if (event.raw) {
      r.sdlType = event.raw->type;
      if (event.raw->type == SDL_WINDOWEVENT) r.windowEventKind = event.raw->window.event;
    }
    events.push_back(r);
    if (eventHook) eventHook(window, event);
    if (forwardRawEvents && event.raw && window && window->main_window) {
      window->main_window->handleEvent(event);
    }
  }

  void onFrame(AppWindow* window) override {
    ++frames;
    if (frameHook) frameHook(window);
    if (renderFrames && window && window->main_window && window->renderer) {
      window->main_window->update(SDL_GetTicks());
      window->main_window->render(window->renderer);
      SDL_RenderPresent(window->renderer);
    }
  }

  AppWindow* openWindow(int w = 320, int h = 240, const std::string& title = "test") {
    return createAppWindow(this, title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h,
                           SDL_WINDOW_HIDDEN, SDL_Color{30, 30, 30, 255});
  }

  int countCommands(int cmdId) const {
    int n = 0;
    for (const RecordedEvent& e : events) n += e.type == GE_Command && e.cmd.cmd_id == cmdId;
    return n;
  }
  int countRaw(Uint32 sdlType) const {
    int n = 0;
    for (const RecordedEvent& e : events) n += e.type == GE_RawSDL && e.sdlType == sdlType;
    return n;
  }
};

}  // namespace guitest
