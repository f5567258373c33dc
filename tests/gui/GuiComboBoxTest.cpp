// GuiComboBox driven through its window: items and selection, commands,
// the value text, opening, picking and closing the drop-down (by keys,
// clicks, presses outside it and focus loss), its placement, and what box
// and drop-down draw, with the per-renderer arrow texture.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "GuiComboBox.h"
#include "GuiComboBoxDropDown.h"
#include "GuiEvents.h"
#include "HeadlessEngine.h"
#include "PixelProbe.h"
#include "ProbeWidget.h"

using namespace guitest;

namespace {

// These colours are the box's background and text colours as passed to the constructor.
const SDL_Color kWhite{255, 255, 255, 255};
const SDL_Color kBlack{0, 0, 0, 255};
// fill gives label i the id 10 + i, so index 2 ("Both") has id 12. Several expectations depend on
// this.
const char* kLabels[] = {"Height", "Speed", "Both", "Pace", "Slope", "Heart rate", "Cadence",
                         "Power", "Temperature", "Distance"};

class ComboTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app = engine.openWindow(320, 240);
    ASSERT_NE(app, nullptr);
    root = app->main_window;
    ASSERT_NE(GuiDefaultFont, nullptr);
    // The arguments are a null parent, id 42, x 20, y 20, width 150, height 24, the colours, the
    // font and 100, which is the list height seen when the list opens.
    box = root->addChild(
        new GuiComboBox(nullptr, 42, 20, 20, 150, 24, kWhite, kBlack, GuiDefaultFont, 100));
    // This second focusable widget lies clear of the box and its list, at 200..299 by 150..209.
    other = root->addChild(new ProbeWidget(5, 200, 150, 100, 60));
  }
  void fill(int n = 10) {
    for (int i = 0; i < n; ++i) box->addItem(10 + i, kLabels[i]);
  }
  // Each event is stamped one tick later than the one before, starting at 1001, so clicks never
  // share a timestamp.
  GuiEvent send(const SDL_Event& e) { return step(*root, e, ++now); }
  void click(int px, int py) {
    send(press(app->id, px, py));
    send(release(app->id, px, py));
  }
  // This point lies inside the box and well left of the arrow area, which sits at its right end.
  void clickBox() { click(box->x + 20, box->y + 10); }
  int rowCentreY(const GuiComboBoxDropDown* list, int index) const {
    // The row's top is the list's top plus index rows, minus how far the list has scrolled. Adding
    // half a row gives its centre. With no scroll, row 2's centre is list->y + 2.5 rows.
    return list->y + index * list->itemHeight - list->scroll.offsetY() + list->itemHeight / 2;
  }
  int changes() const { return engine.countCommands(GUI_CMD_COMBOBOX_CHANGED); }
  // This reads the last recorded event, so it is only valid after changes() has been checked to be
  // at least one.
  const GuiCommandPayload& lastCommand() const { return engine.events.back().cmd; }
  // A closed list is removed from the window's children. Scanning them shows whether the window
  // really deleted it.
  bool isChild(const GuiObject* obj) const {
    for (const GuiObject* c : root->children) {
      if (c == obj) return true;
    }
    return false;
  }
  PixelProbe frame() {
    // There is no update or present here. The probe reads what render just drew on the headless
    // renderer.
    root->render(app->renderer);
    return PixelProbe(app->renderer);
  }

  HeadlessEngine engine;
  AppWindow* app = nullptr;
  GuiWindow* root = nullptr;
  GuiComboBox* box = nullptr;
  ProbeWidget* other = nullptr;
  Uint32 now = 1000;
};

TEST_F(ComboTest, FirstItemIsSelectedWithoutACommand) {
  EXPECT_STREQ(box->className(), "GuiComboBox");
  EXPECT_TRUE(box->wantsRenderCache());
  EXPECT_EQ(box->getSelectedIndex(), -1);
  // addItem returns the new item's index. The first item becomes the selection without sending a
  // command.
  EXPECT_EQ(box->addItem(7, "Height"), 0);
  EXPECT_EQ(box->getSelectedIndex(), 0);
  EXPECT_EQ(box->addItem(8, "Speed"), 1);
  EXPECT_EQ(box->getSelectedIndex(), 0) << "later additions keep the selection";
  EXPECT_EQ(box->getSelectedId(), 7);
  EXPECT_EQ(box->getSelectedLabel(), "Height");
  EXPECT_EQ(changes(), 0);
  // clear empties the items and turns every selection getter back to its "none" value: -1, -1 and
  // "".
  box->clear();
  EXPECT_EQ(box->getSelectedIndex(), -1);
  EXPECT_EQ(box->getSelectedId(), -1);
  EXPECT_EQ(box->getSelectedLabel(), "");
}

TEST_F(ComboTest, SelectionCommandsCarryTheBoxAndItemIds) {
  fill(3);
  // The second argument asks for a notification. The command carries the box's id as source_id and
  // the item's id (12) as param.
  box->setSelectedIndex(2, true);
  ASSERT_EQ(changes(), 1);
  EXPECT_EQ(lastCommand().source_id, 42);
  EXPECT_EQ(lastCommand().param, 12);
  EXPECT_EQ(lastCommand().source, box);
  box->setSelectedIndex(1, false);
  EXPECT_EQ(changes(), 1) << "without notify nothing is sent";
  // With three items, index 3 is out of range. It clears the selection to -1 and sends nothing
  // even though notify is true.
  box->setSelectedIndex(3, true);
  EXPECT_EQ(box->getSelectedIndex(), -1) << "out of range clears";
  EXPECT_EQ(changes(), 1) << "and never sends";
  // setSelectedId looks the item up by id: 11 is index 1. An id that no item has leaves the
  // selection unchanged.
  box->setSelectedId(11, true);
  EXPECT_EQ(box->getSelectedIndex(), 1);
  EXPECT_EQ(changes(), 2);
  box->setSelectedId(99, true);
  EXPECT_EQ(box->getSelectedIndex(), 1) << "an absent id changes nothing";
  EXPECT_EQ(changes(), 2);
}

TEST_F(ComboTest, ValueTextIsTheSelectedLabel) {
  fill(3);
  std::string value;
  EXPECT_TRUE(box->getValueText(value));
  EXPECT_EQ(value, "Height");
  // A known label selects its item and announces it. An unknown label returns false and keeps the
  // selection.
  EXPECT_TRUE(box->setValueText("Both"));
  EXPECT_EQ(box->getSelectedId(), 12);
  EXPECT_EQ(changes(), 1) << "a scripted choice is announced like a user's";
  EXPECT_FALSE(box->setValueText("Altitude"));
  EXPECT_EQ(box->getSelectedIndex(), 2);
  // An empty text is accepted: it clears the selection without a command, and reading the value
  // afterwards gives "".
  EXPECT_TRUE(box->setValueText(""));
  EXPECT_EQ(box->getSelectedIndex(), -1);
  EXPECT_EQ(changes(), 1) << "clearing is silent";
  EXPECT_TRUE(box->getValueText(value));
  EXPECT_EQ(value, "");
}

TEST_F(ComboTest, WithoutItemsItNeverOpens) {
  // With no items, neither a click nor Return creates a drop-down or a popup.
  clickBox();
  EXPECT_FALSE(box->dropDownOpen);
  send(key(app->id, SDLK_RETURN));
  EXPECT_FALSE(box->dropDownOpen);
  EXPECT_TRUE(root->popups.empty());
}

TEST_F(ComboTest, ClickOpensTheListBelowWithTheSelectionShown) {
  fill();
  // Item 8 is selected without a command before opening, so the list has to scroll to show it.
  box->setSelectedIndex(8, false);
  clickBox();
  ASSERT_TRUE(box->dropDownOpen);
  GuiComboBoxDropDown* list = box->getDropDown();
  ASSERT_NE(list, nullptr);
  EXPECT_STREQ(list->className(), "GuiComboBoxDropDown");
  EXPECT_EQ(list->owner, box);
  ASSERT_EQ(root->popups.size(), 1u);
  EXPECT_EQ(root->popups.back(), list);
  // The open list is the window's only popup and its active one. The box keeps its focus while the
  // list also has focus.
  EXPECT_EQ(root->activePopup, list);
  EXPECT_TRUE(box->focused);
  EXPECT_TRUE(list->focused);
  EXPECT_EQ(list->x, box->x);
  EXPECT_EQ(list->y, box->y + box->h);
  EXPECT_EQ(list->w, box->w);
  EXPECT_EQ(list->h, 100);
  EXPECT_EQ(list->id, box->id);
  EXPECT_EQ(list->count(), 10);
  EXPECT_EQ(list->selectedIndex, 8);
  // Row 8 ends at 9 rows from the top of the content. The scroll offset plus the visible height
  // must reach that edge.
  EXPECT_GE(list->scroll.offsetY() + list->viewHeight(), 9 * list->itemHeight) << "selection in view";
  EXPECT_EQ(changes(), 0) << "opening sends nothing";
}

TEST_F(ComboTest, PickingARowSelectsAnnouncesAndCloses) {
  fill();
  clickBox();
  GuiComboBoxDropDown* list = box->getDropDown();
  ASSERT_NE(list, nullptr);
  // The pick goes through press and release on row 2. The window deletes the list, and the box
  // drops its pointer to it.
  click(list->x + 20, rowCentreY(list, 2));
  EXPECT_EQ(box->getSelectedIndex(), 2);
  ASSERT_EQ(changes(), 1);
  EXPECT_EQ(lastCommand().param, 12);
  EXPECT_FALSE(box->dropDownOpen);
  EXPECT_EQ(box->getDropDown(), nullptr);
  EXPECT_TRUE(root->popups.empty());
  EXPECT_FALSE(isChild(list)) << "the window deleted the closed list";
}

TEST_F(ComboTest, ClickOnTheAlreadySelectedRowKeepsTheListOpen) {
  fill();
  clickBox();
  GuiComboBoxDropDown* list = box->getDropDown();
  ASSERT_NE(list, nullptr);
  // Row 0 is already selected, so clicking it neither sends a command nor closes the list.
  click(list->x + 20, rowCentreY(list, 0));
  EXPECT_TRUE(box->dropDownOpen);
  EXPECT_EQ(changes(), 0);
}

TEST_F(ComboTest, PressOnTheListScrollBarScrollsWithoutPicking) {
  fill();
  clickBox();
  GuiComboBoxDropDown* list = box->getDropDown();
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->scroll.vbar.visible);
  const SDL_Rect& track = list->scroll.vbar.track;
  // The press lands 2 pixels above the bottom of the scroll bar's track. The bar takes it and
  // scrolls instead of the press choosing a row.
  click(track.x + 5, track.y + track.h - 2);
  EXPECT_GT(list->scroll.offsetY(), 0);
  EXPECT_TRUE(box->dropDownOpen);
  EXPECT_EQ(changes(), 0);
}

TEST_F(ComboTest, WheelOverTheOpenListScrollsIt) {
  fill();
  clickBox();
  GuiComboBoxDropDown* list = box->getDropDown();
  ASSERT_NE(list, nullptr);
  // A wheel step of -2 scrolls down exactly two rows. The later +50 would pass the top and is
  // clamped to offset 0.
  send(wheel(app->id, list->x + 10, list->y + 10, -2));
  EXPECT_EQ(list->scroll.offsetY(), 2 * list->itemHeight);
  send(wheel(app->id, list->x + 10, list->y + 10, 50));
  EXPECT_EQ(list->scroll.offsetY(), 0) << "stops at the top";
}

TEST_F(ComboTest, ClickOnTheBoxWhileOpenCloses) {
  fill();
  clickBox();
  ASSERT_TRUE(box->dropDownOpen);
  clickBox();
  EXPECT_FALSE(box->dropDownOpen);
  EXPECT_TRUE(root->popups.empty());
  clickBox();
  EXPECT_TRUE(box->dropDownOpen) << "and the next click opens again";
}

TEST_F(ComboTest, PressOutsideClosesAndTheBoxOpensAgainOnTheNextClick) {
  fill();
  clickBox();
  GuiComboBoxDropDown* list = box->getDropDown();
  ASSERT_NE(list, nullptr);
  // The point 5,230 is outside the box (y 20..43), below the list (which starts at y 44 and is 100
  // tall) and left of the other widget.
  click(5, 230);  // empty window area, outside box and list
  EXPECT_TRUE(root->popups.empty());
  EXPECT_FALSE(isChild(list));
  EXPECT_FALSE(box->dropDownOpen) << "the box knows its list is gone";
  EXPECT_EQ(box->getDropDown(), nullptr) << "no pointer to the deleted list";
  EXPECT_EQ(changes(), 0);
  clickBox();
  EXPECT_TRUE(box->dropDownOpen) << "one click opens again";
  EXPECT_NE(box->getDropDown(), nullptr);
}

TEST_F(ComboTest, PressOnAnotherWidgetClosesTheListAndMovesTheFocus) {
  fill();
  clickBox();
  ASSERT_TRUE(box->dropDownOpen);
  // The press on the other widget closes the list and moves the focus to that widget. The widget
  // still gets the press itself.
  click(other->x + 10, other->y + 10);
  EXPECT_FALSE(box->dropDownOpen);
  EXPECT_TRUE(root->popups.empty());
  EXPECT_FALSE(box->focused);
  EXPECT_EQ(root->focus, other);
  EXPECT_EQ(other->count(SDL_MOUSEBUTTONDOWN), 1) << "the press still reaches the widget";
}

TEST_F(ComboTest, WindowFocusLossClosesTheList) {
  fill();
  clickBox();
  ASSERT_TRUE(box->dropDownOpen);
  // When the whole window loses focus the list closes as if the user had pressed outside it, and
  // the next click opens it again.
  send(windowEvent(app->id, SDL_WINDOWEVENT_FOCUS_LOST));
  EXPECT_FALSE(box->dropDownOpen);
  EXPECT_TRUE(root->popups.empty());
  clickBox();
  EXPECT_TRUE(box->dropDownOpen);
}

// Each case gives a starting index, a key sent to the focused box, whether the list should open,
// and the selection and command count afterwards.
struct BoxKeyCase {
  const char* name;
  int start;
  SDL_Keycode key;
  bool opens;
  int selected;
  int commands;
};
// The case's name serves as its printed value, so a failing parameter shows as a readable name.
std::ostream& operator<<(std::ostream& out, const BoxKeyCase& c) { return out << c.name; }

class ComboBoxKeys : public ComboTest, public ::testing::WithParamInterface<BoxKeyCase> {};

TEST_P(ComboBoxKeys, OpenOrStep) {
  const BoxKeyCase& c = GetParam();
  fill(4);
  box->setSelectedIndex(c.start, false);
  // The key only reaches the box if it has the window's focus; the test KeysNeedTheFocus shows it
  // ignores keys otherwise.
  root->setFocus(box);
  send(key(app->id, c.key));
  EXPECT_EQ(box->dropDownOpen, c.opens);
  EXPECT_EQ(box->getSelectedIndex(), c.selected);
  EXPECT_EQ(changes(), c.commands);
}

// Return, Space and Down open the list without moving the selection. Up moves back one item and
// announces it, but only if there is an item before it. Any other key is ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComboBoxKeys,
    ::testing::Values(BoxKeyCase{"ReturnOpens", 1, SDLK_RETURN, true, 1, 0},
                      BoxKeyCase{"SpaceOpens", 1, SDLK_SPACE, true, 1, 0},
                      BoxKeyCase{"DownOpensWithoutMoving", 1, SDLK_DOWN, true, 1, 0},
                      BoxKeyCase{"UpSelectsThePrevious", 2, SDLK_UP, false, 1, 1},
                      BoxKeyCase{"UpOnTheFirstDoesNothing", 0, SDLK_UP, false, 0, 0},
                      BoxKeyCase{"OtherKeysAreIgnored", 1, SDLK_x, false, 1, 0}),
    [](const ::testing::TestParamInfo<BoxKeyCase>& info) { return std::string(info.param.name); });

TEST_F(ComboTest, KeysNeedTheFocus) {
  fill(3);
  box->setSelectedIndex(2, false);
  GuiEvent event;
  SDL_Event raw = key(app->id, SDLK_UP);
  // The event holds a pointer to raw, so assigning a new key to raw changes what the second
  // handleEvent call sees.
  event.raw = &raw;
  // The box is called directly, without setFocus, and both Up and Return are ignored.
  box->handleEvent(event);
  EXPECT_EQ(box->getSelectedIndex(), 2);
  raw = key(app->id, SDLK_RETURN);
  box->handleEvent(event);
  EXPECT_FALSE(box->dropDownOpen);
}

struct ListKeyCase {
  const char* name;
  SDL_Keycode first, second;
  bool open;  // still open after both keys
  int selected;
  int commands;
};
std::ostream& operator<<(std::ostream& out, const ListKeyCase& c) { return out << c.name; }

class ComboListKeys : public ComboTest, public ::testing::WithParamInterface<ListKeyCase> {};

TEST_P(ComboListKeys, MoveAndPick) {
  const ListKeyCase& c = GetParam();
  fill(4);
  box->setSelectedIndex(1, false);
  root->setFocus(box);
  // Down opens the list on the selected index 1. The two case keys are then handled by the open
  // list.
  send(key(app->id, SDLK_DOWN));
  ASSERT_TRUE(box->dropDownOpen);
  send(key(app->id, c.first));
  send(key(app->id, c.second));
  EXPECT_EQ(box->dropDownOpen, c.open);
  EXPECT_EQ(box->getSelectedIndex(), c.selected);
  EXPECT_EQ(changes(), c.commands);
  if (!c.open) {
    EXPECT_TRUE(root->popups.empty());
  }
}

// In the list, Up and Down move a row, End goes to the last of the four rows, Return or keypad
// Enter picks, and Escape closes and keeps the old item. A picked row is announced even when it is
// the same one, unlike a click on the selected row, which does nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComboListKeys,
    ::testing::Values(ListKeyCase{"DownReturnPicksTheNext", SDLK_DOWN, SDLK_RETURN, false, 2, 1},
                      ListKeyCase{"UpKeypadEnterPicksThePrevious", SDLK_UP, SDLK_KP_ENTER, false, 0, 1},
                      ListKeyCase{"EndReturnPicksTheLast", SDLK_END, SDLK_RETURN, false, 3, 1},
                      ListKeyCase{"DownEscapeKeepsTheOld", SDLK_DOWN, SDLK_ESCAPE, false, 1, 0},
                      ListKeyCase{"ReturnOnTheSameRowAnnouncesIt", SDLK_a, SDLK_RETURN, false, 1, 1},
                      ListKeyCase{"DownDownStaysOpen", SDLK_DOWN, SDLK_DOWN, true, 1, 0}),
    [](const ::testing::TestParamInfo<ListKeyCase>& info) { return std::string(info.param.name); });

TEST_F(ComboTest, ReturnInAListWithoutSelectionOnlyCloses) {
  fill(3);
  clickBox();
  GuiComboBoxDropDown* list = box->getDropDown();
  ASSERT_NE(list, nullptr);
  // The list's own selection is cleared while the box keeps index 0. Return then has no row to
  // pick and only closes the list.
  list->setSelectedIndex(-1);
  send(key(app->id, SDLK_RETURN));
  EXPECT_FALSE(box->dropDownOpen);
  EXPECT_EQ(box->getSelectedIndex(), 0);
  EXPECT_EQ(changes(), 0);
}

TEST_F(ComboTest, NearTheWindowBottomTheListOpensAbove) {
  // This box sits at y 200, so its list is expected to end at the box's top edge rather than start
  // below it, since the window is 240 pixels high.
  auto* low = root->addChild(
      new GuiComboBox(nullptr, 43, 20, 200, 150, 24, kWhite, kBlack, GuiDefaultFont, 100));
  low->addItem(1, "One");
  low->addItem(2, "Two");
  click(low->x + 10, low->y + 10);
  GuiComboBoxDropDown* list = low->getDropDown();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->y + list->h, low->y) << "bottom edge on the box's top edge";
  click(list->x + 10, rowCentreY(list, 1));
  EXPECT_EQ(low->getSelectedIndex(), 1);
  // The command comes from the second box, so it carries that box's id, 43, not the fixture box's
  // 42.
  EXPECT_EQ(lastCommand().source_id, 43);
}

TEST_F(ComboTest, ABoxDeletedWhileOpenTakesItsListAlong) {
  fill(3);
  clickBox();
  GuiComboBoxDropDown* list = box->getDropDown();
  ASSERT_NE(list, nullptr);
  // Deleting the box is queued and only happens in processDestroyQueue. The open list must be
  // removed at the same time and the popup state cleared.
  box->requestDestroy();
  root->processDestroyQueue();
  EXPECT_FALSE(isChild(box));
  EXPECT_FALSE(isChild(list));
  EXPECT_TRUE(root->popups.empty());
  EXPECT_EQ(root->activePopup, nullptr);
  // The fixture pointer is cleared because the box no longer exists. The last click would touch
  // freed memory if anything still pointed at the box or the list.
  box = nullptr;
  click(50, 50);  // nothing left to reach a deleted object
}

TEST_F(ComboTest, DrawsBoxLabelArrowAndTheOpenList) {
  fill();
  box->setSelectedIndex(1, false);
  PixelProbe p = frame();
  ASSERT_TRUE(p.ok());
  p.savePng("gui_combo_closed.png");
  EXPECT_TRUE(near(p.at(box->x, box->y + 5), Rgba{80, 80, 80})) << "outline " << p.at(box->x, box->y + 5);
  EXPECT_TRUE(near(p.at(box->x + 100, box->y + 2), Rgba{255, 255, 255})) << "box background";
  // ax is the left edge of the arrow area, arrowWidth pixels in from the box's right edge. A
  // one-pixel separator line is drawn there.
  const int ax = box->x + box->w - box->arrowWidth;
  EXPECT_TRUE(near(p.at(ax, box->y + 5), Rgba{80, 80, 80})) << "separator";
  EXPECT_TRUE(near(p.at(ax + 2, box->y + 2), Rgba{240, 240, 240})) << "darker arrow area " << p.at(ax + 2, box->y + 2);
  // The 9x9 arrow is centred at ax + 9 - 4, y + 12 - 4; its widest row is
  // row 1 and its tip is at column 4, row 5.
  const int arrowLeft = ax + box->arrowWidth / 2 - 4, arrowTop = box->y + box->h / 2 - 4;
  EXPECT_TRUE(near(p.at(arrowLeft, arrowTop + 1), Rgba{0, 0, 0})) << p.at(arrowLeft, arrowTop + 1);
  EXPECT_TRUE(near(p.at(arrowLeft + 4, arrowTop + 5), Rgba{0, 0, 0}));
  EXPECT_TRUE(near(p.at(arrowLeft, arrowTop + 5), Rgba{240, 240, 240})) << "transparent corner";
  // The dark label pixels (red below 100) are counted between 3 pixels inside the left edge and 3
  // pixels before the arrow area.
  int labelPixels = 0;
  for (int px = box->x + 3; px < ax - 3; ++px) {
    for (int py = box->y + 2; py < box->y + box->h - 2; ++py) labelPixels += p.at(px, py).r < 100;
  }
  EXPECT_GT(labelPixels, 10) << "the label is drawn";

  clickBox();
  GuiComboBoxDropDown* list = box->getDropDown();
  ASSERT_NE(list, nullptr);
  PixelProbe q = frame();
  q.savePng("gui_combo_open.png");
  // In the open list the selected row 1 has the highlight fill, row 2 stays white, and the foot of
  // the scroll bar track has the light track colour.
  EXPECT_TRUE(near(q.at(list->x + 2, rowCentreY(list, 1)), Rgba{0, 120, 215}))
      << "the selected row in the open list " << q.at(list->x + 2, rowCentreY(list, 1));
  EXPECT_TRUE(near(q.at(list->x + 2, rowCentreY(list, 2)), Rgba{255, 255, 255}));
  EXPECT_TRUE(near(q.at(list->scroll.vbar.track.x + 7, list->y + list->h - 3), Rgba{230, 230, 230}));
}

TEST_F(ComboTest, ALongLabelIsCutBeforeTheArrow) {
  box->addItem(1, "A label much wider than the box could ever show in full");
  PixelProbe p = frame();
  const int ax = box->x + box->w - box->arrowWidth;
  // The cut works out to ax - 3: the label is clipped 3 pixels before the arrow area starts.
  const int cut = box->x + 3 + box->w - box->arrowWidth - 6;  // first column never drawn
  int beyond = 0, before = 0;
  for (int py = box->y + 2; py < box->y + box->h - 2; ++py) {
    // Pixels with red below 200 count as text. None may appear from the cut up to the arrow area,
    // and some must appear in the 20 columns before it.
    for (int px = cut; px < ax; ++px) beyond += p.at(px, py).r < 200;
    for (int px = cut - 20; px < cut; ++px) before += p.at(px, py).r < 200;
  }
  EXPECT_EQ(beyond, 0) << "nothing between the cut and the arrow area";
  EXPECT_GT(before, 0) << "text up to the cut";
}

TEST_F(ComboTest, FlatBoxDrawsNoArrowImage) {
  auto* flat = root->addChild(
      new GuiComboBox(nullptr, 44, 20, 100, 150, 4, kWhite, kBlack, GuiDefaultFont, 100));
  flat->addItem(1, "x");
  PixelProbe p = frame();
  const int ax = flat->x + flat->w - flat->arrowWidth;
  for (int px = ax + 1; px < flat->x + flat->w - 1; ++px) {
    for (int py = flat->y + 1; py < flat->y + 3; ++py) {
      EXPECT_FALSE(near(p.at(px, py), Rgba{0, 0, 0})) << px << "," << py;
    }
  }
  EXPECT_TRUE(near(p.at(ax + 3, flat->y + 1), Rgba{240, 240, 240})) << "the darker area is drawn";
}

TEST(ComboArrowCache, OneTexturePerRendererReleasedWithTheWindow) {
  HeadlessEngine engine;
  AppWindow* first = engine.openWindow(200, 100, "first");
  AppWindow* second = engine.openWindow(200, 100, "second");
  ASSERT_TRUE(first && second);
  // The arrow cache is static and may already hold entries from earlier tests, so only the growth
  // from this count is checked.
  const size_t before = GuiComboBox::ArrowCacheSize();
  for (AppWindow* app : {first, second}) {
    auto* box = app->main_window->addChild(
        new GuiComboBox(nullptr, 1, 10, 10, 120, 24, kWhite, kBlack, GuiDefaultFont, 80));
    box->addItem(1, "One");
    // Each window is rendered twice. The expected growth of exactly two entries shows the second
    // render reuses its renderer's texture.
    app->main_window->render(app->renderer);
    app->main_window->render(app->renderer);
  }
  EXPECT_EQ(GuiComboBox::ArrowCacheSize(), before + 2) << "one entry per renderer, made once";
  // Destroying one window releases only that window's renderer entry. Releasing a null renderer
  // leaves the count as it was.
  ASSERT_TRUE(engine.destroyWindow(first->id));
  EXPECT_EQ(GuiComboBox::ArrowCacheSize(), before + 1) << "released with its renderer";
  GuiComboBox::ReleaseArrowTexture(nullptr);  // unknown renderer: nothing happens
  EXPECT_EQ(GuiComboBox::ArrowCacheSize(), before + 1);
}

}  // namespace
