// A small form for demo-runner scripts, and the main loop played with a
// script clock instead of real time.
//
// The form: a text field "name", a push button "ok", a combo box "mode"
// (Height, Speed, Both), a check box "agree" and a label "status". The
// engine's event hook answers the button by writing "Hallo <name>" into
// the status label, as a small application would.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "GuiButton.h"
#include "GuiCheckBox.h"
#include "GuiComboBox.h"
#include "GuiDemoRunner.h"
#include "GuiLabel.h"
#include "GuiTextCtrl.h"
#include "HeadlessEngine.h"

namespace guitest {

// The environment variables the demo runner reads; tests clear them so
// that a developer's own settings do not reach the runner under test.
inline constexpr const char* kDemoEnvironment[] = {"GUI_DEMO_TRACE", "GUI_DEMO_SCENES",
                                                   "GUI_DEMO_START_GATE",
                                                   "GUI_DEMO_WINDOW_ID_FILE"};

// A test name from a case's text: its index, then letters and digits.
inline std::string caseName(size_t index, const std::string& text) {
  std::string name = "c" + std::to_string(index) + "_";
  for (char c : text) {
    if (name.size() >= 40) break;
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    name += plain ? c : '_';
  }
  return name;
}

struct DemoForm {
  AppWindow* app = nullptr;
  GuiTextCtrl* name = nullptr;
  GuiButton* ok = nullptr;
  GuiComboBox* mode = nullptr;
  GuiCheckBox* agree = nullptr;
  GuiLabel* status = nullptr;
};

inline DemoForm buildDemoForm(HeadlessEngine& engine, AppWindow* app) {
  constexpr SDL_Color kPanel{230, 230, 230, 255};
  constexpr SDL_Color kWhite{255, 255, 255, 255};
  DemoForm form;
  form.app = app;
  GuiWindow* root = app->main_window;
  root->bgColor = kPanel;
  form.name = root->addChild(new GuiTextCtrl(root, 1, 20, 20, 180, 26, kWhite, GuiDefaultFace, 0));
  form.name->name = "name";
  form.ok = root->addChild(new GuiButton(root, 2, 210, 20, 90, 26, kPanel, "OK", GuiDefaultFont, 0));
  form.ok->name = "ok";
  form.mode = root->addChild(
      new GuiComboBox(root, 3, 20, 60, 140, 26, kWhite, SDL_Color{20, 20, 20, 255}, GuiDefaultFont, 90));
  form.mode->name = "mode";
  int item = 0;
  for (const char* label : {"Height", "Speed", "Both"}) form.mode->addItem(item++, label);
  form.agree = root->addChild(new GuiCheckBox(root, 4, 180, 60, 120, 26, kPanel, "Agree", GuiDefaultFont, 0));
  form.agree->name = "agree";
  form.status = root->addChild(new GuiLabel(root, 5, 20, 200, 280, 24, kPanel, "", GuiDefaultFont, 1));
  form.status->name = "status";
  GuiTextCtrl* name = form.name;
  GuiLabel* status = form.status;
  engine.eventHook = [name, status](AppWindow*, GuiEvent& event) {
    if (event.type == GE_Command && event.cmd.cmd_id == GUI_CMD_BUTTON && event.cmd.source_id == 2) {
      status->setValueText("Hallo " + name->getText());
    }
  };
  return form;
}

// One main-loop iteration as the engine runs it (one event, the runner's
// update at `now`, the frame of every window), without pacing.
inline void demoIteration(HeadlessEngine& engine, Uint32 now) {
  SDL_Event event;
  if (engine.pollEvent(event)) engine.routeEvent(event);
  if (engine.demoRunner) engine.demoRunner->update(now);
  for (AppWindow* app : std::vector<AppWindow*>(GuiGlobalWindowList)) engine.onFrame(app);
  GuiEngine::finishFrame();
}

// Plays iterations `frameMs` of script clock apart, starting at `start`,
// while the runner has not finished (or `maxFrames` are done). Returns the
// number of iterations.
inline int playDemo(HeadlessEngine& engine, GuiDemoRunner& runner, Uint32 start, int maxFrames,
                    Uint32 frameMs = 16) {
  int frames = 0;
  Uint32 now = start;
  while (frames < maxFrames && (runner.state == GuiDemoRunner::Idle || runner.isRunning())) {
    demoIteration(engine, now);
    now += frameMs;
    ++frames;
  }
  // The events of the last step still reach the program.
  while (!engine.injectedEvents.empty() && frames < maxFrames) {
    demoIteration(engine, now);
    now += frameMs;
    ++frames;
  }
  return frames;
}

}  // namespace guitest
