// A window with a single-line field, a multi-line text with German umlauts
// and a long wrapped paragraph, and a tree list, drawn through the window
// as a frame would draw it. The picture is written as a PNG when
// TRELVANO_PNG_DIR names a directory, for a person to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "GuiEngine.h"
#include "GuiEvents.h"
#include "GuiTextCtrl.h"
#include "GuiTreeListCtrl.h"
#include "HeadlessEngine.h"
#include "PixelProbe.h"

using namespace guitest;

namespace {

TEST(TextTreePicture, BothWidgetsDrawTheirPartsInOneWindow) {
  HeadlessEngine engine;
  engine.keyboardFocus = true;
  AppWindow* app = engine.openWindow(640, 420);
  ASSERT_NE(app, nullptr);
  GuiWindow* root = app->main_window;
  const SDL_Color white{255, 255, 255, 255};
  auto* field = root->addChild(new GuiTextCtrl(nullptr, 1, 10, 10, 300, 24, white, GuiDefaultFace, 0));
  field->setText("Dateiname: Übersicht_Größe_äöüÄÖÜß.gpx — eine sehr lange Zeile, die nach rechts weiterläuft");
  auto* memo = root->addChild(new GuiTextCtrl(nullptr, 2, 10, 44, 300, 200, white, GuiDefaultFace,
                                              GuiTextCtrl::kMultiLine | GuiTextCtrl::kWordWrap));
  std::string text = "Grüße aus Köln!\nÄpfel, Öl und Übermut.\n";
  for (int i = 0; i < 6; ++i) {
    text += "Die Straße führt über die Brücke zur Mühle; dort wächst süßer Klee. ";
  }
  memo->setText(text + "\nEnde.");
  auto* tree = root->addChild(
      new GuiTreeListCtrl(nullptr, 3, 320, 10, 310, 234, SDL_Color{250, 250, 250, 255}, GuiDefaultFont));
  tree->addColumn("Größe", 170);
  tree->addColumn("Wert", 120);
  const int track = tree->addItem(-1, 1, {"Strecke Übach–Palenberg", "12,4 km"});
  tree->addItem(track, 2, {"Höhenmeter", "+312 m"});
  tree->addItem(track, 3, {"Geschwindigkeit Ø", "17,3 km/h"});
  const int points = tree->addItem(-1, 4, {"Wegpunkte", "3"});
  tree->addItem(points, 5, {"Mühle/Brücke", "A"});
  tree->setExpanded(points, false, false);
  for (int i = 0; i < 12; ++i) tree->addItem(-1, 10 + i, {"Abschnitt " + std::to_string(i), "Länge"});
  tree->setSelectedIndex(2, false);

  // Focus the memo with a click and select a word by keys.
  const Uint32 id = app->id;
  route(*root, stamped(press(id, memo->x + 40, memo->y + 8), 5000));
  route(*root, stamped(release(id, memo->x + 40, memo->y + 8), 5010));
  route(*root, stamped(key(id, SDLK_HOME), 5020));
  for (int i = 0; i < 5; ++i) route(*root, stamped(key(id, SDLK_RIGHT, KMOD_LSHIFT), 5030));
  root->update(6000);
  root->update(6100);

  SDL_Renderer* renderer = app->renderer;
  root->render(renderer);
  PixelProbe probe(renderer);
  ASSERT_TRUE(probe.ok());
  if (const char* dir = std::getenv("TRELVANO_PNG_DIR")) {
    EXPECT_TRUE(probe.savePng(std::string(dir) + "/text-and-tree.png"));
  }
  // Memo: the selected word is painted blue, the wrapped text has no
  // horizontal bar, the long text a vertical one.
  EXPECT_EQ(memo->getSelectedText(), "Grüße");
  const CharMetrics& g = memo->chars[1];
  EXPECT_TRUE(near(probe.at(g.x, g.y - memo->ascender - 2), Rgba{0, 0, 255}));
  EXPECT_TRUE(memo->scroll.vbar.visible);
  EXPECT_FALSE(memo->scroll.hbar.visible);
  EXPECT_TRUE(near(probe.at(memo->scroll.vbar.thumb.x + 5, memo->scroll.vbar.thumb.y + 5), Rgba{160, 160, 160}));
  // Field: unfocused, white behind its text, glyphs dark somewhere.
  int dark = 0;
  for (int xx = field->x; xx < field->x + field->w; ++xx) dark += probe.at(xx, field->y + 12).r < 90;
  EXPECT_GT(dark, 10);
  // Tree: header, selected row, collapsed twisty.
  EXPECT_TRUE(near(probe.at(tree->x + 150, tree->y + 3), Rgba{225, 225, 225}));
  const int ih = tree->itemHeight;
  EXPECT_TRUE(near(probe.at(tree->x + 280, tree->y + ih + 2 * ih + ih / 2), Rgba{0, 120, 215}));
  EXPECT_TRUE(tree->scroll.vbar.visible);
}

}  // namespace
