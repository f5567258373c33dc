// The open dialogs of the main window: opened by the buttons and Ctrl+O,
// their results loaded as track or map, Cancel, and keys that stay in the
// dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "../download/DownloadTestSupport.h"
#include "GuiOpenFileDialog.h"
#include "MainWindowFixture.h"
#include "TrackFileReader.h"

namespace fs = std::filesystem;
using apptest::MainWindowTest;

namespace {

class EngineDialog : public MainWindowTest {
 protected:
  download_test::ScratchDir dir;

  void SetUp() override {
    MainWindowTest::SetUp();
    engine.loadInitialSample();
    fs::copy_file(fs::path(TRELVANO_SOURCE_DIR) / "data/test-map.osm", dir / "hills.osm");
    fs::copy_file(fs::path(TRELVANO_SOURCE_DIR) / "data/test-track.gpx", dir / "hills.gpx");
    fs::copy_file(fs::path(TRELVANO_SOURCE_DIR) / "data/test-track.gpx", dir / "Rundweg über die Höhe.gpx");
  }

  // The dialog window on screen, or null.
  AppWindow* dialogWindow() const {
    for (const auto& [id, app] : engine.windows) {
      if (app != window) return app;
    }
    return nullptr;
  }
  GuiOpenFileDialog* dialog() const {
    AppWindow* app = dialogWindow();
    return app ? dynamic_cast<GuiOpenFileDialog*>(app->main_window) : nullptr;
  }
  // Types a name and presses the dialog's accept button.
  void accept(const std::string& name) {
    GuiOpenFileDialog* open = dialog();
    ASSERT_NE(open, nullptr);
    open->filenameField->setText(name);
    clickIn(open->acceptButton);
  }
  void clickIn(GuiObject* control) {
    AppWindow* app = dialogWindow();
    const int x = control->x + control->w / 2, y = control->y + control->h / 2;
    sendTo(app, guitest::press(app->id, x, y));
    sendTo(app, guitest::release(app->id, x, y));
  }
};

}  // namespace

TEST_F(EngineDialog, OpenMapLoadsTheChosenMap) {
  command(GUI_CMD_BUTTON, ID_OPEN_MAP);
  ASSERT_NE(dialog(), nullptr);
  EXPECT_TRUE(engine.mOpeningMap);
  EXPECT_EQ(engine.modalWindow, dialog());
  EXPECT_EQ(dialogWindow()->title, "Open OSM map");
  EXPECT_EQ(dialog()->filters, (std::vector<std::string>{".osm", ".xml"}));
  accept((dir / "hills.osm").string());
  EXPECT_EQ(dialog(), nullptr) << "the dialog's window is gone";
  EXPECT_EQ(engine.modalWindow, nullptr);
  EXPECT_FALSE(engine.mOpeningMap);
  EXPECT_EQ(engine.mMapPath, (dir / "hills.osm").string());
  EXPECT_EQ(engine.mPath, "sample.gpx") << "the track stays";
}

TEST_F(EngineDialog, OpenGpxLoadsTheChosenTrack) {
  key(SDLK_o, KMOD_LCTRL);
  ASSERT_NE(dialog(), nullptr);
  EXPECT_FALSE(engine.mOpeningMap);
  EXPECT_EQ(dialogWindow()->title, "Open GPX");
  EXPECT_EQ(dialog()->filters, trackFileExtensions()) << "every track format";
  EXPECT_EQ(dialog()->currentDir, fs::current_path().string());
  dialog()->navigateTo(dir.path().string());
  accept("hills.gpx");
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_EQ(engine.mPath, (dir / "hills.gpx").string());
  EXPECT_EQ(engine.mMapPath, (dir / "hills.osm").string()) << "with the map beside it";
}

TEST_F(EngineDialog, NamesWithBlanksAndUmlautsArePickedFromTheList) {
  command(GUI_CMD_BUTTON, ID_OPEN);
  ASSERT_NE(dialog(), nullptr);
  dialog()->navigateTo(dir.path().string());
  // A double click on the row of the file opens it.
  const auto& entries = dialog()->entries;
  const auto found = std::find_if(entries.begin(), entries.end(), [](const auto& entry) {
    return entry.name == "Rundweg über die Höhe.gpx";
  });
  ASSERT_NE(found, entries.end());
  const int row = static_cast<int>(found - entries.begin());
  GuiObject* list = dialog()->findByName("files");
  ASSERT_NE(list, nullptr);
  AppWindow* app = dialogWindow();
  // Rows start at the list's top edge, 20 pixels each at most; find the row
  // by asking the list what is under the pointer.
  int y = -1;
  for (int py = list->y + 1; py < list->y + list->h && y < 0; ++py) {
    sendTo(app, guitest::press(app->id, list->x + 30, py));
    sendTo(app, guitest::release(app->id, list->x + 30, py));
    if (dialog() && dialog()->lastClickIndex == row) y = py;
  }
  ASSERT_GE(y, 0);
  sendTo(app, guitest::button(SDL_MOUSEBUTTONDOWN, app->id, list->x + 30, y, SDL_BUTTON_LEFT, 2));
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_EQ(engine.mPath, (dir / "Rundweg über die Höhe.gpx").string());
}

TEST_F(EngineDialog, CancelLoadsNothing) {
  command(GUI_CMD_BUTTON, ID_OPEN_MAP);
  ASSERT_NE(dialog(), nullptr);
  dialog()->filenameField->setText((dir / "hills.osm").string());
  clickIn(dialog()->cancelButton);
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_FALSE(engine.mOpeningMap);
  EXPECT_TRUE(engine.mMapPath.empty());
  EXPECT_EQ(engine.modalWindow, nullptr);
}

TEST_F(EngineDialog, KeysTypedInTheDialogStayThere) {
  command(GUI_CMD_BUTTON, ID_OPEN);
  AppWindow* app = dialogWindow();
  ASSERT_NE(app, nullptr);
  engine.setCursor(100);
  app->main_window->setFocus(dialog()->filenameField);
  for (SDL_Keycode sym : {SDLK_HOME, SDLK_END, SDLK_a, SDLK_ESCAPE, SDLK_LEFT, SDLK_PLUS}) {
    sendTo(app, guitest::key(app->id, sym));
  }
  EXPECT_EQ(engine.mCursor, 100);
  EXPECT_EQ(engine.mMarkA, -1);
  EXPECT_EQ(engine.mZoom, 1.0);
  EXPECT_EQ(engine.mPanX, 0.0);
  sendTo(app, guitest::text(app->id, "a"));
  EXPECT_EQ(dialog()->getFilenameText(), "a") << "text reaches the dialog's field";
}

// While a dialog is open, the main window only draws: Ctrl+O, the view's
// keys, clicks, the wheel and the controls do nothing there, and the open
// dialog keeps its OK and Cancel.
TEST_F(EngineDialog, TheMainWindowIsStillWhileADialogIsOpen) {
  key(SDLK_o, KMOD_LCTRL);
  GuiOpenFileDialog* first = dialog();
  ASSERT_NE(first, nullptr);
  engine.setCursor(5);
  key(SDLK_o, KMOD_LCTRL);
  command(GUI_CMD_BUTTON, ID_OPEN_MAP);
  EXPECT_EQ(engine.windows.size(), 2u) << "no second dialog";
  EXPECT_EQ(engine.modalWindow, first);
  EXPECT_FALSE(engine.mOpeningMap);

  key(SDLK_a);
  key(SDLK_END);
  key(SDLK_ESCAPE);
  const GuiObject* canvas = engine.mCanvas;
  engine.mZoom = 2.0;
  click(canvas->x + 40, canvas->y + 40);
  send(guitest::wheel(window->id, canvas->x + 40, canvas->y + 40, 1));
  click(engine.mTrackChoice->x + 10, engine.mTrackChoice->y + 5);
  EXPECT_EQ(engine.mMarkA, -1);
  EXPECT_EQ(engine.mCursor, 5);
  EXPECT_EQ(engine.mZoom, 2.0);
  EXPECT_FALSE(engine.mTrackChoice->dropDownOpen);

  accept((dir / "hills.gpx").string());
  EXPECT_EQ(dialog(), nullptr) << "the first dialog's OK still counts";
  EXPECT_EQ(engine.modalWindow, nullptr);
  EXPECT_EQ(engine.mPath, (dir / "hills.gpx").string());
}
