// GuiDemoRunner: its environment, its log lines and the files it writes for
// whoever records the run (scene times, the main window's X11 id).
#include <cstdio>
#include <cstdlib>

#include "AppWindow.h"
#include "GuiDemoRunner.h"
#include "GuiEngine.h"

// Last: with the X11 driver this brings in Xlib and its macros.
#include <SDL_syswm.h>

namespace {
// Returns an empty string when the variable is unset, so each path member set below is empty
// exactly when its variable is absent, and the scene, gate and window-id features each test that
// emptiness before doing anything.
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}
}  // namespace

void GuiDemoRunner::readEnvironment() {
  // Only presence counts: GUI_DEMO_TRACE set to any value, even an empty one, turns on a trace
  // line per step.
  traceEnabled = std::getenv("GUI_DEMO_TRACE") != nullptr;
  scenesPath = environment("GUI_DEMO_SCENES");
  startGatePath = environment("GUI_DEMO_START_GATE");
  windowIdPath = environment("GUI_DEMO_WINDOW_ID_FILE");
}

void GuiDemoRunner::truncateScenes() {
  if (scenesPath.empty()) return;
  // Opening with "w" creates or empties the file once per run, so logScene's later appends hold
  // only this run's scenes; a file that cannot be opened is reported only when a scene is written.
  if (std::FILE* file = std::fopen(scenesPath.c_str(), "w")) std::fclose(file);
}

void GuiDemoRunner::logScene(const std::string& title) {
  SDL_Log("Demo-Szene: %s", title.c_str());
  // Without a scene file the title is shown on the overlay instead; drawSceneTitle measures its
  // age from this tick.
  if (scenesPath.empty()) {
    sceneTitle = title;
    sceneTitleTick = lastTick;
    return;
  }
  // A line is the milliseconds since start, a tab and the title: a scene reached 1250 ms after
  // start writes "1250\tIntro".
  const std::string line = std::to_string(lastTick - startTick) + "\t" + title + "\n";
  bool written = false;
  if (std::FILE* file = std::fopen(scenesPath.c_str(), "a")) {
    written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
    // fclose flushes the buffer, so a write error may surface only there; both results must
    // succeed.
    written = std::fclose(file) == 0 && written;
  }
  if (!written) SDL_Log("Demo: Szenendatei %s nicht schreibbar", scenesPath.c_str());
}

void GuiDemoRunner::writeWindowId() {
  AppWindow* app = MainAppWindow ? MainAppWindow : (engine ? engine->activeAppWindow() : nullptr);
  if (!app) return;  // again at the next update
  // Set before the attempt, so a failed write is logged once and not retried on every idle update.
  windowIdWritten = true;
  bool published = false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (app->window && SDL_GetWindowWMInfo(app->window, &info) == SDL_TRUE &&
      info.subsystem == SDL_SYSWM_X11) {
#if defined(SDL_VIDEO_DRIVER_X11)
    // Readers never see a half-written file: write aside, then rename.
    const std::string temporary = windowIdPath + ".tmp";
    if (std::FILE* file = std::fopen(temporary.c_str(), "w")) {
      bool written = std::fprintf(file, "%lu\n", static_cast<unsigned long>(info.info.x11.window)) > 0;
      written = std::fclose(file) == 0 && written;
      published = written && std::rename(temporary.c_str(), windowIdPath.c_str()) == 0;
      // The temporary file is removed on any failure, so no stale ".tmp" is left next to the
      // target.
      if (!published) std::remove(temporary.c_str());
    }
#endif
  }
  if (!published) SDL_Log("Demo: X11-Fenster-ID nicht verfügbar (%s)", windowIdPath.c_str());
}

void GuiDemoRunner::trace(const Step& step) {
  // A kind outside COMMANDS is printed as "?" instead of indexing past the table.
  const bool known = step.kind >= 0 && size_t(step.kind) < kCommandCount;
  std::string text = known ? COMMANDS[step.kind].name : "?";
  for (const std::string& arg : step.args) text += " " + arg;
  AppWindow* app = window();
  int cx = 0, cy = 0;
  // Without a selected window there are no window coordinates for the cursor, so only the command
  // is logged.
  if (!app || !toWindow(cx, cy)) {
    SDL_Log("Demo-Trace Zeile %d: %s | kein Fenster", step.line, text.c_str());
    return;
  }
  // The AppWindow's own size is the fallback when there is no SDL window to ask.
  int wx = 0, wy = 0, ww = app->w, wh = app->h;
  if (app->window) {
    SDL_GetWindowPosition(app->window, &wx, &wy);
    SDL_GetWindowSize(app->window, &ww, &wh);
  }
  // Hit-tests the widget tree at the cursor in window coordinates to name what a click would
  // reach.
  GuiObject* under = app->main_window ? app->main_window->objectAt(cx, cy) : nullptr;
  const std::string what = under ? describe(app, under) : "-";
  SDL_Log("Demo-Trace Zeile %d: %s | Frame %u, %u ms | Fenster %d,%d %dx%d | Cursor %d,%d auf %s",
          step.line, text.c_str(), static_cast<unsigned>(frameCount), static_cast<unsigned>(lastTick),
          wx, wy, ww, wh, cx, cy, what.c_str());
}
