// GuiScrollArea: the scrolling rules the list, the tree list and the text
// control share, as one table: which bars show, how far the offsets go
// (clamping, whole-line snapping, the caret's trailing room), wheel steps,
// page clicks on the tracks, thumb drags and making a part visible.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "GuiScrollArea.h"

namespace {

// The area lies at (10, 10), 100 x 100 pixels, bars 14 thick.
constexpr int kLeft = 10, kTop = 10, kSize = 100, kBar = 14;

// The defaults give 80 x 80 content in the 100 x 100 area, so no bar shows. Lines are 20 pixels,
// and a snap of 1 leaves offsets unrounded.
struct AreaSetup {
  int contentW = 80, contentH = 80;
  int line = 20;
  int snap = 1;
  // Extra width past the content. The cases show it counts only once the content itself is wider
  // than the view.
  int trailing = 0;
  bool horizontal = true;
  bool bars = true;
  // Applied after the first layout and asserted unchanged, so a case starts exactly there.
  int startX = 0, startY = 0;
};

struct ScrollCase {
  const char* name;
  AreaSetup setup;
  // Runs after the start offset is set; the fields after it are checked once it returns.
  std::function<void(GuiScrollArea&)> act;
  int x, y;           // offsets afterwards
  bool vbar, hbar;    // bars shown afterwards
  // The whole 20-pixel rows in the view's height: 100 / 20 = 5 without a horizontal bar, and 86 /
  // 20 = 4 with one.
  int rowsPerPage;    // of 20-pixel rows
};

// The case name becomes googletest's label for the parameter.
void PrintTo(const ScrollCase& c, std::ostream* out) { *out << c.name; }

// The helpers change a copy and return it, so they nest, as in from(snapped(content(80, 400), 20),
// 0, 200).
AreaSetup content(int w, int h) {
  AreaSetup s;
  s.contentW = w;
  s.contentH = h;
  return s;
}
AreaSetup from(AreaSetup s, int x, int y) {
  s.startX = x;
  s.startY = y;
  return s;
}
AreaSetup snapped(AreaSetup s, int snap) {
  s.snap = snap;
  return s;
}

// Window points on the vertical track: its bottom and top pixel.
void pressTrackBottom(GuiScrollArea& a) {
  // The track's last pixel is y + h - 1 because its end is exclusive; 5 pixels in keeps the press
  // inside the 14-pixel bar.
  a.mouseDown(a.vbar.track.x + 5, a.vbar.track.y + a.vbar.track.h - 1);
}
void pressTrackTop(GuiScrollArea& a) { a.mouseDown(a.vbar.track.x + 5, a.vbar.track.y); }

// With only a vertical bar the view is 86 x 100, so 80 x 300 content scrolls to 300 - 100 = 200.
// With both bars it is 86 x 86, so 90 x 300 reaches x 4 and y 214. A snap of 20 turns a maximum of
// 205 into 200 and an offset of 37 into 20. Each wheel unit is 20 pixels vertically and 40
// sideways, with negative values scrolling forward. A track page is the view less a line, 100 - 20
// = 80: from 180 that is 260, clamped to 200.
const ScrollCase kCases[] = {
    // Bars and clamping.
    {"content that fits shows no bar and does not scroll", content(80, 80),
     [](GuiScrollArea& a) { a.setOffset(50, 50); }, 0, 0, false, false, 5},
    {"tall content scrolls to its bottom and no further", content(80, 300),
     [](GuiScrollArea& a) { a.setOffset(0, 1000); }, 0, 200, true, false, 5},
    {"offsets never go below zero", content(300, 300), [](GuiScrollArea& a) { a.setOffset(-5, -5); }, 0, 0,
     true, true, 4},
    {"the vertical bar's width brings the horizontal bar", content(90, 300),
     [](GuiScrollArea& a) { a.setOffset(1000, 1000); }, 90 - (kSize - kBar), 300 - (kSize - kBar), true, true,
     4},
    {"the horizontal bar's height brings the vertical bar", content(300, 90),
     [](GuiScrollArea& a) { a.setOffset(1000, 1000); }, 300 - (kSize - kBar), 90 - (kSize - kBar), true, true,
     4},
    {"whole lines: the maximum is rounded down", snapped(content(80, 305), 20),
     [](GuiScrollArea& a) { a.setOffset(0, 1000); }, 0, 200, true, false, 5},
    {"whole lines: an offset is rounded down", snapped(content(80, 305), 20),
     [](GuiScrollArea& a) { a.setOffset(0, 37); }, 0, 20, true, false, 5},
    {"the trailing room counts once the content is wider",
     [] {
       AreaSetup s = content(150, 50);
       // Maximum x is 150 + 23 - 100 = 73. The height of 50 plus the 14-pixel bar still fits, so
       // no vertical bar shows.
       s.trailing = 23;
       return s;
     }(),
     [](GuiScrollArea& a) { a.setOffset(1000, 0); }, 150 + 23 - kSize, 0, false, true, 4},
    {"the trailing room does not count while the content fits",
     [] {
       // 90 + 23 = 113 would overflow the 100 pixels, but the content alone fits, so no bar shows
       // and x stays 0.
       AreaSetup s = content(90, 50);
       s.trailing = 23;
       return s;
     }(),
     [](GuiScrollArea& a) { a.setOffset(1000, 0); }, 0, 0, false, false, 5},
    {"without sideways scrolling wide content stays put and shows no bar",
     [] {
       AreaSetup s = content(300, 50);
       s.horizontal = false;
       return s;
     }(),
     [](GuiScrollArea& a) { a.setOffset(1000, 0); }, 0, 0, false, false, 5},
    {"without bars the view is the whole area",
     [] {
       // The view keeps all 100 x 100 pixels, so both maxima are 300 - 100 = 200.
       AreaSetup s = content(300, 300);
       s.bars = false;
       return s;
     }(),
     [](GuiScrollArea& a) { a.setOffset(1000, 1000); }, 200, 200, false, false, 5},
    {"content that shrinks pulls the offset back", from(content(80, 300), 0, 200),
     [](GuiScrollArea& a) {
       // The maximum falls to 150 - 100 = 50, and the layout pulls the 200 offset down to it.
       a.setContentSize(80, 150);
       a.layout();
     },
     0, 50, true, false, 5},

    // Wheel and page steps.
    {"a wheel notch towards the user moves one line down", content(80, 300),
     [](GuiScrollArea& a) { a.wheel(0, -2, false); }, 0, 40, true, false, 5},
    {"a wheel notch away from the user stops at the top", from(content(80, 300), 0, 20),
     [](GuiScrollArea& a) { a.wheel(0, 3, false); }, 0, 0, true, false, 5},
    {"Shift turns a vertical notch sideways as well", content(300, 300),
     [](GuiScrollArea& a) { a.wheel(0, -1, true); }, 40, 20, true, true, 4},
    {"a sideways notch moves 40 pixels", content(300, 300), [](GuiScrollArea& a) { a.wheel(-2, 0, false); },
     80, 0, true, true, 4},
    {"a click below the thumb pages down by the view less a line", content(80, 300), pressTrackBottom, 0,
     kSize - 20, true, false, 5},
    {"a click above the thumb pages up", from(content(80, 300), 0, 200), pressTrackTop, 0, 200 - (kSize - 20),
     true, false, 5},
    {"a page beyond the end stops at the end", from(content(80, 300), 0, 180), pressTrackBottom, 0, 200, true,
     false, 5},
    {"a thumb dragged past the track's end stops at the end", content(80, 300),
     [](GuiScrollArea& a) {
       a.mouseDown(a.vbar.thumb.x + 2, a.vbar.thumb.y + 2);
       // Moving 500 pixels carries the thumb far past the track; the offset stops at the maximum
       // of 200.
       a.mouseMove(a.vbar.thumb.x + 2, a.vbar.thumb.y + 500);
       // Ends the drag, which the test body checks for every case.
       a.mouseUp();
     },
     0, 200, true, false, 5},

    // Making a part visible.
    {"a row below the view comes up to its bottom edge", content(80, 300),
     [](GuiScrollArea& a) { a.makeRowVisible(150, 20); }, 0, 170 - kSize, true, false, 5},
    {"a row above the view comes down to its top edge", from(content(80, 300), 0, 100),
     [](GuiScrollArea& a) { a.makeRowVisible(40, 20); }, 0, 40, true, false, 5},
    {"a row in view does not scroll", from(content(80, 300), 0, 50),
     [](GuiScrollArea& a) { a.makeRowVisible(60, 20); }, 0, 50, true, false, 5},
    {"with margins and whole lines a lower line rounds up into view", snapped(content(80, 400), 20),
     [](GuiScrollArea& a) { a.makeVisible(SDL_Rect{0, 150, 0, 20}, 0, 20); }, 0, 100, true, false, 5},
    {"with margins a line above keeps its margin", from(snapped(content(80, 400), 20), 0, 200),
     [](GuiScrollArea& a) { a.makeVisible(SDL_Rect{0, 140, 0, 20}, 0, 20); }, 0, 120, true, false, 5},
    {"a point right of the view comes in with its margin", content(400, 50),
     [](GuiScrollArea& a) { a.makeVisible(SDL_Rect{250, 0, 0, 10}, 20, 0); }, 250 - kSize + 20, 0, false, true,
     4},
    {"a point left of the view comes in with its margin", from(content(400, 50), 200, 0),
     [](GuiScrollArea& a) { a.makeVisible(SDL_Rect{100, 0, 0, 10}, 20, 0); }, 80, 0, false, true, 4},
};

class ScrollAreaRules : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(ScrollAreaRules, OffsetsAndBars) {
  const ScrollCase& c = GetParam();
  const AreaSetup& s = c.setup;
  GuiScrollArea area(kBar, 16);
  area.setBounds(kLeft, kTop, kSize, kSize);
  area.setContentSize(s.contentW, s.contentH);
  area.setLineStep(s.line);
  area.setSnapY(s.snap);
  area.setTrailingRoom(s.trailing);
  area.setHorizontalScrolling(s.horizontal);
  area.setBarsShown(s.bars);
  // The layout runs before the start offset is set; the asserts below confirm the start lies in
  // range.
  area.layout();
  area.setOffset(s.startX, s.startY);
  ASSERT_EQ(area.offsetX(), s.startX) << "the start lies in range";
  ASSERT_EQ(area.offsetY(), s.startY) << "the start lies in range";
  c.act(area);
  EXPECT_EQ(area.offsetX(), c.x);
  EXPECT_EQ(area.offsetY(), c.y);
  EXPECT_EQ(area.vbar.visible, c.vbar);
  EXPECT_EQ(area.hbar.visible, c.hbar);
  EXPECT_EQ(area.rowsPerPage(20), c.rowsPerPage);
  EXPECT_FALSE(area.dragging());
  // The bars lie along the view's right and bottom edges.
  const SDL_Rect view = area.view();
  // Each shown bar takes its 14-pixel thickness from the view.
  EXPECT_EQ(view.w, kSize - (c.vbar ? kBar : 0));
  EXPECT_EQ(view.h, kSize - (c.hbar ? kBar : 0));
  if (c.vbar) {
    // The vertical track starts just right of the view and is only as tall as the view, so the two
    // bars never share the corner.
    EXPECT_EQ(area.vbar.track.x, kLeft + view.w);
    EXPECT_EQ(area.vbar.track.h, view.h);
  }
  if (c.hbar) {
    EXPECT_EQ(area.hbar.track.y, kTop + view.h);
    EXPECT_EQ(area.hbar.track.w, view.w);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrollAreaRules, ::testing::ValuesIn(kCases));

// mouseDown returns false for presses off the bars, leaving row clicks to the owner. A press on
// the thumb returns true and starts a drag that lasts until mouseUp.
TEST(ScrollArea, APressBesideTheBarsIsLeftToTheOwner) {
  GuiScrollArea area(kBar, 16);
  area.setBounds(kLeft, kTop, kSize, kSize);
  area.setContentSize(80, 300);
  area.layout();
  EXPECT_FALSE(area.mouseDown(kLeft + 5, kTop + 5)) << "on the rows";
  EXPECT_FALSE(area.mouseMove(kLeft + 5, kTop + 50)) << "no drag began";
  EXPECT_EQ(area.offsetY(), 0);
  EXPECT_TRUE(area.mouseDown(area.vbar.thumb.x + 1, area.vbar.thumb.y + 1));
  EXPECT_TRUE(area.dragging());
  area.mouseUp();
  EXPECT_FALSE(area.dragging());
}

// laidOutAt is true only for the exact bounds of the last layout. It is false before any layout
// and after any change of position or size.
TEST(ScrollArea, AMovedAreaAsksForALayout) {
  GuiScrollArea area(kBar, 16);
  area.setBounds(kLeft, kTop, kSize, kSize);
  EXPECT_FALSE(area.laidOutAt(kLeft, kTop, kSize, kSize)) << "never laid out";
  area.layout();
  EXPECT_TRUE(area.laidOutAt(kLeft, kTop, kSize, kSize));
  EXPECT_FALSE(area.laidOutAt(kLeft + 1, kTop, kSize, kSize));
  EXPECT_FALSE(area.laidOutAt(kLeft, kTop, kSize, kSize - 1));
}

}  // namespace
