// GuiTreeListCtrl driven through routed SDL events: expansion and selection
// with their commands, paths, scrolling, keyboard navigation, clearing and
// drawing.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "GuiEngine.h"
#include "GuiEvents.h"
#include "GuiTreeListCtrl.h"
#include "HeadlessEngine.h"
#include "PixelProbe.h"

using namespace guitest;

namespace {

// The paint test expects plain rows in exactly this colour.
const SDL_Color kBackground{250, 250, 250, 255};

// Each test gets one 400x300 window. make adds the tree as a child of the main window, and all
// events go through the root, as a frame would route them.
class TreeListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app = engine.openWindow(400, 300);
    ASSERT_NE(app, nullptr);
    root = app->main_window;
    id = app->id;
  }

  // The control id 42 is what commands() checks as source_id. The two columns are 180 and 100
  // wide, 280 in all. Without columns there is no header and no twisty.
  GuiTreeListCtrl* make(bool withColumns = true, int h = 200) {
    tree = root->addChild(new GuiTreeListCtrl(nullptr, 42, 10, 10, 300, h, kBackground, GuiDefaultFont));
    if (withColumns) {
      tree->addColumn("Name", 180);
      tree->addColumn("Wert", 100);
    }
    return tree;
  }
  // Strecke(100) { Höhe(101), Geschwindigkeit(102) }, Punkte(200) { A/B(201) { x\y(202) } }
  void fill() {
    // Item indices follow the order of adding: Strecke 0, Höhe 1, Geschwindigkeit 2, Punkte 3, A/B
    // 4, x\y 5. Tests pass these indices to setExpanded and twistyX.
    const int track = tree->addItem(-1, 100, {"Strecke", "3"});
    tree->addItem(track, 101, {"Höhe", "512 m"});
    tree->addItem(track, 102, {"Geschwindigkeit"});
    const int points = tree->addItem(-1, 200, {"Punkte"});
    // A/B and x\y hold the two characters that paths escape. In a path they become A\/B and x\\y.
    const int ab = tree->addItem(points, 201, {"A/B", "2"});
    tree->addItem(ab, 202, {"x\\y"});
  }
  void click(int px, int py) {
    send(press(id, px, py));
    send(release(id, px, py));
  }
  void send(const SDL_Event& e) { route(*root, e); }
  // The vertical centre of a shown row in window coordinates: header, then whole rows, then half a
  // row, less the vertical scroll. Row 2 sits at header + 2.5 item heights below the top.
  int rowY(int row) const {
    return tree->y + tree->headerHeight() + row * tree->itemHeight + tree->itemHeight / 2 - tree->scroll.offsetY();
  }
  int twistyX(int itemIndex) const {
    // The box's left edge is 4 pixels in at depth 0, as bx in the paint test shows. Three more
    // pixels land inside the box, and depth times kIndent shifts it for nested items.
    return tree->x + tree->items[size_t(itemIndex)].depth * GuiTreeListCtrl::kIndent - tree->scroll.offsetX() + 4 + 3;
  }
  // The commands the window raised, in order: (cmd, param).
  std::vector<std::pair<int, long>> commands() const {
    // Only GE_Command events are kept, and each must come from this tree. The param is the item's
    // id, not its index.
    std::vector<std::pair<int, long>> out;
    for (const RecordedEvent& e : engine.events) {
      if (e.type != GE_Command) continue;
      EXPECT_EQ(e.cmd.source_id, 42);
      EXPECT_EQ(e.cmd.source, tree);
      out.emplace_back(e.cmd.cmd_id, long(e.cmd.param));
    }
    return out;
  }
  std::string value() const {
    std::string out;
    // getValueText must succeed even with no selection, in which case it yields an empty string.
    EXPECT_TRUE(tree->getValueText(out));
    return out;
  }

  HeadlessEngine engine;
  AppWindow* app = nullptr;
  GuiWindow* root = nullptr;
  GuiTreeListCtrl* tree = nullptr;
  Uint32 id = 0;
};

using Commands = std::vector<std::pair<int, long>>;
constexpr int kSel = GUI_CMD_TREE_SELECTION_CHANGED;
constexpr int kExp = GUI_CMD_TREE_EXPANSION_CHANGED;

// Collapsing Strecke moves A/B up to row 2. Collapsing A/B then hides x\y, and expanding Strecke
// brings its two children back while A/B stays collapsed.
TEST_F(TreeListTest, TwistyClicksCollapseAndExpandWithCommands) {
  make();
  fill();
  EXPECT_EQ(tree->visibleRows(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  click(twistyX(0), rowY(0));
  EXPECT_FALSE(tree->isExpanded(0));
  EXPECT_EQ(tree->visibleRows(), (std::vector<int>{0, 3, 4, 5}));
  EXPECT_EQ(tree->getSelectedIndex(), -1) << "a twisty click does not select";
  // Row 2 is now A/B, one level down.
  click(twistyX(4), rowY(2));
  EXPECT_EQ(tree->visibleRows(), (std::vector<int>{0, 3, 4}));
  click(twistyX(0), rowY(0));
  EXPECT_EQ(tree->visibleRows(), (std::vector<int>{0, 1, 2, 3, 4}));
  // One expansion command per toggle, carrying the item's id. No selection command is raised.
  EXPECT_EQ(commands(), (Commands{{kExp, 100}, {kExp, 201}, {kExp, 100}}));
}

// A path joins first-column texts with '/', escaping '/' and '\' with a backslash. The C++
// literals double each backslash.
TEST_F(TreeListTest, RowClicksSelectWithCommandsAndPaths) {
  make();
  fill();
  struct Case {
    int row;
    int x;  // offset from the control's left edge
    int index;
    std::string path;
  };
  const Case cases[] = {
      {1, 60, 1, "Strecke/Höhe"},
      {2, 200, 2, "Strecke/Geschwindigkeit"},  // in the second column
      {5, 60, 5, "Punkte/A\\/B/x\\\\y"},
      {3, 60, 3, "Punkte"},
  };
  Commands expected;
  for (const Case& c : cases) {
    click(tree->x + c.x, rowY(c.row));
    EXPECT_EQ(tree->getSelectedIndex(), c.index);
    EXPECT_EQ(value(), c.path);
    expected.emplace_back(kSel, tree->items[size_t(c.index)].id);
  }
  EXPECT_EQ(commands(), expected);
  // The last case selected Punkte, whose id is 200.
  EXPECT_EQ(tree->getSelectedId(), 200);
  // Below the last row: nothing changes.
  click(tree->x + 60, rowY(7));
  // Row 7 lies past the six shown rows, so the selection and the command list stay as they were.
  EXPECT_EQ(tree->getSelectedIndex(), 3);
  EXPECT_EQ(commands().size(), expected.size());
}

// Höhe has no children, so a click in its twisty area selects it as any click in the row would,
// and Strecke stays expanded.
TEST_F(TreeListTest, TwistyAreaOfAnItemWithoutChildrenSelects) {
  make();
  fill();
  click(twistyX(1), rowY(1));
  EXPECT_EQ(tree->getSelectedIndex(), 1);
  EXPECT_TRUE(tree->isExpanded(0));
  EXPECT_EQ(commands(), (Commands{{kSel, 101}}));
}

TEST_F(TreeListTest, SetValueTextExpandsAncestorsTopDownThenSelects) {
  make();
  fill();
  // Both collapses pass false as their third argument and raise nothing. Collapsing 3 hides rows 4
  // and 5.
  tree->setExpanded(4, false, false);
  tree->setExpanded(3, false, false);
  EXPECT_TRUE(commands().empty()) << "no notification asked for";
  EXPECT_EQ(tree->visibleRows(), (std::vector<int>{0, 1, 2, 3}));
  ASSERT_TRUE(tree->setValueText("Punkte/A\\/B/x\\\\y"));
  EXPECT_EQ(tree->getSelectedIndex(), 5);
  EXPECT_EQ(tree->visibleRows(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  // Ancestors are expanded from the top down, Punkte before A/B, and each raises its command
  // before the selection's.
  EXPECT_EQ(commands(), (Commands{{kExp, 200}, {kExp, 201}, {kSel, 202}}));
  // Unknown paths fail and keep the selection; unescaped slashes do not match.
  EXPECT_FALSE(tree->setValueText("Punkte/A/B"));
  EXPECT_FALSE(tree->setValueText("Nirgends"));
  EXPECT_EQ(tree->getSelectedIndex(), 5);
  // An empty path clears the selection and still counts as success.
  EXPECT_TRUE(tree->setValueText(""));
  EXPECT_EQ(tree->getSelectedIndex(), -1);
  EXPECT_EQ(value(), "");
  EXPECT_EQ(commands().size(), 3u) << "clearing the selection raises nothing";
}

TEST_F(TreeListTest, ChangesWithoutEffectRaiseNothing) {
  make();
  fill();
  // Expanding an already expanded item, using index 99 past the six items, and selecting no item
  // while none is selected all leave the state unchanged, so nothing is raised.
  tree->setExpanded(0, true, true);
  tree->setExpanded(99, false, true);
  tree->setSelectedIndex(99, true);
  tree->setSelectedIndex(-1, true);
  EXPECT_TRUE(commands().empty());
  // Index -1 and index 6, one past the last item, give empty, null, -1 and false.
  EXPECT_EQ(tree->itemPath(-1), "");
  EXPECT_EQ(tree->getItem(6), nullptr);
  EXPECT_EQ(tree->getItemIndexAtRow(6), -1);
  EXPECT_FALSE(tree->isExpanded(-1));
}

TEST_F(TreeListTest, CollapsingKeepsAHiddenSelectionAndNewChildrenOfCollapsedParentsStayHidden) {
  make();
  fill();
  // The selection stays on x\y even though collapsing Punkte hides it, and the path still reports
  // it.
  tree->setSelectedIndex(5, false);
  tree->setExpanded(3, false, true);
  EXPECT_EQ(tree->getSelectedIndex(), 5);
  EXPECT_EQ(value(), "Punkte/A\\/B/x\\\\y");
  // A child added under the collapsed Punkte gets no row until Punkte is expanded again.
  const int late = tree->addItem(3, 203, {"spät"});
  EXPECT_EQ(tree->visibleRows(), (std::vector<int>{0, 1, 2, 3}));
  tree->setExpanded(3, true, true);
  // The late child, index 6, comes after the whole A/B subtree because it was added after A/B.
  EXPECT_EQ(tree->visibleRows(), (std::vector<int>{0, 1, 2, 3, 4, 5, late}));
  EXPECT_EQ(tree->items[size_t(late)].depth, 1);
}

TEST_F(TreeListTest, WithoutColumnsThereIsNoHeaderAndNoTwisty) {
  make(false);
  fill();
  EXPECT_EQ(tree->headerHeight(), 0);
  // Without columns the twisty spot is plain row area, so the click selects and Strecke stays
  // expanded.
  click(twistyX(0), rowY(0));
  EXPECT_TRUE(tree->isExpanded(0));
  EXPECT_EQ(tree->getSelectedIndex(), 0);
  EXPECT_EQ(commands(), (Commands{{kSel, 100}}));
}

TEST_F(TreeListTest, ScrollsByWheelThumbAndSelectionAndClearResets) {
  // Forty rows in a 120-pixel control need a vertical bar.
  make(true, 120);
  for (int i = 0; i < 40; ++i) tree->addItem(-1, i, {"Punkt " + std::to_string(i), "Ärger"});
  ASSERT_TRUE(tree->scroll.vbar.visible);
  const int ih = tree->itemHeight;
  // The largest vertical offset: all content height beyond the view.
  const int maxY = tree->contentHeight() - tree->viewHeight();
  // A wheel step of -3 scrolls down three rows, and +10 is clamped at the top.
  send(wheel(id, 100, 100, -3));
  EXPECT_EQ(tree->scroll.offsetY(), 3 * ih);
  send(wheel(id, 100, 100, 10));
  EXPECT_EQ(tree->scroll.offsetY(), 0);
  // A natural-scrolling device: SDL's sign already says where to go.
  send(wheelXY(id, 100, 100, 0, -2, true));
  EXPECT_EQ(tree->scroll.offsetY(), 2 * ih);
  send(wheelXY(id, 100, 100, 0, 1, true));
  EXPECT_EQ(tree->scroll.offsetY(), ih);
  send(wheel(id, 100, 100, 10));
  const SDL_Rect thumb = tree->scroll.vbar.thumb;
  send(press(id, thumb.x + 2, thumb.y + 2));
  // Dragging the thumb far past the end clamps the offset at maxY.
  send(drag(id, thumb.x + 2, thumb.y + 500));
  EXPECT_EQ(tree->scroll.offsetY(), maxY);
  send(release(id, thumb.x + 2, thumb.y + 500));
  // Moving after the release no longer scrolls.
  send(drag(id, thumb.x + 2, thumb.y));
  EXPECT_EQ(tree->scroll.offsetY(), maxY) << "the drag ended";
  // Selecting scrolls the row into view: row 0 goes to the top, and row 39 is bottom-aligned at 40
  // * ih - viewHeight.
  tree->setSelectedIndex(0, false);
  EXPECT_EQ(tree->scroll.offsetY(), 0);
  tree->setSelectedIndex(39, false);
  EXPECT_EQ(tree->scroll.offsetY(), 40 * ih - tree->viewHeight()) << "the last row's bottom meets the view's";
  // A click on the scrolled rows picks the right item.
  click(tree->x + 60, tree->y + tree->headerHeight() + tree->viewHeight() - 2);
  EXPECT_EQ(tree->getSelectedIndex(), 39);
  // clear empties items, rows, selection and scroll and hides the bar, but keeps the columns.
  tree->clear();
  EXPECT_EQ(tree->count(), 0);
  EXPECT_TRUE(tree->visibleRows().empty());
  EXPECT_EQ(tree->getSelectedIndex(), -1);
  EXPECT_EQ(tree->scroll.offsetY(), 0);
  EXPECT_FALSE(tree->scroll.vbar.visible);
  EXPECT_EQ(tree->columns.size(), 2u) << "columns stay";
  EXPECT_EQ(tree->hitTestRow(tree->x + 60, rowY(0)), -1);
}

TEST_F(TreeListTest, WideColumnsScrollSideways) {
  make();
  // Index 7 names no column and is ignored, so the total is 180 + 400 = 580.
  tree->setColumnWidth(1, 400);
  tree->setColumnWidth(7, 1);
  EXPECT_EQ(tree->totalColumnsWidth(), 580);
  fill();
  ASSERT_TRUE(tree->scroll.hbar.visible);
  EXPECT_EQ(tree->getColumn(1)->width, 400);
  EXPECT_EQ(tree->getColumn(2), nullptr);
  const SDL_Rect track = tree->scroll.hbar.track;
  // A click near the right end of the track scrolls right, never past 580 minus the view's width.
  click(track.x + track.w - 2, track.y + 2);
  EXPECT_GT(tree->scroll.offsetX(), 0);
  EXPECT_LE(tree->scroll.offsetX(), 580 - tree->viewWidth());
  // The twisty moved left with the content: where it was, a click selects.
  click(tree->x + 7, rowY(0));
  // Only a selection command comes, so the click hit row content, not the twisty.
  EXPECT_TRUE(tree->isExpanded(0));
  EXPECT_EQ(commands(), (Commands{{kSel, 100}}));
}

// Keyboard navigation on the tree of fill(): rows Strecke(0) { Höhe(1),
// Geschwindigkeit(2) }, Punkte(3) { A/B(4) { x\y(5) } }.
struct TreeKeyCase {
  const char* name;
  int selected;             // before the key; -1 for none
  std::vector<int> folded;  // items folded before the key (silently)
  SDL_Keycode key;
  int expectSelected;
  // Indices of items with children that are collapsed after the key, in ascending order, as the
  // test collects them.
  std::vector<int> expectFolded;
  Commands expect;
};

// gtest prints parameters through PrintTo, so a failing case shows its name.
void PrintTo(const TreeKeyCase& c, std::ostream* out) { *out << c.name; }

class TreeKeys : public TreeListTest, public ::testing::WithParamInterface<TreeKeyCase> {};

TEST_P(TreeKeys, MoveTheSelectionAndFold) {
  const TreeKeyCase& c = GetParam();
  make();
  fill();
  // Folding comes first, then a silent selection, so a selection can start on a hidden row and
  // every command recorded comes from the key.
  for (int index : c.folded) tree->setExpanded(index, false, false);
  tree->setSelectedIndex(c.selected, false);
  // The key is routed to the focused control.
  root->setFocus(tree);
  ASSERT_TRUE(tree->usesKey(key(id, c.key).key.keysym)) << "the application leaves the key to the tree";
  send(key(id, c.key));
  EXPECT_EQ(tree->getSelectedIndex(), c.expectSelected);
  std::vector<int> folded;
  // Only items 0, 3 and 4 have children, so only they can appear in the list.
  for (int index = 0; index < tree->count(); ++index) {
    if (!tree->items[size_t(index)].children.empty() && !tree->isExpanded(index)) folded.push_back(index);
  }
  EXPECT_EQ(folded, c.expectFolded);
  EXPECT_EQ(commands(), c.expect);
}

// A hidden selection acts as if it were on its folded ancestor's row. From Höhe under a folded
// Strecke, down goes to Punkte, and left on a hidden x\y selects the folded Punkte.
INSTANTIATE_TEST_SUITE_P(
    Keys, TreeKeys,
    ::testing::Values(
        TreeKeyCase{"down without a selection takes the first row", -1, {}, SDLK_DOWN, 0, {}, {{kSel, 100}}},
        TreeKeyCase{"up without a selection takes the last row", -1, {}, SDLK_UP, 5, {}, {{kSel, 202}}},
        TreeKeyCase{"down goes to the next row across levels", 2, {}, SDLK_DOWN, 3, {}, {{kSel, 200}}},
        TreeKeyCase{"up goes to the row above", 3, {}, SDLK_UP, 2, {}, {{kSel, 102}}},
        TreeKeyCase{"up on the first row stays, silently", 0, {}, SDLK_UP, 0, {}, {}},
        TreeKeyCase{"down on the last row stays, silently", 5, {}, SDLK_DOWN, 5, {}, {}},
        TreeKeyCase{"down skips the rows of a folded item", 0, {0}, SDLK_DOWN, 3, {0}, {{kSel, 200}}},
        TreeKeyCase{"home goes to the first row", 4, {}, SDLK_HOME, 0, {}, {{kSel, 100}}},
        TreeKeyCase{"end goes to the last shown row", 0, {4}, SDLK_END, 4, {4}, {{kSel, 201}}},
        TreeKeyCase{"left folds an unfolded item", 0, {}, SDLK_LEFT, 0, {0}, {{kExp, 100}}},
        TreeKeyCase{"left on a child goes to its parent", 5, {}, SDLK_LEFT, 4, {}, {{kSel, 201}}},
        TreeKeyCase{"left on a folded root stays", 3, {3}, SDLK_LEFT, 3, {3}, {}},
        TreeKeyCase{"right unfolds a folded item", 3, {3}, SDLK_RIGHT, 3, {}, {{kExp, 200}}},
        TreeKeyCase{"right on an unfolded item goes to its first child", 3, {}, SDLK_RIGHT, 4, {},
                    {{kSel, 201}}},
        TreeKeyCase{"right on a leaf stays", 1, {}, SDLK_RIGHT, 1, {}, {}},
        TreeKeyCase{"a selection hidden by folding moves on from the folded row", 1, {0}, SDLK_DOWN, 3, {0},
                    {{kSel, 200}}},
        TreeKeyCase{"left on a hidden selection selects the folded row", 5, {3}, SDLK_LEFT, 3, {3},
                    {{kSel, 200}}}));

TEST_F(TreeListTest, PageKeysMoveByTheRowsInViewAndScrollAlong) {
  make(true, 120);
  for (int i = 0; i < 40; ++i) tree->addItem(-1, i, {"Punkt " + std::to_string(i)});
  root->setFocus(tree);
  // The number of rows wholly in view, by integer division. With a 100-pixel view and 20-pixel
  // items a page is 5, so the first PAGEDOWN selects 4 and the second selects 9.
  const int page = tree->viewHeight() / tree->itemHeight;
  ASSERT_GT(page, 1);
  // True when the row's top and bottom both lie inside the view at the current scroll.
  const auto inView = [&](int row) {
    const int top = row * tree->itemHeight - tree->scroll.offsetY();
    return top >= 0 && top + tree->itemHeight <= tree->viewHeight();
  };
  send(key(id, SDLK_PAGEDOWN));
  EXPECT_EQ(tree->getSelectedIndex(), page - 1) << "without a selection: the last row of the first page";
  send(key(id, SDLK_PAGEDOWN));
  EXPECT_EQ(tree->getSelectedIndex(), 2 * page - 1);
  EXPECT_TRUE(inView(2 * page - 1));
  EXPECT_GT(tree->scroll.offsetY(), 0);
  send(key(id, SDLK_END));
  EXPECT_EQ(tree->getSelectedIndex(), 39);
  EXPECT_EQ(tree->scroll.offsetY(), tree->contentHeight() - tree->viewHeight());
  send(key(id, SDLK_PAGEDOWN));
  EXPECT_EQ(tree->getSelectedIndex(), 39) << "stays at the end";
  send(key(id, SDLK_PAGEUP));
  EXPECT_EQ(tree->getSelectedIndex(), 39 - page);
  EXPECT_TRUE(inView(39 - page));
  send(key(id, SDLK_HOME));
  EXPECT_EQ(tree->scroll.offsetY(), 0);
  send(key(id, SDLK_PAGEUP));
  EXPECT_EQ(tree->getSelectedIndex(), 0);
  // The moves that change the selection are two PAGEDOWNs, END, one PAGEUP and HOME, which makes
  // five. The PAGEDOWN at 39 and the PAGEUP at 0 change nothing.
  EXPECT_EQ(engine.countCommands(kSel), 5) << "one command per move, none at the ends";
}

TEST_F(TreeListTest, KeysOfAnEmptyTreeAreLeftToTheApplication) {
  make();
  root->setFocus(tree);
  // With no rows the tree claims no key and leaves even navigation keys to the application.
  EXPECT_FALSE(tree->usesKey(key(id, SDLK_DOWN).key.keysym));
  fill();
  EXPECT_TRUE(tree->usesKey(key(id, SDLK_DOWN).key.keysym));
  EXPECT_FALSE(tree->usesKey(key(id, SDLK_a).key.keysym));
  EXPECT_FALSE(tree->usesKey(key(id, SDLK_RETURN).key.keysym));
}

TEST_F(TreeListTest, ClassAndValueProtocol) {
  make();
  EXPECT_STREQ(tree->className(), "GuiTreeListCtrl");
  EXPECT_TRUE(tree->wantsMouseWheel());
  EXPECT_TRUE(tree->wantsRenderCache());
  EXPECT_EQ(value(), "");
  const int a = tree->addItem(-1, 1, {});
  tree->addItem(a, 2, {"kind"});
  // Item 0 has no cells, so its segment is empty and its child's path starts with '/'.
  EXPECT_EQ(tree->itemPath(1), "/kind") << "an item without cells is an empty segment";
  EXPECT_TRUE(tree->setValueText("/kind"));
  EXPECT_EQ(tree->getSelectedId(), 2);
}

TEST_F(TreeListTest, DeepChainsKeepEveryRowInOrder) {
  make();
  int parent = -1;
  // Each item is the child of the one before, 3000 deep, with each row still in index order.
  for (int i = 0; i < 3000; ++i) parent = tree->addItem(parent, i, {"e"});
  ASSERT_EQ(tree->visibleRows().size(), 3000u);
  for (int i = 0; i < 3000; ++i) EXPECT_EQ(tree->visibleRows()[size_t(i)], i);
  EXPECT_EQ(tree->items.back().depth, 2999);
  tree->setExpanded(0, false, false);
  // Collapsing the top item hides all 2999 descendants.
  EXPECT_EQ(tree->visibleRows().size(), 1u);
}

TEST_F(TreeListTest, PaintsHeaderSelectionAndTwisties) {
  make();
  fill();
  tree->setSelectedIndex(1, false);
  tree->setExpanded(3, false, false);
  SDL_Renderer* renderer = app->renderer;
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  // The renderer is cleared to black, so the expected greys and the background colour can only
  // come from the tree's own painting.
  SDL_RenderClear(renderer);
  tree->render(renderer);
  PixelProbe probe(renderer);
  ASSERT_TRUE(probe.ok());
  const int ih = tree->itemHeight;
  EXPECT_TRUE(near(probe.at(tree->x + 120, tree->y + 2), Rgba{225, 225, 225})) << "header";
  // The column is 180 wide, so x + 179 is its last pixel, where the edge line is drawn.
  EXPECT_TRUE(near(probe.at(tree->x + 179, tree->y + ih + 2), Rgba{210, 210, 210})) << "column edge";
  EXPECT_TRUE(near(probe.at(tree->x + 160, rowY(1)), Rgba{0, 120, 215})) << "selected row";
  EXPECT_TRUE(near(probe.at(tree->x + 160, rowY(2)), Rgba{250, 250, 250})) << "plain row";
  // The twisty of row 3 (collapsed): a plus; of row 0 (expanded): a minus.
  const int bx = tree->x + 4;
  // The header is taken to be one item high. (ih - 8) / 2 centres an 8-pixel box in row 3.
  const int by3 = tree->y + ih + 3 * ih + (ih - 8) / 2;
  const int by0 = tree->y + ih + (ih - 8) / 2;
  EXPECT_TRUE(near(probe.at(bx, by3), Rgba{90, 90, 90})) << "box corner";
  EXPECT_TRUE(near(probe.at(bx + 4, by3 + 2), Rgba{90, 90, 90})) << "plus stem";
  EXPECT_TRUE(near(probe.at(bx + 4, by0 + 4), Rgba{90, 90, 90})) << "minus bar";
  // The minus has no vertical stem, so above the bar's centre the background shows.
  EXPECT_TRUE(near(probe.at(bx + 4, by0 + 2), Rgba{250, 250, 250})) << "no stem";
}

}  // namespace

// Rows given to items one at a time, in whatever order they are added,
// agree with the tree read from the top: children under their parent after
// its earlier children and their descendants, nothing under a collapsed
// item.
TEST_F(TreeListTest, RowsOfAddedItemsFollowTheTreeInAnyOrder) {
  make();
  // The display order worked out from the items alone.
  const auto expectedRows = [this] {
    std::vector<int> rows;
    std::vector<int> pending(tree->roots.rbegin(), tree->roots.rend());
    while (!pending.empty()) {
      const int index = pending.back();
      pending.pop_back();
      rows.push_back(index);
      const GuiTreeListCtrl::Item& item = tree->items[size_t(index)];
      if (item.expanded) pending.insert(pending.end(), item.children.rbegin(), item.children.rend());
    }
    return rows;
  };
  // A fixed seed makes every run build the same tree.
  unsigned seed = 12345;
  const auto next = [&seed](unsigned range) {
    seed = seed * 1103515245u + 12345u;
    // The low eight bits are dropped, since those repeat soonest in this generator. The modulo
    // gives 0 to range - 1.
    return (seed >> 8) % range;
  };
  for (int i = 0; i < 400; ++i) {
    // Mostly children of any earlier item (not only the last), some roots.
    const int parent = (i == 0 || next(6) == 0) ? -1 : int(next(unsigned(i)));
    tree->addItem(parent, i, {"item " + std::to_string(i)});
    // From time to time a random item, 0 to i (so possibly the new one), is silently collapsed or
    // expanded.
    if (i % 37 == 5) tree->setExpanded(int(next(unsigned(i + 1))), false, false);
    if (i % 53 == 7) tree->setExpanded(int(next(unsigned(i + 1))), true, false);
    if (i % 3 == 0) {
      // The full rows are compared only every third add, so several adds pile up between looks.
      // The content height is checked after every add.
      ASSERT_EQ(tree->visibleRows(), expectedRows()) << "after item " << i;
    }
    ASSERT_EQ(tree->contentHeight(), int(expectedRows().size()) * tree->itemHeight) << "after item " << i;
  }
  EXPECT_EQ(tree->visibleRows(), expectedRows());
  // Many adds without a look in between, then one.
  for (int i = 400; i < 600; ++i) tree->addItem(int(next(unsigned(i))), i, {"later"});
  EXPECT_EQ(tree->visibleRows(), expectedRows());
  // A deep chain: every item the child of the one before.
  tree->clear();
  int parent = -1;
  // After clear, index 0 is the new root, and each of 2000 items sits one level below the one
  // before.
  for (int i = 0; i < 2000; ++i) parent = tree->addItem(parent, i, {"level"});
  EXPECT_EQ(tree->visibleRows(), expectedRows());
  EXPECT_EQ(tree->contentHeight(), 2000 * tree->itemHeight);
}
