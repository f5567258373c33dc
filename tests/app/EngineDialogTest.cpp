// The open dialogs of the main window: opened by the buttons and Ctrl+O,
// their results loaded as track or map, Cancel, and keys that stay in the
// dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../download/DownloadTestSupport.h"
#include "GuiComboBox.h"
#include "GuiOpenFileDialog.h"
#include "MainWindowFixture.h"
#include "TrackFileReader.h"

namespace fs = std::filesystem;
using apptest::MainWindowTest;

namespace {

// Main window with the sample track loaded and a scratch directory holding a map, a track with the
// map's stem, and a track whose name has blanks and umlauts.
class EngineDialog : public MainWindowTest {
 protected:
  download_test::ScratchDir dir;

  void SetUp() override {
    MainWindowTest::SetUp();
    // The sample track lets the tests check that loading a map leaves mPath at "sample.gpx".
    engine.loadInitialSample();
    fs::copy_file(fs::path(TRELVANO_SOURCE_DIR) / "data/test-map.osm", dir / "hills.osm");
    // hills.gpx beside hills.osm lets the track test check that the map of the same stem is loaded
    // with it.
    fs::copy_file(fs::path(TRELVANO_SOURCE_DIR) / "data/test-track.gpx", dir / "hills.gpx");
    fs::copy_file(fs::path(TRELVANO_SOURCE_DIR) / "data/test-track.gpx", dir / "Rundweg über die Höhe.gpx");
  }

  // The dialog window on screen, or null.
  AppWindow* dialogWindow() const {
    // Any window other than the main one is taken as the dialog; with at most one dialog open this
    // is it.
    for (const auto& [id, app] : engine.windows) {
      if (app != window) return app;
    }
    return nullptr;
  }
  GuiOpenFileDialog* dialog() const {
    AppWindow* app = dialogWindow();
    // Yields null as well when the other window's main_window is not an open-file dialog.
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
    // Press and release at the control's centre make one full click.
    const int x = control->x + control->w / 2, y = control->y + control->h / 2;
    sendTo(app, guitest::press(app->id, x, y));
    sendTo(app, guitest::release(app->id, x, y));
  }
};

}  // namespace

TEST_F(EngineDialog, OpenMapLoadsTheChosenMap) {
  // The map button opens the dialog, sets mOpeningMap so its result is loaded as a map, and makes
  // the dialog the modal window.
  command(GUI_CMD_BUTTON, ID_OPEN_MAP);
  ASSERT_NE(dialog(), nullptr);
  EXPECT_TRUE(engine.mOpeningMap);
  EXPECT_EQ(engine.modalWindow, dialog());
  EXPECT_EQ(dialogWindow()->title, "Open OSM map");
  EXPECT_EQ(dialog()->filters, (std::vector<std::string>{".osm", ".xml"}));
  // Accepting closes the dialog, clears the modal window and the flag, and loads only the map.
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
  // The dialog starts in the working directory; after moving to the scratch directory a bare name
  // resolves against it, giving dir/hills.gpx.
  dialog()->navigateTo(dir.path().string());
  accept("hills.gpx");
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_EQ(engine.mPath, (dir / "hills.gpx").string());
  EXPECT_EQ(engine.mMapPath, (dir / "hills.osm").string()) << "with the map beside it";
}

// The track dialog offers every track file first, then each format alone,
// then all files; picking a format lists only its files.
TEST_F(EngineDialog, OpenGpxOffersAllTrackFilesThenOneFilterPerFormat) {
  // The TCX file must show under the track filters, the text file only under "All files".
  std::ofstream(dir / "ride.tcx") << "<TrainingCenterDatabase/>\n";
  std::ofstream(dir / "notes.txt") << "text\n";
  key(SDLK_o, KMOD_LCTRL);
  ASSERT_NE(dialog(), nullptr);
  const std::vector<GuiFileDialog::Filter>& choices = dialog()->filterChoices;
  ASSERT_NE(dialog()->filterCombo, nullptr);
  ASSERT_EQ(dialog()->filterCombo->count(), int(choices.size()));
  const std::vector<TrackFileFormat> formats = {TrackFileFormat::Gpx,     TrackFileFormat::Tcx,
                                                TrackFileFormat::Fit,     TrackFileFormat::Kml,
                                                TrackFileFormat::Igc,     TrackFileFormat::GeoJson,
                                                TrackFileFormat::Nmea};
  // Two more than the formats: "All track files" first and "All files" last.
  ASSERT_EQ(choices.size(), formats.size() + 2);
  EXPECT_EQ(choices.front().label, "All track files") << "too long with its patterns for the box";
  EXPECT_EQ(choices.front().extensions, trackFileExtensions());
  std::vector<std::string> perFormat;
  // Per-format choices follow at indices 1 onward in the order of formats, and the combo box's
  // item labels match them.
  for (size_t i = 0; i < formats.size(); ++i) {
    const GuiFileDialog::Filter& choice = choices[i + 1];
    EXPECT_EQ(choice.extensions, trackFileExtensions(formats[i])) << choice.label;
    EXPECT_EQ(choice.label, GuiFileDialog::filterLabel(TrackFileFormatName(formats[i]), choice.extensions));
    EXPECT_EQ(dialog()->filterCombo->items[i + 1].label, choice.label);
    perFormat.insert(perFormat.end(), choice.extensions.begin(), choice.extensions.end());
  }
  EXPECT_EQ(choices[2].label, "TCX (*.tcx)");
  // Joining the per-format extensions gives the full list in the same order, so each extension
  // belongs to exactly one format.
  EXPECT_EQ(perFormat, trackFileExtensions()) << "every extension belongs to one format";
  EXPECT_EQ(choices.back().label, "All files");
  EXPECT_TRUE(choices.back().extensions.empty());

  auto files = [&] {
    std::vector<std::string> out;
    for (const GuiFileDialog::DirEntry& entry : dialog()->entries) {
      if (!entry.isDirectory) out.push_back(entry.name);
    }
    return out;
  };
  dialog()->navigateTo(dir.path().string());
  // Under the default filter hills.osm and notes.txt are left out.
  EXPECT_EQ(files(), (std::vector<std::string>{"Rundweg \xC3\xBC" "ber die H\xC3\xB6he.gpx", "hills.gpx",
                                               "ride.tcx"}));
  // Index 2 is TCX because index 0 is all track files and 1 is GPX.
  dialog()->filterCombo->setSelectedIndex(2, true);  // TCX, as a pick announces it
  EXPECT_EQ(files(), std::vector<std::string>{"ride.tcx"});
  // The last choice has no extensions, so every file is listed, the map and the text file
  // included.
  dialog()->filterCombo->setSelectedIndex(int(choices.size()) - 1, true);
  EXPECT_EQ(files(), (std::vector<std::string>{"Rundweg \xC3\xBC" "ber die H\xC3\xB6he.gpx", "hills.gpx",
                                               "hills.osm", "notes.txt", "ride.tcx"}));
  accept("ride.tcx");
  EXPECT_EQ(dialog(), nullptr);
}

TEST_F(EngineDialog, OpenMapOffersOsmMapsAndAllFiles) {
  command(GUI_CMD_BUTTON, ID_OPEN_MAP);
  ASSERT_NE(dialog(), nullptr);
  ASSERT_NE(dialog()->filterCombo, nullptr);
  std::vector<std::string> labels;
  for (const GuiComboBox::Item& item : dialog()->filterCombo->items) labels.push_back(item.label);
  // The map dialog offers one OSM filter and "All files", with the OSM filter preselected.
  EXPECT_EQ(labels, (std::vector<std::string>{"OSM maps (*.osm, *.xml)", "All files"}));
  EXPECT_EQ(dialog()->filterCombo->getSelectedIndex(), 0);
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
  // The file's index in entries is its row in the list.
  const int row = static_cast<int>(found - entries.begin());
  GuiObject* list = dialog()->findByName("files");
  ASSERT_NE(list, nullptr);
  AppWindow* app = dialogWindow();
  // Rows start at the list's top edge, 20 pixels each at most; find the row
  // by asking the list what is under the pointer.
  int y = -1;
  // Each pixel line is clicked once from the list's top until lastClickIndex reports the wanted
  // row; a single click only selects, so the dialog stays open while probing.
  for (int py = list->y + 1; py < list->y + list->h && y < 0; ++py) {
    sendTo(app, guitest::press(app->id, list->x + 30, py));
    sendTo(app, guitest::release(app->id, list->x + 30, py));
    if (dialog() && dialog()->lastClickIndex == row) y = py;
  }
  ASSERT_GE(y, 0);
  // A button event with a click count of 2 is the double click that opens the file and closes the
  // dialog.
  sendTo(app, guitest::button(SDL_MOUSEBUTTONDOWN, app->id, list->x + 30, y, SDL_BUTTON_LEFT, 2));
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_EQ(engine.mPath, (dir / "Rundweg über die Höhe.gpx").string());
}

TEST_F(EngineDialog, CancelLoadsNothing) {
  command(GUI_CMD_BUTTON, ID_OPEN_MAP);
  ASSERT_NE(dialog(), nullptr);
  // A name is typed first so that Cancel is shown to discard it: no map path is set.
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
  // Cursor, mark A, zoom and pan are checked after the keys to show that none of them reached the
  // main window.
  engine.setCursor(100);
  app->main_window->setFocus(dialog()->filenameField);
  for (SDL_Keycode sym : {SDLK_HOME, SDLK_END, SDLK_a, SDLK_ESCAPE, SDLK_LEFT, SDLK_PLUS}) {
    sendTo(app, guitest::key(app->id, sym));
  }
  EXPECT_EQ(engine.mCursor, 100);
  EXPECT_EQ(engine.mMarkA, -1);
  EXPECT_EQ(engine.mZoom, 1.0);
  EXPECT_EQ(engine.mPanX, 0.0);
  // Text input goes to the focused filename field.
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
  // The second Ctrl+O and the map button are ignored: two windows remain, the first dialog stays
  // modal, and mOpeningMap stays false.
  key(SDLK_o, KMOD_LCTRL);
  command(GUI_CMD_BUTTON, ID_OPEN_MAP);
  EXPECT_EQ(engine.windows.size(), 2u) << "no second dialog";
  EXPECT_EQ(engine.modalWindow, first);
  EXPECT_FALSE(engine.mOpeningMap);

  key(SDLK_a);
  key(SDLK_END);
  key(SDLK_ESCAPE);
  const GuiObject* canvas = engine.mCanvas;
  // Zoom is set to 2.0 directly so that a change by the wheel would show.
  engine.mZoom = 2.0;
  click(canvas->x + 40, canvas->y + 40);
  send(guitest::wheel(window->id, canvas->x + 40, canvas->y + 40, 1));
  // A click on the track choice would otherwise open its drop-down.
  click(engine.mTrackChoice->x + 10, engine.mTrackChoice->y + 5);
  EXPECT_EQ(engine.mMarkA, -1);
  EXPECT_EQ(engine.mCursor, 5);
  EXPECT_EQ(engine.mZoom, 2.0);
  EXPECT_FALSE(engine.mTrackChoice->dropDownOpen);

  // After all the ignored input, the first dialog's OK still loads the track and clears the modal
  // window.
  accept((dir / "hills.gpx").string());
  EXPECT_EQ(dialog(), nullptr) << "the first dialog's OK still counts";
  EXPECT_EQ(engine.modalWindow, nullptr);
  EXPECT_EQ(engine.mPath, (dir / "hills.gpx").string());
}
