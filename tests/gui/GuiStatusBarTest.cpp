// The status bar: field layout (fixed and flexible widths), texts, docking to
// the window's bottom edge on resize, ignored input and drawing.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "GuiEvents.h"
#include "GuiStatusBar.h"
#include "HeadlessEngine.h"
#include "PixelProbe.h"
#include "ProbeWidget.h"

using namespace guitest;

namespace {

// Background colour given to every bar here; the drawing tests expect exactly these values inside
// field areas, so a change must be mirrored in those checks.
const SDL_Color kBarColor{220, 220, 200, 255};

// ---------------------------------------------------------------------------
// Layout

struct LayoutCase {
  // Label printed with each failed check, so a broken case can be found among the instantiated
  // values.
  const char* what;
  // Width of the parent widget; the bar is expected to take it over whole.
  int barWidth;
  // Requested widths as passed to setFieldWidths: a value of zero or more is fixed, any negative
  // value (-1 and -5 alike) marks a field that shares the leftover space.
  std::vector<int> widths;
  // Expected actualWidth per field after the layout.
  std::vector<int> actual;
  // Expected x offset of each field, measured from the bar's left edge.
  std::vector<int> offsets;
};

class StatusBarLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(StatusBarLayoutTest, FixedFieldsKeepTheirWidthFlexibleOnesShareTheRest) {
  const LayoutCase& c = GetParam();
  // The parent is 50 high but the bar is checked only for width here.
  ProbeWidget parentWidget(-1, 0, 0, c.barWidth, 50);
  GuiStatusBar bar(&parentWidget, 1, kBarColor, nullptr);
  bar.setFieldWidths(c.widths);
  ASSERT_EQ(bar.fields.size(), c.actual.size()) << c.what;
  EXPECT_EQ(bar.w, c.barWidth) << c.what << ": the bar takes its parent's width";
  for (size_t i = 0; i < c.actual.size(); ++i) {
    EXPECT_EQ(bar.fields[i].actualWidth, c.actual[i]) << c.what << ", field " << i;
    EXPECT_EQ(bar.fields[i].x, c.offsets[i]) << c.what << ", field " << i;
    // The requested width is kept as given, negative markers included, next to the computed
    // actualWidth.
    EXPECT_EQ(bar.fields[i].width, c.widths[i]) << c.what << ", field " << i;
  }
}

// Worked examples: at 401 with {100, -1, -1}, 301 pixels are left for two flexible fields, 150
// each with the remainder 1 going to the last (151), so offsets are 0, 100, 250. With fixed fields
// summing to 450 on a 300 bar, the flexible ones get 0 and offsets keep running past the bar.
// Three flexible fields on 302 get 100, 100 and 100 + 2. In the huge case 2000000000 + 2000000000
// exceeds int, so the flexible field gets 0 and its offset stops at INT_MAX instead of wrapping.
INSTANTIATE_TEST_SUITE_P(
    Widths, StatusBarLayoutTest,
    ::testing::Values(
        LayoutCase{"remainder to the last flexible field", 401, {100, -1, -1}, {100, 150, 151}, {0, 100, 250}},
        LayoutCase{"fixed fields wider than the bar", 300, {200, -1, 250, -5}, {200, 0, 250, 0}, {0, 200, 200, 450}},
        LayoutCase{"only fixed fields", 500, {80, 120}, {80, 120}, {0, 80}},
        LayoutCase{"one flexible field", 333, {-1}, {333}, {0}},
        LayoutCase{"flexible between fixed", 100, {10, -1, 20}, {10, 70, 20}, {0, 10, 80}},
        LayoutCase{"three flexible, remainder 2", 302, {-1, -1, -1}, {100, 100, 102}, {0, 100, 200}},
        LayoutCase{"no fields", 200, {}, {}, {}},
        // Sums beyond int neither wrap into a remainder nor into negative
        // offsets.
        LayoutCase{"huge fixed widths", 400, {2000000000, 2000000000, -1}, {2000000000, 2000000000, 0},
                   {0, 2000000000, INT_MAX}}));

// Without a parent the bar keeps its constructed geometry, 100 by 22 at the origin, with a single
// flexible field spanning all 100 pixels.
TEST(GuiStatusBarTest, StartsWithOneFlexibleFieldAt100By22) {
  GuiStatusBar bar(nullptr, 3, kBarColor, nullptr);
  EXPECT_EQ(bar.x, 0);
  EXPECT_EQ(bar.y, 0);
  EXPECT_EQ(bar.w, 100);
  EXPECT_EQ(bar.h, 22);
  ASSERT_EQ(bar.fields.size(), 1u);
  // A negative width marks the default field as flexible.
  EXPECT_LT(bar.fields[0].width, 0);
  EXPECT_EQ(bar.fields[0].actualWidth, 100);
  EXPECT_STREQ(bar.className(), "GuiStatusBar");
  EXPECT_TRUE(bar.wantsRenderCache());
  std::string out = "unchanged";
  // Both value calls report failure, and getValueText must leave its output string as it was.
  EXPECT_FALSE(bar.getValueText(out)) << "the status bar has no script value";
  EXPECT_FALSE(bar.setValueText("x"));
  EXPECT_EQ(out, "unchanged");
}

TEST(GuiStatusBarTest, TextsAreStoredPerFieldAndBadIndicesAreIgnored) {
  ProbeWidget parentWidget(-1, 0, 0, 300, 50);
  GuiStatusBar bar(&parentWidget, 1, kBarColor, nullptr);
  bar.setFieldCount(3);
  bar.setText("Ready", 0);
  bar.setText("12 km", 2);
  // dirty is cleared by hand so that the following out-of-range calls can be seen not to set it
  // again.
  bar.dirty = false;
  // With three fields only indices 0 to 2 are valid; 5 and 3 must both be dropped.
  bar.setText("lost", 5);
  bar.setText("lost", 3);
  EXPECT_FALSE(bar.dirty) << "a bad index changes nothing";
  EXPECT_EQ(bar.getText(0), "Ready");
  EXPECT_EQ(bar.getText(1), "");
  EXPECT_EQ(bar.getText(2), "12 km");
  EXPECT_EQ(bar.getText(3), "");
  // size_t(-1) is the largest possible index and must read as an empty text too.
  EXPECT_EQ(bar.getText(size_t(-1)), "");
  bar.setText("Loading", 1);
  EXPECT_TRUE(bar.dirty) << "a stored text is redrawn";
  EXPECT_EQ(bar.getText(1), "Loading");
}

TEST(GuiStatusBarTest, FieldCountAppendsFlexibleFieldsAndDropsFromTheEnd) {
  ProbeWidget parentWidget(-1, 0, 0, 300, 50);
  GuiStatusBar bar(&parentWidget, 1, kBarColor, nullptr);
  // On a 300 bar the two fixed fields take 150; no space is shared yet.
  bar.setFieldWidths({100, 50});
  bar.setText("a", 0);
  bar.setText("b", 1);
  // The two appended fields are flexible and split the 150 pixels left over: 75 each, the last
  // starting at 100 + 50 + 75 = 225.
  bar.setFieldCount(4);
  ASSERT_EQ(bar.fields.size(), 4u);
  EXPECT_EQ(bar.getText(0), "a") << "texts of kept fields stay";
  EXPECT_EQ(bar.getText(1), "b");
  EXPECT_LT(bar.fields[2].width, 0);
  EXPECT_EQ(bar.fields[2].actualWidth, 75);
  EXPECT_EQ(bar.fields[3].actualWidth, 75);
  EXPECT_EQ(bar.fields[3].x, 225);
  // Field 0 keeps its fixed width of 100 rather than growing to the bar's 300.
  bar.setFieldCount(1);
  ASSERT_EQ(bar.fields.size(), 1u);
  EXPECT_EQ(bar.getText(0), "a");
  EXPECT_EQ(bar.fields[0].actualWidth, 100);
  // Layout for {-1, 40}: 300 - 40 = 260 for the flexible field.
  bar.setFieldWidths({-1, 40});
  EXPECT_EQ(bar.getText(0), "") << "new widths empty the texts";
  EXPECT_EQ(bar.fields[0].actualWidth, 260);
}

// ---------------------------------------------------------------------------
// In a window

class StatusBarWindowTest : public ::testing::Test {
 protected:
  // The bar is made without a parent and added later, so its vertical place is set by hand to the
  // bottom of the 400x300 window.
  void SetUp() override {
    app = engine.openWindow(400, 300);
    ASSERT_NE(app, nullptr);
    root = app->main_window;
    id = app->id;
    status = new GuiStatusBar(nullptr, 9, kBarColor, GuiDefaultFont);
    status->y = status->relY = 300 - 22;  // the parent places it
    root->addChild(status);
    // With 120 + 80 fixed on a 400 wide window the middle field gets 200.
    status->setFieldWidths({120, -1, 80});
  }

  HeadlessEngine engine;
  AppWindow* app = nullptr;
  GuiWindow* root = nullptr;
  Uint32 id = 0;
  GuiStatusBar* status = nullptr;
};

// Adding the bar to the root already gives it the window's width of 400.
TEST_F(StatusBarWindowTest, ResizeDocksItToTheBottomAndSharesTheNewWidth) {
  EXPECT_EQ(status->w, 400);
  EXPECT_EQ(status->fields[1].actualWidth, 200);
  struct Size {
    int w, h;
  };
  // At 301 wide the middle field gets 101 and field 2 starts at 221; at 150 the fixed fields alone
  // exceed the width, so the middle field gets 0 and field 2 starts at 120.
  for (Size size : {Size{640, 480}, Size{301, 200}, Size{150, 90}}) {
    root->resize(app->renderer, size.w, size.h);
    EXPECT_EQ(status->y, size.h - 22) << size.w << "x" << size.h;
    EXPECT_EQ(status->y + status->h, size.h) << "bottom edge on the window's bottom";
    EXPECT_EQ(status->w, size.w);
    EXPECT_EQ(status->fields[1].actualWidth, std::max(size.w - 200, 0));
    EXPECT_EQ(status->fields[2].x, 120 + std::max(size.w - 200, 0));
  }
}

TEST_F(StatusBarWindowTest, InputIsIgnored) {
  status->setText("Ready", 0);
  route(*root, motion(id, 50, 290));
  route(*root, press(id, 50, 290));
  route(*root, release(id, 50, 290));
  route(*root, key(id, SDLK_a));
  route(*root, wheel(id, 50, 290, 1));
  // No menu or button command may be posted by anything sent over the bar.
  EXPECT_EQ(engine.countCommands(GUI_CMD_MENU) + engine.countCommands(GUI_CMD_BUTTON), 0);
  EXPECT_EQ(status->getText(0), "Ready");
  EXPECT_EQ(status->fields.size(), 3u);
  EXPECT_EQ(status->fields[1].actualWidth, 200) << "the layout is untouched";
}

// Scans the half-open rectangle [x0, x1) by [y0, y1); a pixel counts as dark when all three
// channels are below 100, which black text passes and the bar's background does not.
bool areaHasDarkPixel(const PixelProbe& p, int x0, int x1, int y0, int y1) {
  for (int yy = y0; yy < y1; ++yy) {
    for (int xx = x0; xx < x1; ++xx) {
      const Rgba c = p.at(xx, yy);
      if (c.r < 100 && c.g < 100 && c.b < 100) return true;
    }
  }
  return false;
}

TEST_F(StatusBarWindowTest, DrawsFieldsSeparatorsAndClippedTexts) {
  // A dark blue window background tells pixels outside the bar from its light field colour.
  root->bgColor = SDL_Color{30, 30, 90, 255};
  status->setText("A very long status text that cannot fit in its field", 0);
  status->setText("Ready", 1);
  root->render(app->renderer);
  PixelProbe p(app->renderer);
  ASSERT_TRUE(p.ok());
  // Screenshot goes to the directory named by the environment variable, or to the current
  // directory when it is unset.
  const char* dir = std::getenv("TRELVANO_SCREENSHOT_DIR");
  EXPECT_TRUE(p.savePng(std::string(dir ? dir : ".") + "/gui-status-bar.png"));

  const int top = status->y;
  EXPECT_TRUE(near(p.at(10, top - 1), Rgba{30, 30, 90})) << "above the bar";
  EXPECT_TRUE(near(p.at(0, top), Rgba{0, 0, 0})) << "black top line";
  EXPECT_TRUE(near(p.at(399, top), Rgba{0, 0, 0}));
  EXPECT_TRUE(near(p.at(390, top + 10), Rgba{220, 220, 200})) << "background of the last field";
  // Separators after fields 0 and 1, not after the last.
  EXPECT_TRUE(near(p.at(119, top + 10), Rgba{160, 160, 160})) << p.at(119, top + 10);
  // Each separator sits in the last column of its field: 119 for field 0 (0 to 119) and 120 + 200
  // - 1 = 319 for field 1.
  EXPECT_TRUE(near(p.at(319, top + 10), Rgba{160, 160, 160})) << p.at(319, top + 10);
  // Rows top to top + 2 still show the background, so separators begin at top + 3.
  EXPECT_TRUE(near(p.at(119, top + 2), Rgba{220, 220, 200})) << "separators start 3 pixels down";
  // Column 399 ends the last field, which gets no separator.
  EXPECT_TRUE(near(p.at(399, top + 10), Rgba{220, 220, 200}));
  // Text at field x + 6, black.
  EXPECT_TRUE(areaHasDarkPixel(p, 6, 60, top + 3, top + 20)) << "first field's text";
  // The scan starts at top + 1 to skip the black top line, which would count as dark.
  EXPECT_FALSE(areaHasDarkPixel(p, 0, 6, top + 1, top + 22)) << "text starts 6 pixels in";
  // Field 1 starts at 120, so its text begins at 126.
  EXPECT_TRUE(areaHasDarkPixel(p, 126, 170, top + 3, top + 20)) << "second field's text";
  // The long text is clipped at its field: nothing of it in the gap of the
  // second field before "Ready" starts.
  EXPECT_FALSE(areaHasDarkPixel(p, 120, 126, top + 1, top + 22)) << "clipped at the field's edge";
  // Field 2 spans 320 to 399 and holds no text.
  EXPECT_FALSE(areaHasDarkPixel(p, 330, 399, top + 1, top + 22)) << "the empty last field";
}

TEST_F(StatusBarWindowTest, FieldsBeyondTheRightEdgeAreNotDrawn) {
  // On a 400 wide bar field 1 starts at 300 and runs far past the edge; fields 2 and 3 start
  // beyond it, the flexible one getting 0.
  status->setFieldWidths({300, 2000000000, 2000000000, -1});
  for (size_t i = 0; i < status->fields.size(); ++i) status->setText("Far away", i);
  root->render(app->renderer);
  PixelProbe p(app->renderer);
  ASSERT_TRUE(p.ok());
  // Field 1 starts inside the window, so its text from 306 onwards is drawn.
  EXPECT_TRUE(areaHasDarkPixel(p, 306, 399, status->y + 3, status->y + 20)) << "the field that starts inside";
  // Field 0 ends at 299 inside the window and keeps its separator there.
  EXPECT_TRUE(near(p.at(299, status->y + 10), Rgba{160, 160, 160})) << "separator of the field that ends inside";
  // Column 399 lies inside field 1, whose end is far to the right, so no separator is drawn there.
  EXPECT_TRUE(near(p.at(399, status->y + 10), Rgba{220, 220, 200})) << "none for the field that runs past the edge";
}

}  // namespace
