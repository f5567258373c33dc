// libFuzzer target for the demo runner's script loader.
//
//   tests/fuzz/run-fuzz fuzz_demo_script 600 tests/fuzz/demoscript/seeds \
//       -dict=tests/fuzz/demoscript/demo.dict
//
// Every input is loaded as a script; the loader's verdict must be whole (a
// script with steps and no error, or no steps and "Zeile N: ..."). A script
// it accepts is then played against a small form (text field, button,
// combo box, check box, label) under SDL's dummy video driver for at most
// 400 frames of script clock: a run may fail, but never crash, never keep
// a scripted button held after it ended, and never end without a reason.
// Inputs that failed once are kept in tests/data/fuzz/demo and replayed by
// the toolkit tests.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "DemoTestApp.h"

namespace {

guitest::HeadlessEngine* gEngine = nullptr;

void trap(const char* what) {
  std::fprintf(stderr, "demo runner property broken: %s\n", what);
  __builtin_trap();
}

void quiet(void*, int, SDL_LogPriority, const char*) {}

void checkLoad(const GuiDemoRunner& runner, bool loaded) {
  if (loaded) {
    if (!runner.error.empty()) trap("accepted script with an error");
    int line = 0;
    for (const GuiDemoRunner::Step& step : runner.steps) {
      if (step.kind < 0 || size_t(step.kind) >= GuiDemoRunner::kCommandCount) trap("step kind");
      const GuiDemoRunner::Command& command = GuiDemoRunner::COMMANDS[step.kind];
      const int count = int(step.args.size());
      if (count < command.minArgs || count > command.maxArgs) trap("argument count");
      if (step.line <= line) trap("line order");
      line = step.line;
    }
  } else {
    if (!runner.steps.empty()) trap("refused script kept steps");
    if (runner.error.compare(0, 6, "Zeile ") != 0) trap("refusal without a line");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  for (const char* name : guitest::kDemoEnvironment) unsetenv(name);
  if (!std::freopen("/dev/null", "w", stdout)) std::fprintf(stderr, "stdout stays open\n");
  SDL_LogSetOutputFunction(quiet, nullptr);
  gEngine = new guitest::HeadlessEngine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  GuiDemoRunner loader(nullptr);
  const bool loaded = loader.loadFromString(text);
  checkLoad(loader, loaded);
  if (!loaded || loader.steps.size() > 64) return 0;

  guitest::HeadlessEngine& engine = *gEngine;
  AppWindow* app = engine.openWindow(320, 240, "demo");
  if (!app) return 0;
  MainAppWindow = app;
  guitest::buildDemoForm(engine, app);
  {
    GuiDemoRunner runner(&engine);
    runner.steps = loader.steps;
    engine.demoRunner = &runner;
    guitest::playDemo(engine, runner, 1000, 400, 50);
    if (!runner.isRunning() && runner.buttonsDown != 0) trap("button held after the end");
    if (runner.state == GuiDemoRunner::Failed && runner.error.compare(0, 6, "Zeile ") != 0) {
      trap("failure without a line");
    }
    engine.demoRunner = nullptr;
  }
  engine.eventHook = nullptr;
  engine.injectedEvents.clear();
  engine.quitRequested = false;
  for (AppWindow* window : std::vector<AppWindow*>(GuiGlobalWindowList)) engine.destroyWindow(window->id);
  engine.events.clear();
  return 0;
}
