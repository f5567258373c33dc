// A small form played by a demo script: an example of attaching the
// toolkit's scripted demo runner to an application.
//
//   build/release/tools/demo-tour/demo-tour [--window-size WxH] [--script FILE] [--speed N]
//
// Run it from the source tree; without --script it plays
// tools/demo-tour/tour.demo. --speed N plays moves, clicks and waits N
// times faster (time-outs stay as written). The exit code is the verdict:
// 0 when the script ran to its end, 1 when it could not be loaded or a
// step failed (the message goes to standard error), 2 when a real key or
// click interrupted it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "EmbeddedFont.h"
#include "GuiButton.h"
#include "GuiCheckBox.h"
#include "GuiComboBox.h"
#include "GuiDemoRunner.h"
#include "GuiEngine.h"
#include "GuiLabel.h"
#include "GuiTextCtrl.h"
#include "GuiWindow.h"

namespace {

constexpr SDL_Color kPanel{236, 236, 232, 255};
constexpr SDL_Color kWhite{255, 255, 255, 255};
constexpr int kGreetId = 2;

class TourEngine : public GuiEngine {
 public:
  GuiTextCtrl* name = nullptr;
  GuiComboBox* view = nullptr;
  GuiLabel* status = nullptr;

  void onEvent(AppWindow* window, GuiEvent& event) override {
    if (event.type == GE_Command) {
      if (event.cmd.cmd_id == GUI_CMD_BUTTON && event.cmd.source_id == kGreetId) {
        status->setValueText("Hallo " + name->getText());
      } else if (event.cmd.cmd_id == GUI_CMD_COMBOBOX_CHANGED) {
        status->setValueText("Ansicht: " + view->getSelectedLabel());
      }
      return;
    }
    if (event.raw && window && window->main_window) window->main_window->handleEvent(event);
  }

  void onFrame(AppWindow* window) override {
    if (!window || !window->main_window || !window->renderer) return;
    window->main_window->update(SDL_GetTicks());
    window->main_window->render(window->renderer);
    SDL_RenderPresent(window->renderer);
  }
};

// The form; every widget a script talks to has a name.
void buildForm(TourEngine& engine, GuiWindow* root) {
  TTF_Font* font = GuiDefaultFont;
  root->addChild(new GuiLabel(root, -1, 20, 20, 70, 26, kPanel, "Name:", font, GuiLabel::kLeftAligned));
  engine.name = root->addChild(new GuiTextCtrl(root, 1, 90, 20, 220, 26, kWhite, GuiDefaultFace, 0));
  engine.name->name = "name";
  auto* greet = root->addChild(new GuiButton(root, kGreetId, 320, 20, 130, 26, kPanel, "Begrüßen", font, 0));
  greet->name = "greet";
  root->addChild(new GuiLabel(root, -1, 20, 60, 70, 26, kPanel, "Ansicht:", font, GuiLabel::kLeftAligned));
  engine.view = root->addChild(
      new GuiComboBox(root, 3, 90, 60, 160, 26, kWhite, SDL_Color{20, 20, 20, 255}, font, 100));
  engine.view->name = "view";
  int item = 0;
  for (const char* label : {"Height", "Speed", "Both"}) engine.view->addItem(item++, label);
  auto* agree = root->addChild(new GuiCheckBox(root, 4, 270, 60, 180, 26, kPanel, "Einverstanden", font, 0));
  agree->name = "agree";
  engine.status = root->addChild(
      new GuiLabel(root, 5, 20, 250, 440, 24, kPanel, "", font, GuiLabel::kLeftAligned));
  engine.status->name = "status";
}

}  // namespace

int main(int argc, char** argv) {
  GuiSetDefaultFontMemory(embeddedFontData(), embeddedFontSize());
  TourEngine engine;
  if (!engine.takeCommandLineOptions(argc, argv)) return 1;
  std::string script = "tools/demo-tour/tour.demo";
  double speed = 1.0;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--script") == 0) script = argv[++i];
    else if (std::strcmp(argv[i], "--speed") == 0) speed = std::atof(argv[++i]);
  }
  AppWindow* window = GuiEngine::createAppWindow(&engine, "Trelvano demo tour", SDL_WINDOWPOS_CENTERED,
                                                 SDL_WINDOWPOS_CENTERED, 480, 300, SDL_WINDOW_SHOWN, kPanel);
  if (!window) return 1;
  MainAppWindow = window;
  buildForm(engine, window->main_window);

  GuiDemoRunner runner(&engine);
  if (!runner.load(script)) {
    std::fprintf(stderr, "%s\n", runner.error.c_str());
    return 1;
  }
  if (speed > 0) runner.speed = speed;
  engine.demoRunner = &runner;
  engine.run();
  engine.demoRunner = nullptr;

  switch (runner.state) {
    case GuiDemoRunner::Failed:
      std::fprintf(stderr, "%s\n", runner.error.c_str());
      return 1;
    case GuiDemoRunner::Interrupted:
      return 2;
    default:
      return 0;
  }
}
