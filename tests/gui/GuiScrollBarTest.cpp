// GuiScrollBar geometry: thumb placement from content, view and scroll
// position, half-open hit tests, thumb drags and page clicks.
#include <gtest/gtest.h>

#include <ostream>

#include "GuiScrollBar.h"

namespace {

struct LayoutCase {
  const char* name;
  // GuiScrollBar::kVertical or kHorizontal.
  int orientation;
  SDL_Rect track;
  // With a maxScroll of -1 the cases place the thumb as if the maximum were content - view.
  int content, view, scroll, maxScroll;
  SDL_Rect thumb;  // expected
};

// Lets googletest print a case by its name.
std::ostream& operator<<(std::ostream& out, const LayoutCase& c) { return out << c.name; }

class ScrollBarLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ScrollBarLayout, PlacesTheThumb) {
  const LayoutCase& c = GetParam();
  GuiScrollBar bar(c.orientation, 16);
  bar.layout(c.track.x, c.track.y, c.track.w, c.track.h, c.content, c.view, c.scroll, c.maxScroll);
  EXPECT_TRUE(SDL_RectEquals(&bar.track, &c.track));
  EXPECT_EQ(bar.thumb.x, c.thumb.x);
  EXPECT_EQ(bar.thumb.y, c.thumb.y);
  EXPECT_EQ(bar.thumb.w, c.thumb.w);
  EXPECT_EQ(bar.thumb.h, c.thumb.h);
}

const SDL_Rect kV{0, 0, 14, 100};
const int V = GuiScrollBar::kVertical;
const int H = GuiScrollBar::kHorizontal;

// Thumb length is track × view / content, so 100 × 100 / 400 = 25. It starts at scroll / maximum ×
// (track − thumb), so 300 / 300 × 75 = 75, and 150 / 300 × 75 = 37.5 rounds to 38. A length of 10
// is raised to the minimum 16, giving 900 / 900 × 84 = 84. Zero content fills the track, and 50
// content gives an unclamped 200. The horizontal case is 10 + 100 / 200 × 100 = 60. A given
// maximum of 250 puts scroll 250 at the end, 75. The name generator reuses the case names, so they
// must stay letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScrollBarLayout,
    ::testing::Values(
        LayoutCase{"QuarterViewAtTop", V, kV, 400, 100, 0, -1, {0, 0, 14, 25}},
        LayoutCase{"QuarterViewAtBottom", V, kV, 400, 100, 300, -1, {0, 75, 14, 25}},
        LayoutCase{"HalfwayRoundsToNearest", V, kV, 400, 100, 150, -1, {0, 38, 14, 25}},
        LayoutCase{"TinyRatioKeepsMinimumThumb", V, kV, 1000, 100, 900, -1, {0, 84, 14, 16}},
        LayoutCase{"NoContentFillsTheTrack", V, kV, 0, 100, 0, -1, {0, 0, 14, 100}},
        LayoutCase{"ShortContentThumbLongerThanTrack", V, kV, 50, 100, 0, -1, {0, 0, 14, 200}},
        LayoutCase{"HorizontalMiddle", H, {10, 90, 200, 14}, 400, 200, 100, -1, {60, 90, 100, 14}},
        LayoutCase{"OwnMaximum", V, kV, 400, 100, 250, 250, {0, 75, 14, 25}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST(ScrollBar, HitTestsAreHalfOpen) {
  GuiScrollBar bar(GuiScrollBar::kVertical, 16);
  bar.layout(0, 0, 14, 100, 400, 100, 0);
  // The thumb covers x 0 to 13 and y 0 to 24; 14 and 25 are outside.
  EXPECT_TRUE(bar.hitTestThumb(13, 24));
  EXPECT_FALSE(bar.hitTestThumb(14, 0));
  EXPECT_FALSE(bar.hitTestThumb(0, 25));
  EXPECT_TRUE(bar.hitTestTrack(0, 99));
  EXPECT_FALSE(bar.hitTestTrack(0, 100));
}

TEST(ScrollBar, DraggedThumbStopsAtTheTrackEnds) {
  GuiScrollBar bar(GuiScrollBar::kVertical, 16);
  bar.layout(0, 0, 14, 100, 400, 100, 0);
  bar.beginDrag(10);
  EXPECT_TRUE(bar.dragging);
  EXPECT_EQ(bar.dragStartMouse, 10);
  EXPECT_EQ(bar.dragStartThumb, 0);
  // The thumb has 100 - 25 = 75 pixels of travel for a maximum of 400 - 100 = 300. A 37-pixel move
  // therefore gives 37 × 300 / 75 = 148, and results are clamped to 0 through 300.
  EXPECT_EQ(bar.dragTo(10 + 75, 400, 100), 300) << "thumb at the track end: the maximum";
  EXPECT_EQ(bar.dragTo(500, 400, 100), 300) << "beyond the end stops at the maximum";
  EXPECT_EQ(bar.dragTo(-50, 400, 100), 0) << "before the start stops at 0";
  EXPECT_EQ(bar.dragTo(10 + 37, 400, 100), 148);
}

TEST(ScrollBar, DragWithContentEqualToViewGivesZero) {
  GuiScrollBar bar(GuiScrollBar::kHorizontal, 16);
  bar.layout(0, 0, 100, 14, 100, 100, 0);
  bar.beginDrag(50);
  // With content equal to the view the maximum is 0, so any move gives 0.
  EXPECT_EQ(bar.dragTo(90, 100, 100), 0);
  EXPECT_EQ(bar.dragTo(-90, 100, 100), 0);
}

TEST(ScrollBar, PageClicksMoveByAPageAroundTheThumb) {
  GuiScrollBar bar(GuiScrollBar::kVertical, 16);
  bar.layout(0, 0, 14, 100, 400, 100, 0);  // thumb 0..25
  // Arguments are the click position, the current scroll and the page. Clicks past the thumb add
  // the page, and clicks before it subtract it.
  EXPECT_EQ(bar.pageClick(50, 0, 90), 90);
  EXPECT_EQ(bar.pageClick(10, 0, 90), 0) << "on the thumb nothing changes";
  EXPECT_EQ(bar.pageClick(25, 0, 90), 90) << "the thumb's end is exclusive";
  bar.layout(0, 0, 14, 100, 400, 100, 300);  // thumb 75..100
  EXPECT_EQ(bar.pageClick(10, 300, 90), 210);
  EXPECT_EQ(bar.pageClick(10, 50, 90), 0) << "never before 0";
  EXPECT_EQ(bar.pageClick(99, 290, 90), 290);
  bar.layout(0, 0, 14, 100, 400, 100, 150);  // thumb 38..63
  // The result is clamped at 0 but not at the maximum: 250 + 90 = 340 is returned as is.
  EXPECT_EQ(bar.pageClick(90, 250, 90), 340) << "beyond the maximum: the owner clamps";
}

}  // namespace
