// A window holding one of each of the toolkit's simple widgets, to look at
// them together (and to try them by hand):
//
//   build/release/tools/widget-gallery/widget-gallery [--window-size WxH] [--frames N]
//
// Run it from the source tree (it loads data/images/logo.png). With
// --frames N it closes itself after N frames, for screenshots.
#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "EmbeddedFont.h"
#include "GuiButton.h"
#include "GuiCairoPanel.h"
#include "GuiCheckBox.h"
#include "GuiComboBox.h"
#include "GuiEngine.h"
#include "GuiImageButton.h"
#include "GuiImagePanel.h"
#include "GuiLabel.h"
#include "GuiListCtrl.h"
#include "GuiWindow.h"

namespace {

// Light grey shared by the window background and most widgets, so the controls sit flush on the
// panel.
constexpr SDL_Color kPanel{240, 240, 240, 255};

class GalleryEngine : public GuiEngine {
 public:
  // Frames left before the gallery closes itself. Set from --frames in main; -1 or 0 means it runs
  // until closed by hand.
  int framesLeft = -1;
  // Both pointers stay null until main has built the widgets, so the callbacks check them before
  // use.
  GuiCairoPanel* drawing = nullptr;
  GuiLabel* status = nullptr;

  void onEvent(AppWindow* window, GuiEvent& event) override {
    // Command events only rewrite the status line and are not passed on to the widget tree.
    if (event.type == GE_Command && status) {
      status->text = "Command " + std::to_string(event.cmd.cmd_id) + " from " +
                     std::to_string(event.cmd.source_id) + ", value " +
                     std::to_string(static_cast<long>(event.cmd.param));
      status->invalidate();
      return;
    }
    // Only raw events reach the root window; any other non-command event is dropped.
    if (event.raw && window && window->main_window) window->main_window->handleEvent(event);
  }

  void onFrame(AppWindow* window) override {
    if (!window || !window->main_window || !window->renderer) return;
    // The Cairo picture is repainted at the panel's current size before render, so the panel shows
    // it in this same frame.
    if (drawing && drawing->cr) drawSample(drawing->cr, drawing->w, drawing->h);
    window->main_window->update(SDL_GetTicks());
    window->main_window->render(window->renderer);
    SDL_RenderPresent(window->renderer);
    // With --frames 3 the count goes 3, 2, 1, 0 over three frames, and shutdown runs after the
    // third picture is presented.
    if (framesLeft > 0 && --framesLeft == 0) shutdown();
  }

  // A small height profile, as the statistics graph draws one.
  static void drawSample(cairo_t* cr, int w, int h) {
    cairo_set_source_rgb(cr, 0.98, 0.98, 0.98);
    cairo_paint(cr);
    // The line starts 8 px in from the left and bottom edges and takes a point every 4 px up to 8
    // px short of the right edge.
    cairo_move_to(cr, 8, h - 8);
    for (int x = 8; x < w - 8; x += 4) {
      // A slow wave of height h/4 plus a small 4 px ripple around the vertical middle. They are
      // subtracted because y grows downward. For h = 110 and x = 8 this gives y ≈ 55 − 9.4 − 3.6 ≈
      // 42.
      cairo_line_to(cr, x, h / 2.0 - std::sin(x / 23.0) * h / 4 - std::sin(x / 7.0) * 4);
    }
    cairo_set_source_rgb(cr, 0.12, 0.42, 0.68);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // The embedded font has to be in place before GuiDefaultFont is read below for every widget.
  GuiSetDefaultFontMemory(embeddedFontData(), embeddedFontSize());
  GalleryEngine engine;
  engine.takeCommandLineOptions(argc, argv);
  // The loop stops one short of argc, so argv[i + 1] always exists; a trailing --frames without a
  // value is ignored. atoi gives 0 for non-numbers, which leaves the countdown off.
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0) engine.framesLeft = std::atoi(argv[i + 1]);
  }
  AppWindow* window = GuiEngine::createAppWindow(&engine, "Trelvano widget gallery",
                                                 SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                                 640, 400, SDL_WINDOW_RESIZABLE, kPanel);
  if (!window) return 1;
  MainAppWindow = window;
  GuiWindow* root = window->main_window;
  TTF_Font* font = GuiDefaultFont;
  SDL_Renderer* renderer = window->renderer;

  root->addChild(new GuiButton(root, 1, 16, 16, 110, 28, kPanel, "Push", font, 0));
  root->addChild(new GuiButton(root, 2, 136, 16, 110, 28, kPanel, "Toggle", font, 1));
  // addChild returns the new widget with its own type, so its setters can be called straight away.
  auto* repeat = root->addChild(new GuiButton(root, 3, 256, 16, 110, 28, kPanel, "Repeat", font, 2));
  repeat->setTooltip("Keeps sending while held");
  auto* image = root->addChild(new GuiImageButton(root, 4, 376, 16, 32, 30, kPanel, renderer, 0));
  image->loadPNG(renderer, "data/images/zoom_in.png");
  root->addChild(new GuiImageButton(root, 5, 412, 16, 32, 30, kPanel, renderer, 0));
  root->addChild(new GuiLabel(root, -1, 16, 56, 300, 24, kPanel, "A label: Grüße aus Köln", font, 1));
  root->addChild(new GuiLabel(root, -1, 16, 82, 200, 24, SDL_Color{250, 250, 250, 255},
                              "/home/walker/tracks/2026/alps/long-name.gpx", font, 1 | 2));
  auto* check = root->addChild(new GuiCheckBox(root, 6, 330, 56, 160, 24, kPanel, "Check box", font, 0));
  // The check box starts checked by setting its pressed state directly.
  check->pressed = true;
  auto* logo = root->addChild(new GuiImagePanel(root, 7, 16, 116, 190, 47, kPanel));
  logo->loadPNG(renderer, "data/images/logo.png");
  engine.drawing = root->addChild(new GuiCairoPanel(root, -1, 16, 176, 280, 110, SDL_Color{255, 255, 255, 255}, renderer));
  engine.drawing->stretchX = engine.drawing->stretchY = false;
  auto* list = root->addChild(new GuiListCtrl(root, 8, 320, 96, 150, 190, SDL_Color{255, 255, 255, 255}, font));
  const char* places[] = {"Altötting", "Bamberg", "Coburg", "Dachau", "Erlangen", "Fürth",
                          "Garmisch", "Hof", "Ingolstadt", "Jena", "Kempten", "Landshut"};
  // Item ids match array positions, so index 5 selects "Fürth".
  for (int i = 0; i < 12; ++i) list->addItem(i, places[i]);
  list->setSelectedIndex(5);
  auto* combo = root->addChild(new GuiComboBox(root, 9, 490, 96, 130, 26, kPanel,
                                               SDL_Color{20, 20, 20, 255}, font, 150));
  int itemId = 0;
  // The items get ids 0, 1 and 2 in order.
  for (const char* item : {"Height", "Speed", "Height + km/h"}) combo->addItem(itemId++, item);
  // The engine keeps this label so onEvent can write each command into it.
  engine.status = root->addChild(new GuiLabel(root, -1, 16, 360, 600, 24, kPanel, "Click something", font, 1));

  engine.run();
  return 0;
}
