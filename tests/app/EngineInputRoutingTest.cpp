// Who gets the user's input in the main window: drop-downs above the canvas,
// focused controls before the key table, presses in the view that release
// fields and popups, typing after a drop-down closed, and a view with a
// track that has no points.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "GpxAnalyzer.h"
#include "GuiComboBoxDropDown.h"
#include "LogCapture.h"
#include "MainWindowFixture.h"
#include "SharedTestData.h"

using apptest::MainWindowTest;
using apptest::makeTrack;

namespace {

class EngineInputRouting : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    auto gpx = std::make_unique<Gpx>();
    gpx->addTrack(apptest::makeWalk());
    // Enough entries that the track selector's list reaches down over the
    // canvas.
    for (int i = 1; i < 14; ++i) {
      gpx->addTrack(makeTrack({{47.1, 11.1, 600, 0}, {47.2, 11.2, 610, 60}},
                              ("Track " + std::to_string(i + 1)).c_str()));
    }
    Track* empty = new Track();
    empty->setTrackName("Empty");
    gpx->addTrack(empty);
    ASSERT_TRUE(engine.adoptGpx(std::move(gpx), "/tracks/walk.gpx"));
    SDL_StartTextInput();
  }

  GuiWindow* root() const { return window->main_window; }

  void clickCentre(const GuiObject* object) {
    click(object->x + object->w / 2, object->y + object->h / 2);
  }
  // Opens a combo box's list with a click on the box.
  GuiComboBoxDropDown* openList(GuiComboBox* box) {
    clickCentre(box);
    return box->getDropDown();
  }
  // The middle of row `row` of an open list.
  static SDL_Point rowCentre(const GuiComboBoxDropDown* list, int row) {
    return SDL_Point{list->x + list->w / 2,
                     list->y + row * list->itemHeight + list->itemHeight / 2 - list->scroll.offsetY()};
  }
};

}  // namespace

// Closing a drop-down in any way turns text input on again, so the angle
// fields take typed characters after a combo pick.
TEST_F(EngineInputRouting, TextInputReturnsWhenADropDownCloses) {
  struct Box {
    const char* name;
    GuiComboBox* box;
  };
  for (const Box& b : {Box{"cursor mode", engine.mCursorMode}, Box{"preset", engine.mPerspective},
                       Box{"statistics", engine.mStatChoice}, Box{"track", engine.mTrackChoice}}) {
    SCOPED_TRACE(b.name);
    ASSERT_NE(b.box, nullptr);
    // Picked with the mouse.
    GuiComboBoxDropDown* list = openList(b.box);
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(SDL_IsTextInputActive()) << "no typing behind an open list";
    const SDL_Point row = rowCentre(list, 1);
    click(row.x, row.y);
    EXPECT_FALSE(b.box->dropDownOpen);
    EXPECT_TRUE(SDL_IsTextInputActive()) << "after a pick";
    // Opened with Return on the focused box, closed with Return and Escape.
    root()->setFocus(b.box);
    key(SDLK_RETURN);
    ASSERT_TRUE(b.box->dropDownOpen);
    key(SDLK_RETURN);
    EXPECT_FALSE(b.box->dropDownOpen);
    EXPECT_TRUE(SDL_IsTextInputActive()) << "after Return";
    key(SDLK_SPACE);
    ASSERT_TRUE(b.box->dropDownOpen);
    key(SDLK_ESCAPE);
    EXPECT_FALSE(b.box->dropDownOpen);
    EXPECT_TRUE(SDL_IsTextInputActive()) << "after Escape";
  }
  engine.selectTrack(0);
  clickCentre(engine.mAngleXInput);
  engine.mAngleXInput->setText("");
  send(guitest::text(window->id, "45"));
  key(SDLK_RETURN);
  EXPECT_EQ(engine.mAngleX, 45);
}

// The track selector's list lies partly over the canvas: clicks and the
// wheel there belong to the list.
TEST_F(EngineInputRouting, AnOpenListGetsThePointerBeforeTheCanvas) {
  GuiComboBoxDropDown* list = openList(engine.mTrackChoice);
  ASSERT_NE(list, nullptr);
  const GuiObject* canvas = engine.mCanvas;
  const int left = std::max(list->x, canvas->x), right = std::min(list->x + list->w, canvas->x + canvas->w);
  ASSERT_LT(left + 4, right) << "the list reaches over the canvas";
  // The first row whose middle lies over the canvas, other than the one
  // selected (a click there leaves the list open).
  int row = 1;
  while (rowCentre(list, row).y < canvas->y + 2) ++row;
  ASSERT_LT(row, 14);
  const int x = left + 2, y = rowCentre(list, row).y;
  ASSERT_TRUE(list->x <= x && x < list->x + list->w && canvas->x <= x && x < canvas->x + canvas->w);

  const double zoom = engine.mZoom;
  send(guitest::wheel(window->id, x, y, 1));
  EXPECT_EQ(engine.mZoom, zoom) << "the wheel over the list does not zoom the map";
  EXPECT_TRUE(engine.mTrackChoice->dropDownOpen);

  click(x, y);
  EXPECT_FALSE(engine.mTrackChoice->dropDownOpen) << "the click picked a row";
  EXPECT_EQ(engine.mSelectedTrack, row);
  EXPECT_EQ(engine.mTrackChoice->getSelectedIndex(), engine.mSelectedTrack);
}

// Keys: an open list first, then a focused control that uses the key; the
// key table acts on the rest.
TEST_F(EngineInputRouting, OpenListsAndFocusedBoxesComeBeforeTheKeyTable) {
  engine.mZoom = 2.0;
  engine.mPanX = engine.mPanY = 0;
  ASSERT_NE(openList(engine.mPerspective), nullptr);
  key(SDLK_DOWN);
  EXPECT_EQ(engine.mPanY, 0) << "Down moves in the list, not the map";
  EXPECT_TRUE(engine.mPerspective->dropDownOpen);
  key(SDLK_ESCAPE);
  EXPECT_FALSE(engine.mPerspective->dropDownOpen) << "Escape closes the list";
  EXPECT_EQ(engine.mZoom, 2.0) << "and does not reset the view";

  // The box keeps the focus: Down opens it again, Up picks the previous
  // entry while it is closed.
  ASSERT_EQ(root()->focus, engine.mPerspective);
  key(SDLK_DOWN);
  EXPECT_TRUE(engine.mPerspective->dropDownOpen);
  EXPECT_EQ(engine.mPanY, 0);
  key(SDLK_ESCAPE);
  engine.mPerspective->setSelectedIndex(2, false);
  key(SDLK_UP);
  EXPECT_EQ(engine.mPerspective->getSelectedIndex(), 1);
  EXPECT_EQ(engine.mPanY, 0);
  // What the box leaves goes to the key table.
  key(SDLK_LEFT);
  EXPECT_EQ(engine.mPanX, -50);
  key(SDLK_ESCAPE);
  EXPECT_EQ(engine.mZoom, 1.0) << "Escape with nothing open resets the view";
}

// A press in the canvas or the graph takes the keyboard from the fields and
// closes open lists, as a press anywhere else in the window does.
TEST_F(EngineInputRouting, PressesInTheViewReleaseFieldsAndLists) {
  engine.setCursor(7);
  clickCentre(engine.mAngleXInput);
  ASSERT_TRUE(engine.angleInputFocused());
  const GuiObject* canvas = engine.mCanvas;
  click(canvas->x + canvas->w - 3, canvas->y + canvas->h - 3, SDL_BUTTON_MIDDLE);
  EXPECT_FALSE(engine.angleInputFocused());
  key(SDLK_a);
  EXPECT_EQ(engine.mMarkA, 7) << "A sets the marker after a click in the map";

  ASSERT_NE(openList(engine.mStatChoice), nullptr);
  click(canvas->x + canvas->w - 3, canvas->y + canvas->h - 3, SDL_BUTTON_MIDDLE);
  EXPECT_FALSE(engine.mStatChoice->dropDownOpen);
  EXPECT_TRUE(root()->popups.empty());
  EXPECT_TRUE(SDL_IsTextInputActive());

  clickCentre(engine.mAngleYInput);
  ASSERT_TRUE(engine.angleInputFocused());
  ASSERT_NE(openList(engine.mCursorMode), nullptr);
  const GuiObject* graph = engine.mStatCanvas;
  click(graph->x + 12, graph->y + graph->h / 2);
  EXPECT_FALSE(engine.mCursorMode->dropDownOpen);
  EXPECT_FALSE(engine.angleInputFocused());
  EXPECT_EQ(engine.mCursor, 0) << "the graph click itself still moves the cursor";
  key(SDLK_b);
  EXPECT_EQ(engine.mMarkB, 0);
}

// A track without points: clicks, the wheel and a frame neither crash nor
// move anything.
TEST_F(EngineInputRouting, ATrackWithoutPointsTakesClicks) {
  engine.selectTrack(14);
  ASSERT_EQ(engine.currentTrack()->getWayPointCount(), 0);
  const GuiObject* canvas = engine.mCanvas;
  const int x = canvas->x + canvas->w / 2, y = canvas->y + canvas->h / 2;
  click(x, y);
  click(x, y, SDL_BUTTON_MIDDLE);
  send(guitest::wheel(window->id, x, y, 1));
  engine.mCursorMode->setSelectedIndex(1, true);
  click(x, y);
  const GuiObject* graph = engine.mStatCanvas;
  click(graph->x + graph->w / 2, graph->y + graph->h / 2);
  key(SDLK_a);
  key(SDLK_END);
  engine.onFrame(window);
  EXPECT_EQ(engine.mMarkA, -1);
  EXPECT_EQ(engine.mSelectedTrack, 14);
}

// Markers kept from a longer track are not drawn past the end of a shorter
// one.
TEST_F(EngineInputRouting, MarkersBeyondTheTrackAreNotDrawn) {
  engine.setCursor(30);
  engine.setMark(true);
  engine.setCursor(35);
  engine.setMark(false);
  ASSERT_EQ(engine.mMarkA, 30);
  // The second track has two points; the markers stay where they were.
  engine.mSelectedTrack = 1;
  engine.mCursor = 0;
  engine.onFrame(window);
  EXPECT_EQ(engine.mMarkA, 30);
}

// Real files whose selected entry has no points.
TEST_F(EngineInputRouting, RealFilesWithEmptyEntriesTakeClicks) {
  struct Case {
    const char* file;
    int nextPresses;  // ">" presses to reach the empty entry
  };
  int tried = 0;
  for (const Case& c : {Case{"empty_trk.gpx", 0}, Case{"garmin-activity.gpx", 1}}) {
    SCOPED_TRACE(c.file);
    const std::string path = sharedTestDataDir("gpx") + c.file;
    std::unique_ptr<Gpx> gpx;
    {
      LogCapture quiet;
      gpx.reset(AnalyzeXmlFile(path.c_str()));
    }
    if (!gpx) continue;
    ++tried;
    ASSERT_TRUE(engine.adoptGpx(std::move(gpx), path));
    for (int i = 0; i < c.nextPresses; ++i) command(GUI_CMD_BUTTON, ID_NEXT_TRACK);
    ASSERT_NE(engine.currentTrack(), nullptr);
    EXPECT_EQ(engine.currentTrack()->getWayPointCount(), 0) << "the entry reached is empty";
    const GuiObject* canvas = engine.mCanvas;
    click(canvas->x + canvas->w / 3, canvas->y + canvas->h / 3);
    engine.onFrame(window);
  }
  if (tried == 0) GTEST_SKIP() << "no shared test data in " << sharedTestDataDir("gpx");
}
