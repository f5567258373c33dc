// Menus and the menu bar, driven through a window: opening by click and by
// Alt+mnemonic, switching menus along the bar, keyboard navigation, sub-menus,
// commands, closing, part rectangles, ownership and drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "GuiEvents.h"
#include "GuiMenu.h"
#include "GuiMenuBar.h"
#include "HeadlessEngine.h"
#include "PixelProbe.h"
#include "ProbeWidget.h"

using namespace guitest;

namespace {

// ---------------------------------------------------------------------------
// Mnemonic parsing

struct MnemonicCase {
  const char* label;
  const char* display;
  int offset;
  int length;
};

class ParseMnemonicTest : public ::testing::TestWithParam<MnemonicCase> {};

TEST_P(ParseMnemonicTest, SplitsDisplayTextAndMarkedCharacter) {
  const MnemonicCase& c = GetParam();
  // The code replaces the "stale" and 99 values, so a parse_mnemonic that leaves any output
  // untouched fails here instead of passing on leftovers.
  std::string display = "stale";
  int offset = 99, length = 99;
  parse_mnemonic(c.label, display, offset, length);
  // Each expectation streams the input label, so a failure names the case that broke among the
  // many instantiated values.
  EXPECT_EQ(display, c.display) << "label \"" << c.label << "\"";
  EXPECT_EQ(offset, c.offset) << "label \"" << c.label << "\"";
  EXPECT_EQ(length, c.length) << "label \"" << c.label << "\"";
}

// Each value is one label traced through parse_mnemonic. For "Save &as", removing the '&' at byte
// 5 leaves 'a' at byte 5 of "Save as", so offset is 5 and length is 1. For "&&&x", the first pair
// collapses to one literal '&' at display byte 0, and the third '&' marks 'x' at byte 1. A '&'
// with nothing after it marks nothing and is dropped. When a marked multi-byte sequence is cut
// off, length counts only the bytes that remain (2 in "ab&\xE2\x82").
INSTANTIATE_TEST_SUITE_P(
    Labels, ParseMnemonicTest,
    ::testing::Values(MnemonicCase{"&File", "File", 0, 1},        //
                      MnemonicCase{"Save &as", "Save as", 5, 1},  // before the sixth character
                      MnemonicCase{"Fish && Chips", "Fish & Chips", -1, 0},
                      MnemonicCase{"Plain", "Plain", -1, 0},  //
                      MnemonicCase{"", "", -1, 0},
                      MnemonicCase{"Trailing&", "Trailing", -1, 0},
                      MnemonicCase{"&A&B", "AB", 1, 1},                     // the last mark wins
                      MnemonicCase{"\xC3\x9C&\xC3\xBC" "ber", "\xC3\x9C\xC3\xBC" "ber", 2, 2},  // Üüber
                      MnemonicCase{"&\xE2\x82\xAC uro", "\xE2\x82\xAC uro", 0, 3},  // € sign
                      MnemonicCase{"&\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", 0, 4},
                      MnemonicCase{"&&&x", "&x", 1, 1},
                      // A sequence cut off by the end of the label is never
                      // read past the end.
                      MnemonicCase{"ab&\xE2\x82", "ab\xE2\x82", 2, 2},
                      MnemonicCase{"\xF0\x9F", "\xF0\x9F", -1, 0}));

// The result is the marked character's code point. ASCII letters come back lower-cased ('F' gives
// 'f'), a non-ASCII character is returned unfolded, and 0 means no mark, including a label whose
// only '&' is the escaped "&&".
TEST(GuiMnemonicCodepointTest, LowerCasesAsciiAndDecodesUtf8) {
  EXPECT_EQ(GuiMnemonicCodepoint("&File"), 'f');
  EXPECT_EQ(GuiMnemonicCodepoint("E&xit"), 'x');
  EXPECT_EQ(GuiMnemonicCodepoint("&\xC3\x9C" "bersicht"), 0xDC);  // Ü stays as it is
  EXPECT_EQ(GuiMnemonicCodepoint("No mark"), 0);
  EXPECT_EQ(GuiMnemonicCodepoint("A && B"), 0);
}

// ---------------------------------------------------------------------------
// A window with a menu bar (File, Edit, View) over a probe widget.

enum ItemIds { kOpen = 101, kSave = 102, kExit = 103, kCut = 201, kCopy = 202, kZoom = 301,
               // Each item id is unique, so menuCommandIds tells which item fired. The hundreds
               // digit groups ids by menu: 1xx for File, 2xx for Edit, 3xx for View and 4xx for
               // the Recent sub-menu.
               kRecentA = 401, kRecentB = 402 };

// Background shared by the three menus. The drawing test expects this grey behind the rows, and
// the hover test checks that a sub-menu inherits it from its parent.
const SDL_Color kMenuColor{230, 230, 230, 255};

// Builds a 400x300 window holding a probe widget and a menu bar with File (Open, Save, Recent
// sub-menu, Exit), Edit (Cut, Copy) and View (Zoom). The menus are created without a parent and
// handed to the bar. Later tests expect each menu to join the window only while it is open, and to
// be deleted with the bar.
class MenuFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // ASSERT in SetUp only ends SetUp, but gtest then skips the test body, so no test runs against
    // a null window.
    app = engine.openWindow(400, 300);
    ASSERT_NE(app, nullptr);
    root = app->main_window;
    id = app->id;
    // The default font is checked only after a window has been opened. Layout widths and line
    // heights below come from measuring with it.
    ASSERT_NE(GuiDefaultFont, nullptr) << "the tests draw and measure with the default font";
    // The probe is added before the bar and sits behind the menus, so presses outside every menu
    // and keys the menus do not use reach it and are counted.
    below = root->addChild(new ProbeWidget(50, 0, 100, 400, 200));
    // Once the bar is added as the root's child, it takes the window's width (checked in the first
    // layout test).
    bar = root->addChild(new GuiMenuBar(nullptr, 7, kMenuColor, "bar", GuiDefaultFont));
    // The height starts at 0 and grows by one line per added item, so a menu can be hit-tested
    // before it is ever drawn.
    file = new GuiMenu(nullptr, 10, 0, 0, 160, 0, kMenuColor, "fileMenu", GuiDefaultFont);
    file->addItem(kOpen, "&Open", "open");
    file->addItem(kSave, "&Save", "save");
    // This filler runs every time the sub-menu opens, building a fresh menu and incrementing
    // fills, which the hover tests use to count rebuilds. It captures this, so it must not run
    // after the fixture is gone.
    file->addSubmenu("&Recent", [this](GuiMenu* sub) {
      ++fills;
      sub->addItem(kRecentA, "Track &A", "recentA");
      sub->addItem(kRecentB, "Track &B", "recentB");
    }, "recent");
    file->addItem(kExit, "E&xit", "exit");
    edit = new GuiMenu(nullptr, 11, 0, 0, 120, 0, kMenuColor, "editMenu", GuiDefaultFont);
    edit->addItem(kCut, "Cu&t", "cut");
    edit->addItem(kCopy, "&Copy", "copy");
    view = new GuiMenu(nullptr, 12, 0, 0, 120, 0, kMenuColor, "viewMenu", GuiDefaultFont);
    view->addItem(kZoom, "&Zoom", "zoom");
    bar->addTopMenu("&File", file);
    bar->addTopMenu("&Edit", edit);
    bar->addTopMenu("&View", view);
    // Cached once. All menus use the same font, so this row height also holds for Edit, View and
    // the sub-menu.
    lh = file->lineHeight();
  }

  // Routes the event through the root window as the real dispatcher would, returning what the
  // window made of it.
  GuiEvent send(const SDL_Event& e) { return route(*root, e); }
  // Centre of top entry i of the bar.
  SDL_Point entryCentre(int i) const {
    // top.x is relative to the bar, so bar->x is added. The vertical centre of a 25-high bar at y
    // 0 is y 12.
    const GuiMenuBar::TopMenu& top = bar->menus[static_cast<size_t>(i)];
    return SDL_Point{bar->x + top.x + top.width / 2, bar->y + bar->h / 2};
  }
  SDL_Point rowCentre(const GuiMenu* menu, int row) const {
    // Rows stack down from menu->y, one lineHeight each. With a line height of 20 and the menu at
    // y 25, row 2's centre is 25 + 40 + 10 = 75.
    return SDL_Point{menu->x + menu->w / 2, menu->y + row * menu->lineHeight() + menu->lineHeight() / 2};
  }
  // Sends no motion first. The press alone opens the menu, and the tests check that the following
  // release chooses nothing.
  void clickEntry(int i) {
    const SDL_Point p = entryCentre(i);
    send(press(id, p.x, p.y));
    send(release(id, p.x, p.y));
  }
  void moveTo(SDL_Point p) { send(motion(id, p.x, p.y)); }
  // Moves first, so hover highlighting and sub-menu opening see the pointer before the press, as
  // with a real mouse.
  void clickAt(SDL_Point p) {
    send(motion(id, p.x, p.y));
    send(press(id, p.x, p.y));
    send(release(id, p.x, p.y));
  }
  std::vector<int> menuCommandIds() const {
    std::vector<int> ids;
    // Keeps only menu commands, in the order recorded. Each entry's source_id is the chosen item's
    // id.
    for (const RecordedEvent& e : engine.events) {
      if (e.type == GE_Command && e.cmd.cmd_id == GUI_CMD_MENU) ids.push_back(e.cmd.source_id);
    }
    return ids;
  }
  const RecordedEvent* lastCommand() const {
    // Searches from the newest event and accepts any command type. Callers dereference the result
    // only after asserting that a menu command was recorded.
    for (auto it = engine.events.rbegin(); it != engine.events.rend(); ++it) {
      if (it->type == GE_Command) return &*it;
    }
    return nullptr;
  }
  bool isChild(const GuiObject* o) const {
    // Checks only the root's direct children. An open popup is expected to be among them, and a
    // closed menu is not.
    return std::find(root->children.begin(), root->children.end(), o) != root->children.end();
  }
  GuiMenu* topPopupMenu() const {
    // Yields nullptr when no popup is open or when the newest popup is not a GuiMenu.
    return root->popups.empty() ? nullptr : dynamic_cast<GuiMenu*>(root->popups.back());
  }

  // Declared first, so it is destroyed after the raw pointers below, which own nothing. The window
  // and its widgets are torn down with the engine.
  HeadlessEngine engine;
  AppWindow* app = nullptr;
  GuiWindow* root = nullptr;
  Uint32 id = 0;
  ProbeWidget* below = nullptr;
  GuiMenuBar* bar = nullptr;
  GuiMenu* file = nullptr;
  GuiMenu* edit = nullptr;
  GuiMenu* view = nullptr;
  int lh = 0;
  // Counts runs of the Recent sub-menu filler.
  int fills = 0;
};

// ---------------------------------------------------------------------------
// Layout and identity

TEST_F(MenuFixture, BarTakesTheWindowWidthAndLaysEntriesOutFromTheLeft) {
  // The bar is placed at the window's origin, whatever else the window holds.
  EXPECT_EQ(bar->x, 0);
  EXPECT_EQ(bar->y, 0);
  EXPECT_EQ(bar->w, 400) << "the parent's width";
  EXPECT_EQ(bar->h, 25);
  // Entries are packed from x 0 with no gap. Each width is the measured text width (marks removed)
  // plus 24, so a label 30 pixels wide gives width 54, and the next entry starts at 54.
  int expectedX = 0;
  for (const GuiMenuBar::TopMenu& top : bar->menus) {
    std::string display;
    int offset = 0, length = 0;
    // The label is measured without its '&' marks, since only the display text is drawn.
    parse_mnemonic(top.label, display, offset, length);
    int tw = 0, th = 0;
    ASSERT_EQ(TTF_SizeUTF8(GuiDefaultFont, display.c_str(), &tw, &th), 0);
    EXPECT_EQ(top.x, expectedX) << top.label;
    EXPECT_EQ(top.width, tw + 24) << top.label;
    expectedX += top.width;
  }
  // A window resize lays the bar out again from its new parent width.
  root->resize(app->renderer, 520, 300);
  EXPECT_EQ(bar->w, 520) << "laid out again when the window is resized";
}

TEST(GuiMenuBarStandaloneTest, EntriesWithoutFontAreTwentyFourWide) {
  // Without a font, each label measures zero wide, leaving only the fixed 24 per entry.
  GuiMenuBar bar(nullptr, 1, SDL_Color{255, 255, 255, 255}, "bar", nullptr);
  bar.addTopMenu("&One", nullptr);
  bar.addTopMenu("&Two", nullptr);
  EXPECT_EQ(bar.menus[0].width, 24);
  EXPECT_EQ(bar.menus[1].x, 24);
  EXPECT_EQ(bar.w, 100) << "no parent: the width it was made with";
  // The bar has neither a window nor a menu for index 0, so it stays inactive.
  bar.openTopMenuIndex(0);  // no window, no menu: nothing happens
  EXPECT_EQ(bar.activeIndex, -1);
}

TEST(GuiMenuStandaloneTest, LineHeightFollowsTheFontOrIsTwentyFive) {
  GuiMenu bare(nullptr, 1, 0, 0, 100, 0, kMenuColor, "m", nullptr);
  // With no font, the row height falls back to 25. With a font, it is the font's line skip plus 5.
  EXPECT_EQ(bare.lineHeight(), 25);
  HeadlessEngine engine;
  ASSERT_NE(GuiDefaultFont, nullptr);
  GuiMenu withFont(nullptr, 1, 0, 0, 100, 0, kMenuColor, "m", GuiDefaultFont);
  EXPECT_EQ(withFont.lineHeight(), TTF_FontLineSkip(GuiDefaultFont) + 5);
  withFont.addItem(1, "One");
  withFont.addItem(2, "Two");
  // The menu's height is set by addItem itself, not during drawing.
  EXPECT_EQ(withFont.h, 2 * withFont.lineHeight()) << "hit-testable before its first frame";
}

TEST_F(MenuFixture, ClassNamesAndNoValueTexts) {
  EXPECT_STREQ(bar->className(), "GuiMenuBar");
  EXPECT_STREQ(file->className(), "GuiMenu");
  std::string out = "unchanged";
  // Neither the bar nor the menu holds a value, so every value-text call refuses and leaves out as
  // it was.
  for (GuiObject* o : {static_cast<GuiObject*>(bar), static_cast<GuiObject*>(file)}) {
    EXPECT_FALSE(o->getValueText(out)) << o->className();
    EXPECT_FALSE(o->setValueText("1")) << o->className();
    EXPECT_FALSE(o->getValueTextOf("open", out)) << o->className();
    EXPECT_FALSE(o->setValueTextOf("open", "1")) << o->className();
  }
  EXPECT_EQ(out, "unchanged");
  // Both ask for a render cache. The last test checks that each visible change marks the cache
  // dirty.
  EXPECT_TRUE(bar->wantsRenderCache());
  EXPECT_TRUE(file->wantsRenderCache());
}

// ---------------------------------------------------------------------------
// Opening by pointer

TEST_F(MenuFixture, ClickOnAnEntryOpensItsMenuRightBelowIt) {
  clickEntry(1);
  EXPECT_EQ(bar->activeIndex, 1);
  EXPECT_EQ(bar->openMenuIndex(), 1);
  ASSERT_EQ(root->popups.size(), 1u);
  EXPECT_EQ(root->popups.back(), edit);
  EXPECT_EQ(root->activePopup, edit);
  EXPECT_TRUE(edit->openedFromBar);
  // The menu's left edge matches the entry's left edge. The bar sits at x 0, so the entry's
  // relative x is also a window x.
  EXPECT_EQ(edit->x, bar->menus[1].x);
  EXPECT_EQ(edit->y, bar->y + bar->h);
  // Edit has two items, so its height is two rows.
  EXPECT_EQ(edit->h, 2 * lh);
  EXPECT_EQ(root->capture, nullptr) << "the bar does not keep the pointer after its menu opened";
  EXPECT_EQ(engine.countCommands(GUI_CMD_MENU), 0) << "the release of the opening click chooses nothing";
  EXPECT_EQ(edit->highlighted, -1);
}

TEST_F(MenuFixture, ClickOnAnItemRaisesItsCommandAndClosesTheMenu) {
  clickEntry(0);
  // Row 1 of File is Save.
  clickAt(rowCentre(file, 1));
  ASSERT_EQ(menuCommandIds(), std::vector<int>{kSave});
  const RecordedEvent* cmd = lastCommand();
  EXPECT_EQ(cmd->cmd.param, 0);
  EXPECT_EQ(cmd->cmd.source, file) << "the menu is the source";
  EXPECT_EQ(cmd->windowId, id);
  EXPECT_TRUE(root->popups.empty());
  EXPECT_EQ(root->activePopup, nullptr);
  EXPECT_EQ(bar->activeIndex, -1) << "the bar is reset";
  EXPECT_FALSE(isChild(file)) << "the bar keeps its menu out of the window";
  EXPECT_EQ(file->parent, nullptr);
  // Reopening reuses the same menu.
  clickEntry(0);
  EXPECT_EQ(topPopupMenu(), file);
  EXPECT_EQ(file->y, bar->h);
}

TEST_F(MenuFixture, ThePressChoosesItemsWhoseIdTheScriptCanNameBack) {
  clickEntry(0);
  // Row 3 is Exit because the Recent sub-menu item takes row 2.
  clickAt(rowCentre(file, 3));
  ASSERT_EQ(menuCommandIds(), std::vector<int>{kExit});
  // itemById maps the command's source_id back to the item, whose name a script can use. An
  // unknown id gives nullptr.
  const GuiMenuItem* item = file->itemById(lastCommand()->cmd.source_id);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->name, "exit");
  EXPECT_EQ(file->itemById(12345), nullptr);
}

TEST_F(MenuFixture, MovingAlongTheOpenBarSwitchesMenus) {
  clickEntry(0);
  ASSERT_EQ(topPopupMenu(), file);
  // With a menu open, hovering another entry switches the menu without a click. The old menu is
  // removed from the window and not deleted.
  moveTo(entryCentre(2));
  EXPECT_EQ(bar->activeIndex, 2);
  ASSERT_EQ(root->popups.size(), 1u);
  EXPECT_EQ(topPopupMenu(), view);
  EXPECT_EQ(view->x, bar->menus[2].x);
  EXPECT_FALSE(isChild(file)) << "the menu left behind is only detached";
  moveTo(entryCentre(1));
  EXPECT_EQ(topPopupMenu(), edit);
  EXPECT_EQ(bar->activeIndex, 1);
}

TEST_F(MenuFixture, MovingOverTheBarWithNoMenuOpenOpensNothing) {
  // Hovering alone opens nothing while no menu is open.
  moveTo(entryCentre(0));
  moveTo(entryCentre(1));
  EXPECT_TRUE(root->popups.empty());
  EXPECT_EQ(bar->activeIndex, -1);
}

TEST_F(MenuFixture, PressOutsideClosesEverythingAndReachesTheWidgetBelow) {
  clickEntry(0);
  // Row 2 is the Recent item, so hovering it opens its sub-menu as a second popup.
  moveTo(rowCentre(file, 2));  // opens the sub-menu
  ASSERT_EQ(root->popups.size(), 2u);
  const size_t before = below->deliveries.size();
  // A press far outside both menus closes them and is still delivered to the probe, which also
  // takes the focus.
  send(press(id, 350, 250));
  EXPECT_TRUE(root->popups.empty());
  EXPECT_EQ(bar->activeIndex, -1);
  EXPECT_EQ(root->focus, below);
  EXPECT_GT(below->count(SDL_MOUSEBUTTONDOWN), 0) << "the press goes on to the widget under it";
  EXPECT_GT(below->deliveries.size(), before);
  // The parent's pointer to the sub-menu is cleared, so it never points at a deleted menu.
  EXPECT_EQ(file->openSubmenu, nullptr) << "the destroyed sub-menu is forgotten";
  EXPECT_EQ(engine.countCommands(GUI_CMD_MENU), 0);
}

TEST_F(MenuFixture, LosingTheWindowFocusClosesTheMenus) {
  clickEntry(2);
  send(windowEvent(id, SDL_WINDOWEVENT_FOCUS_LOST));
  EXPECT_TRUE(root->popups.empty());
  EXPECT_EQ(bar->activeIndex, -1);
}

// ---------------------------------------------------------------------------
// Opening by keyboard

TEST_F(MenuFixture, AltWithAMnemonicOpensThatMenuWhateverHasTheFocus) {
  // The focus is placed on another widget to show that the Alt shortcut is handled at window
  // level.
  root->setFocus(below);
  send(key(id, SDLK_e, KMOD_LALT));
  EXPECT_EQ(topPopupMenu(), edit);
  EXPECT_EQ(bar->activeIndex, 1);
  EXPECT_EQ(below->count(SDL_KEYDOWN), 0) << "the opening key is not also typed into the focus";
  // With the menu open, Alt+V switches to View.
  send(key(id, SDLK_v, KMOD_RALT));
  EXPECT_EQ(topPopupMenu(), view);
  EXPECT_EQ(root->popups.size(), 1u);
}

struct ModifierCase {
  SDL_Keycode sym;
  Uint16 mod;
  bool opens;
  const char* what;
};

class MenuBarAltKeyTest : public MenuFixture, public ::testing::WithParamInterface<ModifierCase> {};

// When a menu opens, the key is consumed. Otherwise exactly one key-down reaches the focused
// probe.
TEST_P(MenuBarAltKeyTest, OnlyAltAndTheMnemonicOpenAMenu) {
  const ModifierCase& c = GetParam();
  root->setFocus(below);
  send(key(id, c.sym, c.mod));
  EXPECT_EQ(!root->popups.empty(), c.opens) << c.what;
  EXPECT_EQ(below->count(SDL_KEYDOWN), c.opens ? 0 : 1) << c.what << ": an unused key reaches the focus";
}

// Shift alongside Alt is tolerated. Ctrl or Super with Alt stops the mnemonic, as does a letter
// that no entry marks.
INSTANTIATE_TEST_SUITE_P(
    Keys, MenuBarAltKeyTest,
    ::testing::Values(ModifierCase{SDLK_f, KMOD_LALT, true, "Alt+F"},
                      ModifierCase{SDLK_f, KMOD_LALT | KMOD_LSHIFT, true, "Alt+Shift+F"},
                      ModifierCase{SDLK_f, KMOD_NONE, false, "F alone"},
                      ModifierCase{SDLK_f, KMOD_LCTRL | KMOD_LALT, false, "Ctrl+Alt+F"},
                      ModifierCase{SDLK_f, KMOD_LALT | KMOD_LGUI, false, "Alt+Super+F"},
                      ModifierCase{SDLK_q, KMOD_LALT, false, "Alt+Q: no such mnemonic"}));

TEST_F(MenuFixture, FocusedBarOpensByMnemonicToo) {
  root->setFocus(bar);
  // The event is handed to the bar directly rather than routed. e.raw points at a local SDL_Event
  // that lives for the whole call.
  GuiEvent e;
  SDL_Event raw = key(id, SDLK_v, KMOD_LALT);
  e.raw = &raw;
  bar->handleEvent(e);
  EXPECT_EQ(topPopupMenu(), view);
  EXPECT_TRUE(bar->openTopMenuLabel("&Edit"));
  EXPECT_EQ(topPopupMenu(), edit);
  // openTopMenuLabel compares the full label including '&', so "Edit" matches no entry and the
  // open menu is unchanged.
  EXPECT_FALSE(bar->openTopMenuLabel("Edit")) << "the label must match exactly";
  EXPECT_EQ(topPopupMenu(), edit);
}

// ---------------------------------------------------------------------------
// Keyboard inside a menu

struct ArrowCase {
  int start;
  SDL_Keycode sym;
  int expected;
};

class MenuArrowTest : public MenuFixture, public ::testing::WithParamInterface<ArrowCase> {};

TEST_P(MenuArrowTest, UpAndDownWrapAround) {
  // The highlight is set directly, then one arrow key is sent, isolating the step logic.
  const ArrowCase& c = GetParam();
  clickEntry(0);
  file->highlighted = c.start;
  send(key(id, c.sym));
  EXPECT_EQ(file->highlighted, c.expected) << "from " << c.start;
}

// File has four rows, 0 to 3, and -1 means none. Down from none gives 0, Up from none gives 3, and
// both directions wrap at the ends.
INSTANTIATE_TEST_SUITE_P(Keys, MenuArrowTest,
                         ::testing::Values(ArrowCase{-1, SDLK_DOWN, 0}, ArrowCase{0, SDLK_DOWN, 1},
                                           ArrowCase{3, SDLK_DOWN, 0},  // last wraps to first
                                           ArrowCase{-1, SDLK_UP, 3},   // none goes to the last
                                           ArrowCase{0, SDLK_UP, 3}, ArrowCase{2, SDLK_UP, 1}));

TEST_F(MenuFixture, ReturnSpaceAndKeypadEnterChooseTheHighlightedItem) {
  // Each round opens Edit anew, where nothing is highlighted. Two Downs step -1 to 0 to 1, which
  // is Copy, and each key closes the menu after choosing.
  for (SDL_Keycode sym : {SDLK_RETURN, SDLK_SPACE, SDLK_KP_ENTER}) {
    clickEntry(1);
    send(key(id, SDLK_DOWN));
    send(key(id, SDLK_DOWN));
    send(key(id, sym));
    EXPECT_TRUE(root->popups.empty()) << SDL_GetKeyName(sym);
  }
  EXPECT_EQ(menuCommandIds(), (std::vector<int>{kCopy, kCopy, kCopy}));
  // With the highlight still -1, Return chooses nothing, and the menu stays open.
  clickEntry(1);
  send(key(id, SDLK_RETURN));
  EXPECT_EQ(menuCommandIds().size(), 3u) << "Return with nothing highlighted chooses nothing";
  EXPECT_EQ(topPopupMenu(), edit);
}

TEST_F(MenuFixture, MnemonicKeyChoosesItsItemButNotWithCtrl) {
  clickEntry(0);
  // With Ctrl, 'x' is not matched against Exit's mnemonic, and the menu stays open.
  send(key(id, SDLK_x, KMOD_LCTRL));
  EXPECT_TRUE(menuCommandIds().empty()) << "Ctrl+X is not the mnemonic X";
  EXPECT_EQ(topPopupMenu(), file);
  send(key(id, SDLK_x, KMOD_LSHIFT));  // Shift does not matter: both sides are lower-cased
  EXPECT_EQ(menuCommandIds(), std::vector<int>{kExit});
  EXPECT_TRUE(root->popups.empty());
  EXPECT_EQ(bar->activeIndex, -1);
}

TEST_F(MenuFixture, MnemonicOfASubmenuItemOpensTheSubmenu) {
  clickEntry(0);
  // 'r' matches the Recent item's mnemonic, so it opens the sub-menu instead of raising a command.
  // The sub-menu's name is "submenu", not the item's name "recent".
  send(key(id, SDLK_r));
  ASSERT_EQ(root->popups.size(), 2u);
  GuiMenu* sub = topPopupMenu();
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->name, "submenu");
  EXPECT_EQ(root->activePopup, sub) << "keys now go to the sub-menu";
  // Keys now go to the sub-menu, so 'b' matches "Track &B" there, and choosing it closes both
  // popups.
  send(key(id, SDLK_b));
  EXPECT_EQ(menuCommandIds(), std::vector<int>{kRecentB});
  EXPECT_TRUE(root->popups.empty());
}

TEST_F(MenuFixture, EscapeClosesEveryPopupAndResetsTheBar) {
  clickEntry(0);
  send(key(id, SDLK_r));
  ASSERT_EQ(root->popups.size(), 2u);
  // One Escape closes the whole stack, including the sub-menu, not just the top popup.
  send(key(id, SDLK_ESCAPE));
  EXPECT_TRUE(root->popups.empty());
  EXPECT_EQ(root->activePopup, nullptr);
  EXPECT_EQ(bar->activeIndex, -1);
  EXPECT_TRUE(menuCommandIds().empty());
  EXPECT_EQ(file->openSubmenu, nullptr);
}

TEST_F(MenuFixture, RightAndLeftMoveAlongTheBarAndWrap) {
  clickEntry(0);
  // Right moves along the bar when the highlighted row has no sub-menu. The index goes 0 to 1 to 2
  // and back to 0, and Left from 0 gives 2.
  send(key(id, SDLK_RIGHT));  // Open has no sub-menu
  EXPECT_EQ(topPopupMenu(), edit);
  send(key(id, SDLK_RIGHT));
  EXPECT_EQ(topPopupMenu(), view);
  send(key(id, SDLK_RIGHT));
  EXPECT_EQ(topPopupMenu(), file) << "wraps to the first";
  send(key(id, SDLK_LEFT));
  EXPECT_EQ(topPopupMenu(), view) << "Left on the first entry opens the last";
  EXPECT_EQ(bar->activeIndex, 2);
  EXPECT_EQ(root->popups.size(), 1u);
}

TEST_F(MenuFixture, NextAndPreviousWithNoMenuOpen) {
  // With nothing open, next starts at index 0, and previous starts at the last index, 2.
  bar->openNextTopMenu();
  EXPECT_EQ(bar->activeIndex, 0);
  root->closeAllPopups(true);
  bar->openPrevTopMenu();
  EXPECT_EQ(bar->activeIndex, 2);
  EXPECT_EQ(topPopupMenu(), view);
}

TEST_F(MenuFixture, SubmenuOpensWithRightAndClosesWithLeft) {
  clickEntry(0);
  // Three Downs step -1 to 0 to 1 to 2, the Recent row, so the following Right opens its sub-menu
  // instead of moving along the bar.
  send(key(id, SDLK_DOWN));
  send(key(id, SDLK_DOWN));
  send(key(id, SDLK_DOWN));
  ASSERT_EQ(file->highlighted, 2);
  send(key(id, SDLK_RIGHT));
  ASSERT_EQ(root->popups.size(), 2u);
  GuiMenu* sub = topPopupMenu();
  EXPECT_EQ(file->openSubmenu, sub);
  EXPECT_EQ(sub->parentMenu, file);
  EXPECT_EQ(sub->parentIndex, 2);
  EXPECT_EQ(bar->activeIndex, 0) << "Right on a sub-menu item does not move along the bar";
  send(key(id, SDLK_DOWN));
  EXPECT_EQ(sub->highlighted, 0);
  // Left in the sub-menu closes only the sub-menu. The parent keeps its highlight on row 2, so Up
  // then lands on row 1.
  send(key(id, SDLK_LEFT));
  EXPECT_EQ(root->popups.size(), 1u);
  EXPECT_EQ(root->activePopup, file) << "keys go back to the parent";
  EXPECT_EQ(file->openSubmenu, nullptr);
  EXPECT_EQ(file->highlighted, 2);
  EXPECT_FALSE(isChild(sub)) << "the closed sub-menu was deleted";
  send(key(id, SDLK_UP));
  EXPECT_EQ(file->highlighted, 1);
}

TEST_F(MenuFixture, ArrowChangeClosesTheOpenSubmenu) {
  clickEntry(0);
  // 'r' opened the sub-menu and left File's highlight on row 2, so the Down below moves it to 3.
  send(key(id, SDLK_r));
  root->activePopup = file;  // as if the pointer went back to the parent
  // Changing the parent's highlight closes the sub-menu that belonged to the old row.
  send(key(id, SDLK_DOWN));
  EXPECT_EQ(file->highlighted, 3);
  EXPECT_EQ(root->popups.size(), 1u);
  EXPECT_EQ(file->openSubmenu, nullptr);
}

TEST_F(MenuFixture, NumLockAndKeypadOperatorsAreSwallowed) {
  clickEntry(0);
  // These keys are consumed by the open menu without moving the highlight or choosing anything.
  for (SDL_Keycode sym : {SDLK_NUMLOCKCLEAR, SDLK_KP_PLUS, SDLK_KP_MINUS, SDLK_KP_MULTIPLY, SDLK_KP_DIVIDE}) {
    send(key(id, sym));
  }
  EXPECT_EQ(topPopupMenu(), file);
  EXPECT_EQ(file->highlighted, -1);
  EXPECT_TRUE(menuCommandIds().empty());
}

// ---------------------------------------------------------------------------
// Sub-menus by pointer

TEST_F(MenuFixture, HoverOverASubmenuItemOpensItBesideTheRow) {
  clickEntry(0);
  // File is at x 0 with width 160, so the sub-menu opens at x 158, overlapping the parent by 2
  // pixels, with its top level with row 2.
  moveTo(rowCentre(file, 2));
  ASSERT_EQ(root->popups.size(), 2u);
  GuiMenu* sub = topPopupMenu();
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(fills, 1);
  EXPECT_EQ(sub->x, file->x + file->w - 2);
  EXPECT_EQ(sub->y, file->y + 2 * lh);
  EXPECT_EQ(sub->w, GuiMenu::kSubmenuWidth);
  EXPECT_EQ(sub->h, 2 * lh);
  EXPECT_EQ(sub->bgColor.r, kMenuColor.r);
  EXPECT_EQ(sub->font, file->font);
  EXPECT_EQ(file->highlighted, 2);
  // Moving within the same row keeps the sub-menu that is open.
  send(motion(id, rowCentre(file, 2).x + 5, rowCentre(file, 2).y + 1));
  EXPECT_EQ(topPopupMenu(), sub);
  EXPECT_EQ(fills, 1) << "not rebuilt on every motion";
  // Into the sub-menu and choose.
  clickAt(rowCentre(sub, 0));
  EXPECT_EQ(menuCommandIds(), std::vector<int>{kRecentA});
  // A command from a sub-menu names the sub-menu as its source, not the top menu.
  EXPECT_EQ(lastCommand()->cmd.source, sub);
  EXPECT_TRUE(root->popups.empty());
  EXPECT_FALSE(isChild(sub));
  EXPECT_EQ(file->openSubmenu, nullptr);
}

TEST_F(MenuFixture, HoverElsewhereInTheParentClosesTheSubmenu) {
  clickEntry(0);
  moveTo(rowCentre(file, 2));
  ASSERT_EQ(root->popups.size(), 2u);
  // Hovering another row of the parent closes the sub-menu. Hovering Recent again runs the filler
  // a second time.
  moveTo(rowCentre(file, 0));
  EXPECT_EQ(root->popups.size(), 1u);
  EXPECT_EQ(file->highlighted, 0);
  EXPECT_EQ(file->openSubmenu, nullptr);
  moveTo(rowCentre(file, 2));
  EXPECT_EQ(fills, 2) << "a fresh sub-menu each time it opens";
}

TEST_F(MenuFixture, PressOnASubmenuItemChoosesNothing) {
  clickEntry(0);
  // Clicking the sub-menu row only opens the sub-menu, and both popups stay open.
  clickAt(rowCentre(file, 2));
  EXPECT_TRUE(menuCommandIds().empty());
  EXPECT_EQ(root->popups.size(), 2u);
}

TEST_F(MenuFixture, PointerLeavingTheRowsClearsTheHighlight) {
  clickEntry(0);
  moveTo(rowCentre(file, 1));
  EXPECT_EQ(file->highlighted, 1);
  // The pointer is outside every popup, yet the open menu still receives the motion and clears its
  // highlight without closing.
  moveTo(SDL_Point{350, 200});  // outside every popup: still delivered to the menu
  EXPECT_EQ(file->highlighted, -1);
  EXPECT_EQ(topPopupMenu(), file) << "leaving does not close the menu";
}

// ---------------------------------------------------------------------------
// Part rectangles

TEST_F(MenuFixture, PartRectanglesOfItemsAndEntries) {
  clickEntry(0);
  SDL_Rect r{};
  // Part rectangles are in window coordinates, one full-width row each, so "exit" on row 3 starts
  // at file->y + 3 * lh.
  ASSERT_TRUE(file->partRect("exit", r));
  EXPECT_EQ(r.x, file->x);
  EXPECT_EQ(r.y, file->y + 3 * lh);
  EXPECT_EQ(r.w, file->w);
  EXPECT_EQ(r.h, lh);
  EXPECT_FALSE(file->partRect("nothing", r));
  EXPECT_FALSE(file->partRect("", r)) << "unnamed items are not parts";
  // Bar entries are looked up by their menu's name, and the rectangle spans the entry's width and
  // the bar's full height.
  ASSERT_TRUE(bar->partRect("editMenu", r));
  EXPECT_EQ(r.x, bar->menus[1].x);
  EXPECT_EQ(r.y, bar->y);
  EXPECT_EQ(r.w, bar->menus[1].width);
  EXPECT_EQ(r.h, bar->h);
  EXPECT_FALSE(bar->partRect("Edit", r)) << "entries are found by their menu's name";
  // Through the window: open menus first, then the bar.
  GuiObject* owner = nullptr;
  // The window searches open menus before the bar, so items are found only while their menu is
  // open.
  ASSERT_TRUE(root->findPart("save", owner, r));
  EXPECT_EQ(owner, file);
  EXPECT_EQ(r.y, file->y + lh);
  ASSERT_TRUE(root->findPart("viewMenu", owner, r));
  EXPECT_EQ(owner, bar);
  root->closeAllPopups(true);
  EXPECT_FALSE(root->findPart("save", owner, r)) << "items of a closed menu are not reachable";
}

TEST_F(MenuFixture, PartCentreOfAnOpenItemLocatesTheMenu) {
  clickEntry(0);
  SDL_Rect r{};
  ASSERT_TRUE(file->partRect("save", r));
  GuiLocation where;
  // The centre from locate hit-tests back to the menu. A press there alone, after a motion,
  // chooses Save without a release.
  ASSERT_TRUE(root->locate(file, r, where));
  EXPECT_EQ(root->objectAt(where.center.x, where.center.y), file);
  moveTo(SDL_Point{where.center.x, where.center.y});
  send(press(id, where.center.x, where.center.y));
  EXPECT_EQ(menuCommandIds(), std::vector<int>{kSave});
}

// ---------------------------------------------------------------------------
// Ownership

TEST_F(MenuFixture, StandaloneMenuIsDestroyedWhenItsPopupCloses) {
  // A menu created directly and opened with openPopup, not through a bar, becomes a child of the
  // window while open.
  auto* context = new GuiMenu(nullptr, 20, 200, 150, 100, 0, kMenuColor, "context", GuiDefaultFont);
  context->addItem(501, "&Centre here", "centre");
  root->openPopup(context);
  ASSERT_TRUE(isChild(context));
  // Right has no bar entry to move to, so the context menu stays open.
  send(key(id, SDLK_RIGHT));  // not from a bar: nothing to move to
  EXPECT_EQ(topPopupMenu(), context);
  // 'c' matches "&Centre here". After the command, the window deletes the menu.
  send(key(id, SDLK_c));
  EXPECT_EQ(menuCommandIds(), std::vector<int>{501});
  EXPECT_FALSE(isChild(context)) << "deleted by the window after the event";
  EXPECT_TRUE(root->popups.empty());
}

TEST_F(MenuFixture, BarDestroyedWhileItsMenuIsOpenLeavesTheMenuToTheWindow) {
  clickEntry(0);
  moveTo(rowCentre(file, 2));
  // The bar is deleted through the destroy queue while File and its sub-menu are open. The pointer
  // is then nulled so nothing below touches the deleted bar.
  bar->requestDestroy();
  root->processDestroyQueue();
  bar = nullptr;
  ASSERT_EQ(root->popups.size(), 2u);
  EXPECT_FALSE(file->openedFromBar) << "now an ordinary popup";
  EXPECT_EQ(file->menuBar, nullptr);
  // Escape closes both menus, and the window deletes them through its queue because no bar owns
  // them any more.
  send(key(id, SDLK_ESCAPE));  // closes and, through the queue, deletes both
  EXPECT_TRUE(root->popups.empty());
  EXPECT_FALSE(isChild(file));
}

TEST_F(MenuFixture, WindowDestroyedWithMenusOpenDeletesEachOnce) {
  clickEntry(0);
  send(key(id, SDLK_r));
  ASSERT_EQ(root->popups.size(), 2u);
  // The sanitizer reports a double delete or a leak here.
  EXPECT_TRUE(engine.destroyWindow(app->id));
  app = nullptr;
}

TEST_F(MenuFixture, WindowDestroyedWithMenusClosedDeletesThemWithTheBar) {
  clickEntry(1);
  // With all menus closed, the menus are owned only by the bar and go with it.
  root->closeAllPopups(true);
  EXPECT_TRUE(engine.destroyWindow(app->id));
  app = nullptr;
}

// ---------------------------------------------------------------------------
// Drawing (software renderer: widgets draw directly)

const Rgba kHighlightFill{0, 0, 150};
const Rgba kHighlightEdge{160, 160, 200};

// Scans the half-open rectangle [x0, x1) by [y0, y1) for any pixel within tolerance of colour.
// This suits anti-aliased text, whose exact pixels are unknown. An empty range gives false.
bool rowHasColour(const PixelProbe& p, int x0, int x1, int y0, int y1, const Rgba& colour, int tolerance) {
  for (int yy = y0; yy < y1; ++yy) {
    for (int xx = x0; xx < x1; ++xx) {
      if (near(p.at(xx, yy), colour, tolerance)) return true;
    }
  }
  return false;
}

TEST_F(MenuFixture, OpenMenuWithHighlightedItemIsDrawnAsDesigned) {
  // A distinct window background shows where nothing else was drawn.
  root->bgColor = SDL_Color{30, 60, 30, 255};
  clickEntry(0);
  moveTo(rowCentre(file, 1));
  ASSERT_EQ(file->highlighted, 1);
  root->update(SDL_GetTicks());
  root->render(app->renderer);
  PixelProbe p(app->renderer);
  ASSERT_TRUE(p.ok());
  // Screenshots go to the directory named by the environment variable, or to the working directory
  // when it is unset.
  const char* dir = std::getenv("TRELVANO_SCREENSHOT_DIR");
  EXPECT_TRUE(p.savePng(std::string(dir ? dir : ".") + "/gui-menu-open.png"));

  // Bar: white, black bottom line, the open entry filled dark blue and
  // outlined.
  const GuiMenuBar::TopMenu& fileEntry = bar->menus[0];
  const GuiMenuBar::TopMenu& viewEntry = bar->menus[2];
  // A point 20 pixels right of the last entry lies in the empty part of the bar.
  EXPECT_TRUE(near(p.at(viewEntry.x + viewEntry.width + 20, 5), Rgba{255, 255, 255})) << "bar background";
  EXPECT_TRUE(near(p.at(300, bar->h - 1), Rgba{0, 0, 0})) << "bar bottom line";
  // A point 3 pixels inside the open entry hits its fill, while the entry's first column is its
  // outline.
  EXPECT_TRUE(near(p.at(fileEntry.x + 3, 3), kHighlightFill)) << p.at(fileEntry.x + 3, 3);
  EXPECT_TRUE(near(p.at(fileEntry.x, 10), kHighlightEdge)) << p.at(fileEntry.x, 10);
  // The label region is 12 pixels in from each side of the entry and 2 in from top and bottom.
  // White text on blue gets tolerance 40, black text gets 60.
  EXPECT_TRUE(rowHasColour(p, fileEntry.x + 12, fileEntry.x + fileEntry.width - 12, 2, bar->h - 2,
                           Rgba{255, 255, 255}, 40))
      << "open entry's label in white";
  EXPECT_TRUE(rowHasColour(p, viewEntry.x + 12, viewEntry.x + viewEntry.width - 12, 2, bar->h - 2,
                           Rgba{0, 0, 0}, 60))
      << "other labels in black";

  // Menu: background, highlighted row with its edges, label colours.
  const int top = file->y;
  EXPECT_TRUE(near(p.at(file->x + file->w - 4, top + 3), Rgba{230, 230, 230})) << "menu background";
  const int rowTop = top + lh;
  EXPECT_TRUE(near(p.at(file->x + file->w - 4, rowTop + lh / 2), kHighlightFill))
      << p.at(file->x + file->w - 4, rowTop + lh / 2);
  EXPECT_TRUE(near(p.at(file->x + file->w - 4, rowTop), kHighlightEdge)) << "top edge of the row";
  EXPECT_TRUE(near(p.at(file->x + file->w - 4, rowTop + lh - 1), kHighlightEdge)) << "bottom edge";
  // The highlight fill stops one pixel short of the menu's side, so the left column stays menu
  // grey.
  EXPECT_TRUE(near(p.at(file->x, rowTop + lh / 2), Rgba{230, 230, 230})) << "the fill leaves one pixel each side";
  EXPECT_TRUE(rowHasColour(p, file->x + 8, file->x + 60, rowTop + 2, rowTop + lh - 2, Rgba{255, 255, 255}, 40))
      << "highlighted label in white";
  EXPECT_TRUE(rowHasColour(p, file->x + 8, file->x + 60, top + 2, top + lh - 2, Rgba{0, 0, 0}, 60))
      << "other labels in black";
  EXPECT_TRUE(near(p.at(file->x + 20, top + file->h - 1), Rgba{0, 0, 0})) << "menu bottom line";
  // Two pixels below the menu's bottom line, the probe widget underneath shows.
  EXPECT_TRUE(near(p.at(file->x + 20, top + file->h + 2), Rgba{200, 40, 40})) << "the widget below the menu";
  EXPECT_TRUE(near(p.at(file->x + file->w + 2, top + 3), Rgba{30, 60, 30})) << "nothing right of the menu";

  // The mnemonic O of "Open" is underlined in black two pixels above the
  // text's bottom.
  int ow = 0, th = 0;
  ASSERT_EQ(TTF_SizeUTF8(GuiDefaultFont, "O", &ow, &th), 0);
  // Text is centred vertically in the row, and the underline sits two pixels above the text's
  // bottom. With lh 25 and th 20, that is top + 2 + 18 = top + 20. Labels start 8 pixels from the
  // menu's left edge.
  const int underlineY = top + (lh - th) / 2 + th - 2;
  EXPECT_TRUE(near(p.at(file->x + 8 + ow / 2, underlineY), Rgba{0, 0, 0})) << p.at(file->x + 8 + ow / 2, underlineY);

  // The sub-menu item has an arrow at the right: its tip at (x + w - 10).
  const int middle = top + 2 * lh + lh / 2;
  EXPECT_TRUE(near(p.at(file->x + file->w - 10, middle), Rgba{0, 0, 0})) << p.at(file->x + file->w - 10, middle);
  // Five pixels left of the tip and 4 up lies on the arrow's upper edge, and 4 pixels right of the
  // tip is plain background.
  EXPECT_TRUE(near(p.at(file->x + file->w - 15, middle - 4), Rgba{0, 0, 0}));
  EXPECT_TRUE(near(p.at(file->x + file->w - 6, middle), Rgba{230, 230, 230})) << "right of the arrow";

  // The labels are drawn once and kept: drawing again draws no text anew
  // and retires no texture.
  const auto retiredNow = [&] {
    size_t n = 0;
    for (const auto& bin : _retireMap()[app->renderer].bins) n += bin.size();
    return n;
  };
  // At least the 3 bar labels and the 4 File labels are alive at once.
  EXPECT_GE(GuiTextTexture::liveCount(), 3u + file->items.size()) << "every label is kept";
  const size_t retired = retiredNow();
  // A second render with nothing changed retires no texture.
  root->render(app->renderer);
  EXPECT_EQ(retiredNow(), retired);
}

TEST_F(MenuFixture, HighlightFollowsThePointerInTheDrawing) {
  clickEntry(1);
  moveTo(rowCentre(edit, 0));
  root->render(app->renderer);
  PixelProbe first(app->renderer);
  moveTo(rowCentre(edit, 1));
  root->render(app->renderer);
  PixelProbe second(app->renderer);
  // A column 4 pixels from the menu's right edge lies in the fill but clear of the label text.
  const int px = edit->x + edit->w - 4;
  EXPECT_TRUE(near(first.at(px, edit->y + lh / 2), kHighlightFill));
  EXPECT_TRUE(near(second.at(px, edit->y + lh / 2), Rgba{230, 230, 230})) << "the old row is plain again";
  EXPECT_TRUE(near(second.at(px, edit->y + lh + lh / 2), kHighlightFill));
}

TEST_F(MenuFixture, EveryVisibleChangeMarksTheCachedDrawingStale) {
  // On an accelerated renderer the window redraws a cached widget only when
  // it is dirty; each step below must mark the widget that changed.
  struct Step {
    const char* what;
    std::function<void()> act;
    GuiObject* changed;
  };
  clickEntry(0);
  // The steps run in order on shared state: the bar has switched to Edit before Escape closes it,
  // and the final click opens View.
  const std::vector<Step> steps = {
      {"hover highlights a row", [&] { moveTo(rowCentre(file, 0)); }, file},
      {"Down moves the highlight", [&] { send(key(id, SDLK_DOWN)); }, file},
      {"pointer leaves the rows", [&] { moveTo(SDL_Point{390, 290}); }, file},
      {"bar switches its open entry", [&] { moveTo(entryCentre(1)); }, bar},
      {"Escape resets the bar", [&] { send(key(id, SDLK_ESCAPE)); }, bar},
      {"a click opens a menu", [&] { clickEntry(2); }, view},
  };
  for (const Step& step : steps) {
    // Only these three flags are cleared before each step, and every expected object is among
    // them.
    file->dirty = bar->dirty = view->dirty = false;
    step.act();
    EXPECT_TRUE(step.changed->dirty) << step.what;
  }
}

}  // namespace
