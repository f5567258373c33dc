// The main window: its fifty controls, the layout at other window sizes,
// the option check boxes and the fit-to-screen button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GuiButton.h"
#include "GuiCairoPanel.h"
#include "GuiCheckBox.h"
#include "GuiComboBox.h"
#include "GuiImageButton.h"
#include "GuiLabel.h"
#include "GuiTextCtrl.h"
#include "GuiTreeListCtrl.h"
#include "MainWindowFixture.h"

using apptest::MainWindowTest;
using apptest::makeTrack;

namespace {

// One expected window child: its class name, its id (-1 for controls without one) and its position
// and size in pixels.
struct ControlRow {
  const char* className;
  int id;
  int x, y, w, h;
};

// Creation order, as the window holds them at 1100 x 720.
const ControlRow kControls[] = {
    {"GuiButton", 100, 8, 8, 90, 26},          {"GuiButton", 101, 106, 8, 32, 26},
    {"GuiComboBox", 106, 146, 8, 260, 26},     {"GuiButton", 102, 414, 8, 32, 26},
    {"GuiButton", 103, 464, 8, 34, 26},        {"GuiButton", 104, 506, 8, 34, 26},
    {"GuiButton", 105, 548, 8, 70, 26},        {"GuiImagePanel", -1, 15, 48, 190, 47},
    {"GuiTreeListCtrl", -1, 10, 102, 320, 592}, {"GuiLabel", -1, 870, 52, 62, 24},
    {"GuiComboBox", 111, 946, 52, 154, 24},    {"GuiImageButton", 107, 870, 82, 32, 30},
    {"GuiImageButton", 108, 906, 82, 32, 30},  {"GuiImageButton", 109, 942, 82, 32, 30},
    {"GuiImageButton", 110, 978, 82, 32, 30},  {"GuiImageButton", 103, 1014, 82, 32, 30},
    {"GuiImageButton", 104, 1050, 82, 32, 30}, {"GuiLabel", -1, 870, 126, 62, 24},
    {"GuiComboBox", 132, 936, 126, 154, 24},   {"GuiLabel", -1, 870, 154, 18, 22},
    {"GuiTextCtrl", 128, 888, 152, 48, 24},    {"GuiLabel", -1, 944, 154, 18, 22},
    {"GuiTextCtrl", 129, 962, 152, 48, 24},    {"GuiLabel", -1, 1018, 154, 18, 22},
    {"GuiTextCtrl", 130, 1036, 152, 48, 24},   {"GuiImageButton", 121, 870, 178, 32, 24},
    {"GuiImageButton", 122, 906, 178, 32, 24}, {"GuiImageButton", 123, 942, 178, 32, 24},
    {"GuiImageButton", 124, 978, 178, 32, 24}, {"GuiImageButton", 125, 1014, 178, 32, 24},
    {"GuiImageButton", 126, 1050, 178, 32, 24}, {"GuiLabel", -1, 870, 238, 220, 24},
    {"GuiImageButton", 119, 870, 206, 68, 24}, {"GuiImageButton", 120, 944, 206, 68, 24},
    {"GuiButton", 112, 1018, 206, 72, 24},     {"GuiCheckBox", 113, 870, 270, 220, 24},
    {"GuiCheckBox", 114, 870, 298, 220, 24},   {"GuiCheckBox", 115, 870, 326, 220, 24},
    {"GuiCheckBox", 116, 870, 354, 220, 24},   {"GuiCheckBox", 117, 870, 382, 220, 24},
    {"GuiLabel", -1, 870, 422, 220, 24},       {"GuiComboBox", 118, 870, 454, 220, 26},
    {"GuiLabel", -1, 870, 494, 78, 24},        {"GuiButton", 127, 952, 494, 138, 24},
    {"GuiCheckBox", 131, 870, 524, 220, 24},   {"GuiLabel", -1, 870, 554, 220, 38},
    {"GuiButton", 133, 870, 598, 220, 24},     {"GuiCairoPanel", -1, 340, 42, 520, 522},
    {"GuiCairoPanel", -1, 340, 564, 520, 130}, {"GuiLabel", -1, 8, 698, 1084, 22},
};

}  // namespace

// Walks the window's children in creation order against kControls, matching class name, id and
// geometry; SCOPED_TRACE numbers controls from 1, as the message about the right column does.
TEST_F(MainWindowTest, BuildsTheFiftyControlsInOrder) {
  const auto& children = window->main_window->children;
  ASSERT_EQ(children.size(), std::size(kControls));
  for (size_t i = 0; i < children.size(); ++i) {
    const ControlRow& row = kControls[i];
    const GuiObject* child = children[i];
    SCOPED_TRACE("control " + std::to_string(i + 1));
    EXPECT_STREQ(child->className(), row.className);
    EXPECT_EQ(child->id, row.id);
    EXPECT_EQ(child->x, row.x);
    EXPECT_EQ(child->y, row.y);
    EXPECT_EQ(child->w, row.w);
    EXPECT_EQ(child->h, row.h);
  }
  EXPECT_EQ(engine.mRightControls.size(), 38u) << "controls 10 to 47, every one from x 870 on";
}

// Checks each control's text, tooltips, initial choices, the info tree's two column widths, and
// that the map starts shown in both the check box and the engine field.
TEST_F(MainWindowTest, ControlsCarryLabelsTooltipsImagesAndTiming) {
  EXPECT_EQ(engine.mOpen->text, "Open GPX");
  EXPECT_EQ(engine.mOpen->tooltip, "Open a GPX track file");
  EXPECT_EQ(engine.mMaximize->text, "Fit window to screen");
  EXPECT_EQ(engine.mStatus->text, "Open a GPX file to begin");
  EXPECT_EQ(engine.mMapInfo->text, "No map loaded");
  EXPECT_EQ(engine.mStatChoice->getSelectedLabel(), "Height");
  EXPECT_EQ(engine.mPerspective->count(), 6);
  EXPECT_EQ(engine.mCursorMode->getSelectedLabel(), "Waypoint");
  EXPECT_EQ(engine.mAngleXInput->getText(), "0");
  ASSERT_EQ(engine.mInfoTree->columns.size(), 2u);
  EXPECT_EQ(engine.mInfoTree->getColumn(0)->width, 160);
  EXPECT_EQ(engine.mInfoTree->getColumn(1)->width, 156);
  EXPECT_TRUE(engine.mShowMap->pressed);
  EXPECT_TRUE(engine.mShowMapEnabled);

  // Every picture of the right column is our artwork from data/images.
  for (int id : {107, 108, 109, 110, 119, 120, 121, 122, 123, 124, 125, 126}) {
    // back() takes the last control created with an id; 103 and 104 are each shared by a button
    // and an image button, but none of the ids in this loop is.
    auto* button = dynamic_cast<GuiImageButton*>(controlsWithId(id).back());
    ASSERT_NE(button, nullptr) << id;
    EXPECT_NE(button->image, nullptr) << id;
    EXPECT_NE(button->imagePath.find("data/images/"), std::string::npos) << id;
    // Only 107, 108 and 121 to 126 repeat while held, with a delay of 350 and an interval of 80;
    // 109, 110, 119 and 120 fire once.
    const bool repeats = id == 107 || id == 108 || (id >= 121 && id <= 126);
    EXPECT_EQ(button->isAutoRepeat(), repeats) << id;
    if (repeats) {
      EXPECT_EQ(button->repeatDelay, 350u);
      EXPECT_EQ(button->repeatInterval, 80u);
    }
  }
  EXPECT_EQ(controlsWithId(121).front()->tooltip, "Rotate counterclockwise");
  EXPECT_EQ(controlsWithId(122).front()->tooltip, "Rotate clockwise");
  EXPECT_NE(engine.mFlagStart, nullptr);
  EXPECT_NE(engine.mFlagFinish, nullptr);
  EXPECT_NE(engine.mFlagA, nullptr);
  EXPECT_NE(engine.mFlagB, nullptr);
}

// Controls at x 870 or more move sideways by width - 1100 (+200 at 1300, -250 at 850). The canvas
// widens by the same amount (720, 270). Shrinking the height by 70 takes 70 from the canvas (452),
// the tree (522), the graph's top (494) and the status line (628). The status line is width - 16
// wide. The last case checks that resizing back returns the original layout.
TEST_F(MainWindowTest, LayoutFollowsTheWindowSize) {
  struct Case {
    int w, h, rightShift, canvasW, canvasH, graphY, treeH, statusY, statusW;
  };
  const Case cases[] = {
      {1100, 720, 0, 520, 522, 564, 592, 698, 1084},
      {1300, 720, 200, 720, 522, 564, 592, 698, 1284},
      {850, 650, -250, 270, 452, 494, 522, 628, 834},
      {1100, 720, 0, 520, 522, 564, 592, 698, 1084},  // and back again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    resizeTo(c.w, c.h);
    const auto& children = window->main_window->children;
    for (size_t i = 0; i < children.size(); ++i) {
      const ControlRow& row = kControls[i];
      const int expectedX = row.x >= 870 ? row.x + c.rightShift : row.x;
      EXPECT_EQ(children[i]->x, expectedX) << "control " << i + 1;
      // Only the right column and the first eight controls (toolbar and image panel) keep their y;
      // the others move with the height.
      if (row.x >= 870 || i < 8) {
        EXPECT_EQ(children[i]->y, row.y) << "control " << i + 1;
      }
    }
    EXPECT_EQ(engine.mCanvas->w, c.canvasW);
    EXPECT_EQ(engine.mCanvas->h, c.canvasH);
    EXPECT_EQ(engine.mCanvas->x, 340);
    EXPECT_EQ(engine.mStatCanvas->w, c.canvasW);
    EXPECT_EQ(engine.mStatCanvas->h, 130);
    EXPECT_EQ(engine.mStatCanvas->y, c.graphY);
    EXPECT_EQ(engine.mInfoTree->h, c.treeH);
    EXPECT_EQ(engine.mStatus->y, c.statusY);
    EXPECT_EQ(engine.mStatus->w, c.statusW);
    // A frame at that size draws without trouble.
    engine.onFrame(window);
  }
}

// Sets up a three-point track with the cursor on point 2 and no pan, so the centring shows as a
// change in projection.
TEST_F(MainWindowTest, OptionBoxesKeepTheirFieldsAndSideEffects) {
  engine.mGpx = std::make_unique<Gpx>();
  engine.mGpx->addTrack(makeTrack({{47.0, 11.0, 500, 0}, {47.01, 11.02, 510, 60},
                                   {47.03, 11.01, 520, 120}}));
  engine.selectTrack(0);
  engine.setCursor(2);
  engine.mPanX = engine.mPanY = 0;

  // A click on "Center cursor" turns it on and centres the cursor at once.
  click(880, 282);
  EXPECT_TRUE(engine.mCenterCursorEnabled);
  EXPECT_TRUE(engine.mCenterCursor->pressed);
  double x = 0, y = 0;
  engine.project(engine.currentTrack(), engine.currentTrack()->getWayPoint(2), x, y, true);
  EXPECT_NEAR(x, engine.canvasWidth() / 2, 1e-6);
  EXPECT_NEAR(y, engine.canvasHeight() / 2, 1e-6);
  // Clicking again only turns it off.
  engine.mPanX = 7;
  click(880, 282);
  EXPECT_FALSE(engine.mCenterCursorEnabled);
  EXPECT_EQ(engine.mPanX, 7);

  // The keyboard flips box and field together.
  for (auto [sym, box, field] :
       {std::tuple{SDLK_w, engine.mShowWaypoints, &engine.mShowWaypointsEnabled},
        std::tuple{SDLK_h, engine.mShowHeight, &engine.mShowHeightEnabled},
        std::tuple{SDLK_d, engine.mShowDirect, &engine.mShowDirectEnabled},
        std::tuple{SDLK_m, engine.mShowMap, &engine.mShowMapEnabled}}) {
    const bool before = *field;
    key(sym);
    EXPECT_EQ(*field, !before) << SDL_GetKeyName(sym);
    EXPECT_EQ(box->pressed, *field) << SDL_GetKeyName(sym);
    // And the box's own click flips it back.
    click(box->x + 5, box->y + 5);
    EXPECT_EQ(*field, before) << SDL_GetKeyName(sym);
  }
}

// The first command grows the window to the usable bounds of its display, but never below 850 x
// 650. The second command puts back the size and position recorded before.
TEST_F(MainWindowTest, FitToScreenTogglesAndRestores) {
  int x0 = 0, y0 = 0, w0 = 0, h0 = 0;
  SDL_GetWindowPosition(window->window, &x0, &y0);
  SDL_GetWindowSize(window->window, &w0, &h0);
  command(GUI_CMD_BUTTON, ID_MAXIMIZE_WINDOW);
  SDL_Rect bounds{};
  ASSERT_EQ(SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window->window), &bounds), 0);
  int w = 0, h = 0;
  SDL_GetWindowSize(window->window, &w, &h);
  EXPECT_TRUE(engine.mWindowExpanded);
  EXPECT_EQ(engine.mMaximize->text, "Restore window");
  EXPECT_EQ(w, std::max(bounds.w, 850));
  EXPECT_EQ(h, std::max(bounds.h, 650));

  command(GUI_CMD_BUTTON, ID_MAXIMIZE_WINDOW);
  int x1 = 0, y1 = 0;
  SDL_GetWindowPosition(window->window, &x1, &y1);
  SDL_GetWindowSize(window->window, &w, &h);
  EXPECT_FALSE(engine.mWindowExpanded);
  EXPECT_EQ(engine.mMaximize->text, "Fit window to screen");
  EXPECT_EQ(w, w0);
  EXPECT_EQ(h, h0);
  EXPECT_EQ(x1, x0);
  EXPECT_EQ(y1, y0);
}
