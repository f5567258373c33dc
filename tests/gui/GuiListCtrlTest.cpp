// GuiListCtrl driven through its window: rows and selection, the value
// text, scroll-bar layout, keyboard navigation up to the ends, the wheel,
// thumb drags and page clicks, and what it draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "GuiEvents.h"
#include "GuiListCtrl.h"
#include "HeadlessEngine.h"
#include "PixelProbe.h"

using namespace guitest;

namespace {

const SDL_Color kWhite{255, 255, 255, 255};
// Wider than the 200-pixel list in the default font, so any list holding it needs horizontal
// scrolling.
const char* kWideText = "An entry far too long to fit into the narrow list at all";

// Each test gets a fresh headless 320x240 window holding one list with id 7, at 10,10, sized
// 200x100 and with a white background. Many tests compute pixel positions from these numbers.
class ListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app = engine.openWindow(320, 240);
    ASSERT_NE(app, nullptr);
    root = app->main_window;
    ASSERT_NE(GuiDefaultFont, nullptr) << "the source tree's font is needed";
    list = root->addChild(new GuiListCtrl(nullptr, 7, 10, 10, 200, 100, kWhite, GuiDefaultFont));
  }
  // Ids start at 100 so that id and index differ: index 2 has id 102.
  void fill(int n, const std::string& prefix = "Row ") {
    for (int i = 0; i < n; ++i) list->addItem(100 + i, prefix + std::to_string(i));
  }
  // The largest vertical scroll offset: content height minus view height, or 0 when everything
  // fits.
  int maxScrollY() const { return std::max(list->contentHeight() - list->viewHeight(), 0); }
  // Centre of a row's visible part, in window pixels.
  int rowCentreY(int index) const {
    // A row's top in the content is index * itemHeight. Shift it by the list's y, subtract the
    // scroll, then add half a row. Example: with 20-pixel rows and no scroll, row 2 gives 10 + 40
    // + 10 = 60.
    return list->y + index * list->itemHeight - list->scroll.offsetY() + list->itemHeight / 2;
  }
  // Each event is stamped one tick after the previous one, starting at 1001.
  GuiEvent send(const SDL_Event& e) { return step(*root, e, ++now); }
  PixelProbe frame() {
    root->render(app->renderer);
    return PixelProbe(app->renderer);
  }

  HeadlessEngine engine;
  AppWindow* app = nullptr;
  GuiWindow* root = nullptr;
  GuiListCtrl* list = nullptr;
  Uint32 now = 1000;
};

TEST_F(ListTest, FontGivesTheRowHeight) {
  // The row height is the font's line skip plus 4 pixels.
  EXPECT_EQ(list->itemHeight, TTF_FontLineSkip(GuiDefaultFont) + 4);
  EXPECT_STREQ(list->className(), "GuiListCtrl");
  EXPECT_TRUE(list->wantsMouseWheel());
  EXPECT_TRUE(list->wantsRenderCache());
}

// An empty list shows neither bar, and every hit test returns -1: points inside at the corners and
// middle, and 0,0 outside. Drawing leaves the interior white and the window around it at 30,30,30.
TEST_F(ListTest, EmptyListShowsNoBarHitsNothingAndDrawsOnlyItsBackground) {
  EXPECT_FALSE(list->scroll.vbar.visible);
  EXPECT_FALSE(list->scroll.hbar.visible);
  for (SDL_Point p : {SDL_Point{10, 10}, SDL_Point{100, 50}, SDL_Point{209, 109}, SDL_Point{0, 0}}) {
    EXPECT_EQ(list->hitTestItemIndex(p.x, p.y), -1) << p.x << "," << p.y;
  }
  PixelProbe p = frame();
  ASSERT_TRUE(p.ok());
  for (SDL_Point q : {SDL_Point{11, 11}, SDL_Point{100, 60}, SDL_Point{203, 103}}) {
    EXPECT_TRUE(near(p.at(q.x, q.y), Rgba{255, 255, 255})) << q.x << "," << q.y << " " << p.at(q.x, q.y);
  }
  EXPECT_TRUE(near(p.at(215, 50), Rgba{30, 30, 30})) << "nothing outside the control";
}

// Without a font the row height falls back to 20: ten rows give 200 pixels of content in a
// 100-pixel control, so the vertical bar shows. y 165 is 45 pixels into the list, which is row 2.
// A selected row is still not drawn.
TEST_F(ListTest, ListWithoutFontKeepsTwentyPixelRowsButDrawsNone) {
  auto* bare = root->addChild(new GuiListCtrl(nullptr, 8, 10, 120, 100, 100, kWhite, nullptr));
  for (int i = 0; i < 10; ++i) bare->addItem(i, "x");
  bare->refreshLayout();
  EXPECT_EQ(bare->itemHeight, 20);
  EXPECT_EQ(bare->contentHeight(), 200);
  EXPECT_TRUE(bare->scroll.vbar.visible);
  EXPECT_EQ(bare->hitTestItemIndex(20, 120 + 45), 2);
  bare->setSelectedIndex(0);
  PixelProbe p = frame();
  EXPECT_TRUE(near(p.at(30, 125), Rgba{255, 255, 255})) << "no selected row is drawn " << p.at(30, 125);
}

struct BarCase {
  const char* name;
  int rows;
  int extraHeight;  // control height = rows x row height + this
  bool wide;
  bool vertical, horizontal;  // expected bars
};
// Lets gtest print a failing case by its name.
std::ostream& operator<<(std::ostream& out, const BarCase& c) { return out << c.name; }

class ListBars : public ListTest, public ::testing::WithParamInterface<BarCase> {};

// The control height is derived from the row count, so each case sits just at, below or above the
// point of overflow. A visible horizontal bar lies along the bottom edge with the view's width. A
// vertical bar lies along the right edge with the view's height.
TEST_P(ListBars, ShowWhatOverflows) {
  const BarCase& c = GetParam();
  for (int i = 0; i < c.rows; ++i) list->addItem(i, c.wide && i == 0 ? kWideText : "Row");
  list->resize(app->renderer, 200, c.rows * list->itemHeight + c.extraHeight);
  EXPECT_EQ(list->scroll.vbar.visible, c.vertical);
  EXPECT_EQ(list->scroll.hbar.visible, c.horizontal);
  if (c.horizontal) {
    EXPECT_EQ(list->scroll.hbar.track.y, list->y + list->h - GuiListCtrl::kScrollBarSize);
    EXPECT_EQ(list->scroll.hbar.track.w, list->viewWidth());
  }
  if (c.vertical) {
    EXPECT_EQ(list->scroll.vbar.track.x, list->x + list->w - GuiListCtrl::kScrollBarSize);
    EXPECT_EQ(list->scroll.vbar.track.h, list->viewHeight());
  }
}

// Six rows in 10 pixels less than their height overflow vertically. Three wide rows with 14 spare
// pixels show only the horizontal bar. With no spare pixels, the horizontal bar takes height from
// the rows, so the vertical bar appears as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListBars,
    ::testing::Values(BarCase{"NothingOverflows", 3, 0, false, false, false},
                      BarCase{"RowsOverflow", 6, -10, false, true, false},
                      BarCase{"WideTextWithRoomForTheBar", 3, 14, true, false, true},
                      BarCase{"WideTextPushesJustFittingRowsOver", 3, 0, true, true, true}),
    [](const ::testing::TestParamInfo<BarCase>& info) { return std::string(info.param.name); });

// Index 2 holds id 102 and text "Row 2", which getValueText reports.
TEST_F(ListTest, SelectionAndValueText) {
  fill(5);
  list->setSelectedIndex(2);
  EXPECT_EQ(list->getSelectedId(), 102);
  std::string value;
  EXPECT_TRUE(list->getValueText(value));
  EXPECT_EQ(value, "Row 2");

  // An index equal to the count is out of range and clears the selection: no item, id -1, and
  // empty value text.
  list->setSelectedIndex(5);
  EXPECT_EQ(list->selectedIndex, -1) << "the count itself clears";
  EXPECT_EQ(list->getSelectedItem(), nullptr);
  EXPECT_EQ(list->getSelectedId(), -1);
  EXPECT_TRUE(list->getValueText(value));
  EXPECT_EQ(value, "");

  // setValueText selects the item whose text matches byte for byte. Empty text clears the
  // selection. An unmatched text returns false and leaves the selection as it was.
  EXPECT_TRUE(list->setValueText("Row 3"));
  EXPECT_EQ(list->selectedIndex, 3);
  EXPECT_FALSE(list->setValueText("row 3")) << "byte for byte";
  EXPECT_FALSE(list->setValueText("Row 9"));
  EXPECT_EQ(list->selectedIndex, 3) << "a failed set keeps the selection";
  EXPECT_TRUE(list->setValueText(""));
  EXPECT_EQ(list->selectedIndex, -1);

  EXPECT_EQ(list->getItem(-1), nullptr);
  EXPECT_EQ(list->getItem(5), nullptr);
  ASSERT_NE(list->getItem(4), nullptr);
  EXPECT_EQ(list->getItem(4)->text, "Row 4");
  // Selecting raises neither a combo-box change nor a button command.
  EXPECT_EQ(engine.countCommands(GUI_CMD_COMBOBOX_CHANGED) + engine.countCommands(GUI_CMD_BUTTON), 0)
      << "a list raises no command";
}

// The content width is the widest item's, kept as items come and go.
TEST_F(ListTest, ContentWidthFollowsTheWidestItemAsItemsComeAndGo) {
  // Mirrors the list's measure: text width plus padding on both sides.
  const auto widthOf = [](const std::string& text) {
    int tw = 0, th = 0;
    TTF_SizeUTF8(GuiDefaultFont, text.c_str(), &tw, &th);
    return tw + 2 * GuiListCtrl::kTextPadding;
  };
  const std::string shortText = "Weg", middle = "Rundweg über die Höhe", longest = kWideText;
  list->addItem(1, middle);
  EXPECT_EQ(list->contentWidth(), widthOf(middle));
  list->addItem(2, longest);
  list->addItem(3, shortText);
  EXPECT_EQ(list->contentWidth(), widthOf(longest));
  list->updateScrollbarsLayout();
  EXPECT_TRUE(list->scroll.hbar.visible);
  // Index 2 is id 3. removeItem takes an index, so 3 (the count) and -1 are refused. Removing
  // index 1 drops the widest text and moves id 3 to index 1, and the selection follows it.
  // Removing index 1 again removes the selected item itself.
  list->setSelectedIndex(2);
  EXPECT_FALSE(list->removeItem(3));
  EXPECT_FALSE(list->removeItem(-1));
  ASSERT_TRUE(list->removeItem(1));  // the widest goes
  EXPECT_EQ(list->contentWidth(), widthOf(middle));
  EXPECT_FALSE(list->scroll.hbar.visible) << "the bar goes with it";
  EXPECT_EQ(list->getSelectedId(), 3) << "the selection stays on its item";
  ASSERT_TRUE(list->removeItem(1));
  EXPECT_EQ(list->getSelectedIndex(), -1) << "the selected item went";
  EXPECT_EQ(list->contentWidth(), widthOf(middle));
  // Another font measures every item again.
  TTF_Font* bigger = TTF_OpenFont((std::string(TRELVANO_SOURCE_DIR) + "/data/fonts/Vera.ttf").c_str(), 30);
  ASSERT_NE(bigger, nullptr);
  list->font = bigger;
  EXPECT_GT(list->contentWidth(), widthOf(middle));
  list->font = GuiDefaultFont;
  EXPECT_EQ(list->contentWidth(), widthOf(middle));
  TTF_CloseFont(bigger);
  list->clear();
  EXPECT_EQ(list->contentWidth(), 0);
}

TEST_F(ListTest, ClearForgetsItemsSelectionAndScroll) {
  // Selecting row 29 scrolls it into view, which makes the offset nonzero before clear must reset
  // it.
  fill(30);
  list->setSelectedIndex(29);
  ASSERT_GT(list->scroll.offsetY(), 0);
  list->clear();
  EXPECT_EQ(list->count(), 0);
  EXPECT_EQ(list->selectedIndex, -1);
  EXPECT_EQ(list->scroll.offsetY(), 0);
  EXPECT_FALSE(list->scroll.vbar.visible);
}

// Scrolling into view moves only as far as needed. For the last row, the view's bottom meets the
// content bottom at 20 rows times itemHeight; row 0 returns the offset to 0.
TEST_F(ListTest, SelectingTheLastRowBringsItsBottomToTheViewBottom) {
  fill(20);
  list->setSelectedIndex(19);
  EXPECT_EQ(list->scroll.offsetY() + list->viewHeight(), 20 * list->itemHeight);
  list->setSelectedIndex(0);
  EXPECT_EQ(list->scroll.offsetY(), 0);
  list->scroll.setOffsetY(maxScrollY());
  list->scrollToTop();
  EXPECT_EQ(list->scroll.offsetY(), 0);
}

TEST_F(ListTest, PressOnARowSelectsItAndTakesTheFocus) {
  fill(20);
  // A press and release on row 2's centre select it and make the list the window's focus.
  send(press(app->id, 50, rowCentreY(2)));
  send(release(app->id, 50, rowCentreY(2)));
  EXPECT_EQ(list->selectedIndex, 2);
  EXPECT_TRUE(list->focused);
  EXPECT_EQ(root->focus, list);

  // With a three-row offset, a press 1 pixel below the list's top hits content y 3 * itemHeight +
  // 1, which is row 3.
  list->scroll.setOffsetY(3 * list->itemHeight);
  list->updateScrollbarsLayout();
  send(press(app->id, 50, list->y + 1));
  EXPECT_EQ(list->selectedIndex, 3) << "rows are hit through the scroll offset";

  list->clear();
  fill(2);
  list->setSelectedIndex(1);
  // With two rows, a press near the bottom edge lies below them and keeps row 1.
  send(press(app->id, 50, list->y + list->h - 2));
  EXPECT_EQ(list->selectedIndex, 1) << "a press below the last row selects nothing new";
}

struct KeyCase {
  const char* name;
  int start;
  SDL_Keycode key;
  int expected;  // kPage: one page of rows from the start
};
// An expected value at or above kPage means "start plus one page". The page size is computed at
// run time from the view, since it depends on the font's row height.
constexpr int kPage = 1000;
constexpr int kRows = 20;
std::ostream& operator<<(std::ostream& out, const KeyCase& c) { return out << c.name; }

class ListKeys : public ListTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ListKeys, MoveTheSelectionAndKeepItInView) {
  const KeyCase& c = GetParam();
  fill(kRows);
  root->setFocus(list);
  list->setSelectedIndex(c.start);
  send(key(app->id, c.key));
  // The number of whole rows the view holds. Afterwards the selected row must lie wholly inside
  // the view, top and bottom.
  const int page = list->viewHeight() / list->itemHeight;
  const int expected = c.expected >= kPage ? c.expected - kPage + page : c.expected;
  EXPECT_EQ(list->selectedIndex, expected);
  if (expected >= 0) {
    EXPECT_LE(list->scroll.offsetY(), expected * list->itemHeight) << "row top in view";
    EXPECT_GE(list->scroll.offsetY() + list->viewHeight(), (expected + 1) * list->itemHeight)
        << "row bottom in view";
  }
}

// With no selection, Down takes the first row and Up the last. Single steps, Home and End stop at
// the ends. Page Down moves one page but stops at the last row, and Page Up stops at the first. A
// letter changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListKeys,
    ::testing::Values(KeyCase{"DownWithoutSelectionTakesTheFirst", -1, SDLK_DOWN, 0},
                      KeyCase{"UpWithoutSelectionTakesTheLast", -1, SDLK_UP, kRows - 1},
                      KeyCase{"DownMovesOne", 4, SDLK_DOWN, 5},
                      KeyCase{"UpMovesOne", 4, SDLK_UP, 3},
                      KeyCase{"UpAtTheFirstRowStays", 0, SDLK_UP, 0},
                      KeyCase{"DownAtTheLastRowStays", kRows - 1, SDLK_DOWN, kRows - 1},
                      KeyCase{"HomeGoesToTheFirst", 12, SDLK_HOME, 0},
                      KeyCase{"EndGoesToTheLast", 3, SDLK_END, kRows - 1},
                      KeyCase{"PageDownMovesAPage", 0, SDLK_PAGEDOWN, kPage + 0},
                      KeyCase{"PageDownStopsAtTheLast", kRows - 2, SDLK_PAGEDOWN, kRows - 1},
                      KeyCase{"PageUpStopsAtTheFirst", 1, SDLK_PAGEUP, 0},
                      KeyCase{"OtherKeysAreIgnored", 4, SDLK_a, 4}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(ListTest, KeysOnAnEmptyListChangeNothing) {
  root->setFocus(list);
  send(key(app->id, SDLK_DOWN));
  send(key(app->id, SDLK_END));
  EXPECT_EQ(list->selectedIndex, -1);
  EXPECT_EQ(list->scroll.offsetY(), 0);
}

struct WheelCase {
  const char* name;
  int startRows;  // -1: scrolled to the bottom
  int dx, dy;
  bool shift, flipped;
  int expectRows;  // -1: the bottom
  // Expected horizontal offset, in pixels.
  int expectX;
};
std::ostream& operator<<(std::ostream& out, const WheelCase& c) { return out << c.name; }

class ListWheel : public ListTest, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(ListWheel, ScrollsAndStopsAtTheEnds) {
  const WheelCase& c = GetParam();
  // Long texts make both bars visible, so both wheel directions have room to scroll.
  fill(kRows, "A rather long row so that the list also scrolls sideways, number ");
  list->updateScrollbarsLayout();
  ASSERT_TRUE(list->scroll.vbar.visible && list->scroll.hbar.visible);
  list->scroll.setOffsetY(c.startRows < 0 ? maxScrollY() : c.startRows * list->itemHeight);
  list->updateScrollbarsLayout();
  // The modifier state is set only around the event, so shift is seen while it is handled and does
  // not leak into later tests.
  SDL_SetModState(c.shift ? KMOD_LSHIFT : KMOD_NONE);
  send(wheelXY(app->id, 60, 50, c.dx, c.dy, c.flipped));
  SDL_SetModState(KMOD_NONE);
  EXPECT_EQ(list->scroll.offsetY(), c.expectRows < 0 ? maxScrollY() : c.expectRows * list->itemHeight);
  EXPECT_EQ(list->scroll.offsetX(), c.expectX);
}

// A step of -1 scrolls one row down, and -3 three rows. Positive steps at the top or left edge
// change nothing. A sideways step of -1 scrolls 40 pixels right. With shift, a vertical step
// scrolls both one row down and 40 pixels right.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListWheel,
    ::testing::Values(WheelCase{"DownScrollsOneRow", 0, 0, -1, false, false, 1, 0},
                      WheelCase{"DownThreeScrollsThreeRows", 0, 0, -3, false, false, 3, 0},
                      WheelCase{"UpAtTheTopStays", 0, 0, 1, false, false, 0, 0},
                      WheelCase{"DownAtTheBottomStays", -1, 0, -3, false, false, -1, 0},
                      // SDL has already given a natural-scrolling device's steps the sign
                      // the user wants: they count as they come, as for the map's zoom.
                      WheelCase{"FlippedDeviceFollowsTheSignAsGiven", 2, 0, -1, false, true, 3, 0},
                      WheelCase{"FlippedDeviceUpAsGiven", 2, 0, 1, false, true, 1, 0},
                      WheelCase{"FlippedDeviceSidewaysAsGiven", 0, -1, 0, false, true, 0, 40},
                      WheelCase{"ShiftScrollsSidewaysToo", 0, 0, -1, true, false, 1, 40},
                      WheelCase{"SidewaysWheel", 0, -1, 0, false, false, 0, 40},
                      WheelCase{"SidewaysAtTheLeftStays", 0, 1, 0, false, false, 0, 0}),
    [](const ::testing::TestParamInfo<WheelCase>& info) { return std::string(info.param.name); });

TEST_F(ListTest, ThumbDragFollowsThePointerAndStopsAtTheTrackEnds) {
  fill(kRows);
  list->updateScrollbarsLayout();
  const SDL_Rect thumb = list->scroll.vbar.thumb;
  const int tx = thumb.x + thumb.w / 2, ty = thumb.y + thumb.h / 2;
  // Pressing the thumb's centre starts a drag and selects no row.
  send(press(app->id, tx, ty));
  EXPECT_TRUE(list->scroll.vbar.dragging);
  EXPECT_EQ(list->selectedIndex, -1) << "a press on the bar selects nothing";
  // Moving 500 pixels past either end clamps the offset to the maximum or to 0; at the maximum the
  // thumb's bottom meets the track's bottom. After the release, plain motion scrolls nothing.
  send(motion(app->id, tx, ty + 500));
  EXPECT_EQ(list->scroll.offsetY(), maxScrollY()) << "dragged beyond the bottom";
  EXPECT_EQ(list->scroll.vbar.thumb.y + list->scroll.vbar.thumb.h, list->scroll.vbar.track.y + list->scroll.vbar.track.h);
  send(motion(app->id, tx, ty - 500));
  EXPECT_EQ(list->scroll.offsetY(), 0) << "dragged beyond the top";
  send(motion(app->id, tx, ty + 20));
  EXPECT_GT(list->scroll.offsetY(), 0);
  send(release(app->id, tx, ty + 20));
  EXPECT_FALSE(list->scroll.vbar.dragging);
  const int kept = list->scroll.offsetY();
  send(motion(app->id, tx, ty + 60));
  EXPECT_EQ(list->scroll.offsetY(), kept) << "motion without a drag scrolls nothing";
}

TEST_F(ListTest, PageClicksOnTheTrackAreClampedByTheLayout) {
  fill(kRows);
  list->updateScrollbarsLayout();
  // The track is as tall as the view, so a page is the view height minus one row. Example: a
  // 100-pixel track with 20-pixel rows pages by 80.
  const int page = list->scroll.vbar.track.h - list->itemHeight;
  const int trackX = list->scroll.vbar.track.x + 5;
  const int bottom = list->scroll.vbar.track.y + list->scroll.vbar.track.h - 1;
  // A press on the track below the thumb pages down. From offset 0 this gives exactly one page.
  send(press(app->id, trackX, bottom));
  EXPECT_EQ(list->scroll.offsetY(), page);
  // Just short of the end the thumb still leaves track below it.
  list->scroll.setOffsetY(maxScrollY() - 20);
  list->updateScrollbarsLayout();
  ASSERT_LT(list->scroll.vbar.thumb.y + list->scroll.vbar.thumb.h, bottom);
  send(press(app->id, trackX, bottom));
  EXPECT_EQ(list->scroll.offsetY(), maxScrollY()) << "asked beyond the maximum, clamped";
  // A press above the thumb pages back up by the same amount from the maximum.
  send(press(app->id, trackX, list->scroll.vbar.track.y));
  EXPECT_EQ(list->scroll.offsetY(), maxScrollY() - page);
}

TEST_F(ListTest, HorizontalBarPagesAndDrags) {
  list->addItem(1, kWideText);
  list->addItem(2, "short");
  list->updateScrollbarsLayout();
  ASSERT_TRUE(list->scroll.hbar.visible);
  const int maxX = list->contentWidth() - list->viewWidth();
  const int barY = list->scroll.hbar.track.y + 7;
  // A press at the track's right end pages right by the track width minus 40, limited to the
  // maximum.
  send(press(app->id, list->scroll.hbar.track.x + list->scroll.hbar.track.w - 1, barY));
  EXPECT_EQ(list->scroll.offsetX(), std::min(list->scroll.hbar.track.w - 40, maxX));
  const SDL_Rect thumb = list->scroll.hbar.thumb;
  // Pressing the thumb and moving 1000 pixels right drags to the maximum. Releasing anywhere, even
  // at 0,0, ends the drag.
  send(press(app->id, thumb.x + 2, barY));
  EXPECT_TRUE(list->scroll.hbar.dragging);
  send(motion(app->id, thumb.x + 1000, barY));
  EXPECT_EQ(list->scroll.offsetX(), maxX);
  send(release(app->id, 0, 0));
  EXPECT_FALSE(list->scroll.hbar.dragging);
}

TEST_F(ListTest, DrawsTheSelectedRowTheBarsAndText) {
  fill(kRows);
  list->setSelectedIndex(1);
  PixelProbe p = frame();
  ASSERT_TRUE(p.ok());
  p.savePng("gui_list_render.png");
  const int ih = list->itemHeight;
  // The selected row is 0,120,215 across its whole width, and unselected rows are white. The
  // vertical thumb is 160 grey and the empty track below it is 230 grey.
  EXPECT_TRUE(near(p.at(list->x + 1, list->y + ih + 1), Rgba{0, 120, 215})) << p.at(list->x + 1, list->y + ih + 1);
  EXPECT_TRUE(near(p.at(list->x + 150, list->y + 2 * ih - 1), Rgba{0, 120, 215})) << "whole row width";
  EXPECT_TRUE(near(p.at(list->x + 150, list->y + 2), Rgba{255, 255, 255})) << "unselected row";
  EXPECT_TRUE(near(p.at(list->scroll.vbar.track.x + 7, list->scroll.vbar.thumb.y + 2), Rgba{160, 160, 160}));
  EXPECT_TRUE(near(p.at(list->scroll.vbar.track.x + 7, list->y + list->h - 2), Rgba{230, 230, 230}));

  // Some text pixels: dark in row 0, light in the selected row 1.
  int dark = 0, light = 0;
  // Counts pixels over the first 56 columns of text, from x+4, using the red channel alone. Row
  // 0's letters are dark, and the selected row's letters are light.
  for (int px = list->x + 4; px < list->x + 60; ++px) {
    for (int py = list->y; py < list->y + ih; ++py) dark += p.at(px, py).r < 100;
    for (int py = list->y + ih; py < list->y + 2 * ih; ++py) light += p.at(px, py).r > 200;
  }
  EXPECT_GT(dark, 10) << "row 0's text";
  EXPECT_GT(light, 10) << "row 1's text";

  // Scrolled to the end, the last row (selected) sits at the bottom.
  list->setSelectedIndex(kRows - 1);
  PixelProbe q = frame();
  q.savePng("gui_list_render_end.png");
  EXPECT_TRUE(near(q.at(list->x + 1, list->y + list->h - 2), Rgba{0, 120, 215})) << q.at(list->x + 1, list->y + list->h - 2);
  // The row above the last one stays white.
  EXPECT_TRUE(near(q.at(list->x + 1, list->y + list->h - ih - 2), Rgba{255, 255, 255}));
  EXPECT_TRUE(near(q.at(list->scroll.vbar.track.x + 7, list->y + list->h - 2), Rgba{160, 160, 160}))
      << "thumb at the track's end";
}

// Where both bars meet, the bottom-right corner is 230 grey. At offset 0 the horizontal thumb
// starts at the left edge.
TEST_F(ListTest, BothBarsLeaveAGreyCorner) {
  fill(kRows, "A rather long row so that the list also scrolls sideways, number ");
  PixelProbe p = frame();
  p.savePng("gui_list_render_both_bars.png");
  ASSERT_TRUE(list->scroll.vbar.visible && list->scroll.hbar.visible);
  EXPECT_TRUE(near(p.at(list->x + list->w - 3, list->y + list->h - 3), Rgba{230, 230, 230}));
  EXPECT_TRUE(near(p.at(list->x + 3, list->y + list->h - 3), Rgba{160, 160, 160})) << "horizontal thumb at the left";
}

TEST_F(ListTest, TheWidestRowCanBeScrolledFullyIntoView) {
  list->addItem(1, kWideText);
  list->updateScrollbarsLayout();
  int tw = 0, th = 0;
  ASSERT_EQ(TTF_SizeUTF8(GuiDefaultFont, kWideText, &tw, &th), 0);
  // An offset far past the maximum is clamped by the layout call that follows.
  list->scroll.setOffsetX(100000);
  list->updateScrollbarsLayout();
  // The text starts 4 pixels in; at the maximum its end lies inside the view.
  EXPECT_LE(list->x - list->scroll.offsetX() + GuiListCtrl::kTextPadding + tw, list->x + list->viewWidth());
}

}  // namespace
