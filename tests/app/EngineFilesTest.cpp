// Files in and out of the main window: tracks of every format and maps
// dropped on it (synthetic SDL drop events through the engine's own event
// hook), the A-B section saved as GPX and the view as PNG through the save
// dialog, Ctrl+S, Ctrl+E and the canvas's context menu.
#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../download/DownloadTestSupport.h"
#include "CairoPixels.h"
#include "FitFileBuilder.h"
#include "GuiMenu.h"
#include "GuiSaveFileDialog.h"
#include "MainWindowFixture.h"
#include "TrackFileReader.h"

namespace fs = std::filesystem;
using apptest::MainWindowTest;

namespace {

// The ride's timestamps count up from here one second per point, so point i carries kStart + i;
// the saved section's times are compared point by point against the shown track's.
constexpr long kStart = 1714521600;  // 2024-05-01T00:00:00Z

// A ride across the test map, as a FIT file.
std::vector<uint8_t> rideFit(int points) {
  // Point i lies a little further north-east than point i - 1, so the ride is a straight line and
  // no two points share a position.
  FitFileBuilder fit;
  // Defines local message type 0 with the record fields; each data message below refers to that
  // same local number, so the two must match.
  fit.define(0, 20, FitFileBuilder::recordFields());
  for (int i = 0; i < points; ++i) {
    // The last field grows from 120 by one per point and is read back as heart rate: point 3 gives
    // 123 in the drop test, point 10 gives 130 in the saved GPX.
    fit.data(0, fit.record(kStart + i, 47.609 + i * 0.0002, 9.865 + i * 0.0005, 350 + i, 120 + i));
  }
  return fit.bytes();
}

// Binary mode keeps the FIT bytes as they are; the stream truncates an existing file, which the
// cut-off test relies on when it writes a shorter ride.fit over the fixture's one.
void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Builds the event the engine's hook receives for a drop on the window; the type defaults to a
// file drop, and SDL_DROPTEXT is passed to check that text holding a path is not loaded.
SDL_Event dropEvent(Uint32 window, const std::string& path, Uint32 type = SDL_DROPFILE) {
  // Zero-initialised, so every field not set below is zero.
  SDL_Event event{};
  event.type = type;
  event.drop.windowID = window;
  event.drop.file = SDL_strdup(path.c_str());  // the handler frees it, as SDL asks
  return event;
}

class EngineFiles : public MainWindowTest {
 protected:
  download_test::ScratchDir dir;

  void SetUp() override {
    MainWindowTest::SetUp();
    // Afterwards mPath is "sample.gpx"; the tests compare against that value to see that a refused
    // drop left the shown track in place.
    engine.loadInitialSample();
    writeBytes(dir / "ride.fit", rideFit(40));
    // The map beside the ride: nothing is downloaded.
    fs::copy_file(fs::path(TRELVANO_SOURCE_DIR) / "data/test-map.osm", dir / "ride.osm");
  }

  // Returns the first window other than the main one, so at most one dialog is expected open;
  // nullptr means every dialog has closed, which is how the tests see that a save finished.
  AppWindow* dialogWindow() const {
    for (const auto& [id, app] : engine.windows) {
      if (app != window) return app;
    }
    return nullptr;
  }
  // Null both when no dialog is open and when the open dialog is not a save dialog.
  GuiSaveFileDialog* saveDialog() const {
    AppWindow* app = dialogWindow();
    return app ? dynamic_cast<GuiSaveFileDialog*>(app->main_window) : nullptr;
  }
  // Types the name into the dialog and clicks its accept button; the ASSERT only leaves this
  // helper, so callers check the dialog's state themselves afterwards.
  void acceptSave(const std::string& name) {
    GuiSaveFileDialog* save = saveDialog();
    ASSERT_NE(save, nullptr);
    save->filenameField->setText(name);
    AppWindow* app = dialogWindow();
    GuiObject* ok = save->acceptButton;
    // The press and the release go to the dialog's own window, at the centre of the button in that
    // window's coordinates.
    const int x = ok->x + ok->w / 2, y = ok->y + ok->h / 2;
    sendTo(app, guitest::press(app->id, x, y));
    sendTo(app, guitest::release(app->id, x, y));
  }
  // The first menu among the main window's popups, or nullptr when no menu is open.
  GuiMenu* openMenu() const {
    for (GuiObject* popup : window->main_window->popups) {
      if (auto* menu = dynamic_cast<GuiMenu*>(popup)) return menu;
    }
    return nullptr;
  }
  // Centre of the canvas in window coordinates, where the right presses and clicks on the canvas
  // are sent.
  int canvasX() const { return engine.mCanvas->x + engine.mCanvas->w / 2; }
  int canvasY() const { return engine.mCanvas->y + engine.mCanvas->h / 2; }
};

TEST_F(EngineFiles, ADroppedTrackOpensWithTheMapBesideIt) {
  // Goes through the engine's event hook, as a real drop from the desktop would.
  send(dropEvent(window->id, (dir / "ride.fit").string()));
  EXPECT_EQ(engine.mPath, (dir / "ride.fit").string()) << engine.statusText();
  // The map is found by the ride's name with the .osm extension, in the same folder.
  EXPECT_EQ(engine.mMapPath, (dir / "ride.osm").string()) << "the map beside ride.fit is ride.osm";
  ASSERT_NE(engine.currentTrack(), nullptr);
  EXPECT_EQ(engine.currentTrack()->getWayPointCount(), 40);
  // rideFit gives point i the value 120 + i, so point 3 has 123.
  EXPECT_EQ(engine.currentTrack()->getWayPoint(3)->getHeartRate(), 123);
  // What the window shows now: the ride over its map (kept in the test
  // folder for a look).
  const std::string picture = ::testing::TempDir() + "trelvano-after-drop.png";
  // saveView writes what the canvas shows; the status text is printed if it fails.
  ASSERT_TRUE(engine.saveView(picture)) << engine.statusText();
  cairo_surface_t* shown = cairo_image_surface_create_from_png(picture.c_str());
  ASSERT_EQ(cairo_surface_status(shown), CAIRO_STATUS_SUCCESS);
  // Every second pixel in each direction is sampled: a pixel within 30 of the track colour counts
  // as track, and any pixel farther than 6 from the plain colour counts as map.
  int trackBlue = 0, mapPixels = 0;
  for (int y = 0; y < cairo_image_surface_get_height(shown); y += 2) {
    for (int x = 0; x < cairo_image_surface_get_width(shown); x += 2) {
      const auto c = testing_cairo::pixel(shown, x, y);
      if (testing_cairo::near(c, 20, 97, 179, 30)) ++trackBlue;
      if (!testing_cairo::near(c, 245, 247, 250, 6)) ++mapPixels;
    }
  }
  cairo_surface_destroy(shown);
  EXPECT_GT(trackBlue, 20) << "the dropped ride is drawn";
  // Track pixels also differ from the plain colour, so they are counted in mapPixels too: with 50
  // track pixels, more than 100 non-plain pixels are needed, at least 51 of them from the map.
  EXPECT_GT(mapPixels, trackBlue * 2) << "over its map";
}

// The content, not the extension, makes the file a map: an .xml name is taken as the map and the
// track stays.
TEST_F(EngineFiles, ADroppedMapBecomesTheMapWhateverItsName) {
  fs::copy_file(fs::path(TRELVANO_SOURCE_DIR) / "data/test-map.osm", dir / "hills-export.xml");
  send(dropEvent(window->id, (dir / "hills-export.xml").string()));
  EXPECT_EQ(engine.mMapPath, (dir / "hills-export.xml").string()) << engine.statusText();
  EXPECT_FALSE(engine.mMapWays.empty());
  EXPECT_EQ(engine.mPath, "sample.gpx") << "the track stays";
}

TEST_F(EngineFiles, ADamagedDropKeepsWhatIsShownAndSaysWhy) {
  std::vector<uint8_t> broken = rideFit(10);
  // Flipping bits of byte 60 spoils the file; the reader is expected to notice through the
  // checksum and name both the file and the format.
  broken[60] ^= 0x55;
  writeBytes(dir / "broken.fit", broken);
  send(dropEvent(window->id, (dir / "broken.fit").string()));
  // The track shown before the drop is still the current one.
  EXPECT_EQ(engine.mPath, "sample.gpx");
  EXPECT_NE(engine.statusText().find("broken.fit"), std::string::npos) << engine.statusText();
  EXPECT_NE(engine.statusText().find("FIT"), std::string::npos) << engine.statusText();
  EXPECT_NE(engine.statusText().find("checksum"), std::string::npos) << engine.statusText();

  // A file of no supported format gives a message about the supported formats rather than a parse
  // error.
  std::ofstream(dir / "notes.txt") << "shopping list\n";
  send(dropEvent(window->id, (dir / "notes.txt").string()));
  EXPECT_EQ(engine.mPath, "sample.gpx");
  EXPECT_NE(engine.statusText().find("supported formats"), std::string::npos) << engine.statusText();
}

TEST_F(EngineFiles, ACutOffFileShowsItsCompletePointsAndSaysItIsCutOff) {
  const std::vector<uint8_t> whole = rideFit(30);
  // Cutting 30 bytes off the end loses the last records; only the 28 points still whole are
  // expected, and the file opens anyway with a note in the status.
  writeBytes(dir / "ride.fit", std::vector<uint8_t>(whole.begin(), whole.end() - 30));
  send(dropEvent(window->id, (dir / "ride.fit").string()));
  EXPECT_EQ(engine.mPath, (dir / "ride.fit").string());
  ASSERT_NE(engine.currentTrack(), nullptr);
  EXPECT_EQ(engine.currentTrack()->getWayPointCount(), 28);
  EXPECT_NE(engine.statusText().find("cut off"), std::string::npos) << engine.statusText();
}

TEST_F(EngineFiles, DroppedTextAndDropsWhileADialogIsOpenLoadNothing) {
  // A text drop carries the same path but is ignored.
  send(dropEvent(window->id, (dir / "ride.fit").string(), SDL_DROPTEXT));
  EXPECT_EQ(engine.mPath, "sample.gpx");
  // Ctrl+O opens the open dialog as the modal window; a file dropped meanwhile is refused with a
  // status message mentioning the dialog.
  key(SDLK_o, KMOD_LCTRL);
  ASSERT_NE(engine.modalWindow, nullptr);
  send(dropEvent(window->id, (dir / "ride.fit").string()));
  EXPECT_EQ(engine.mPath, "sample.gpx");
  EXPECT_NE(engine.statusText().find("dialog"), std::string::npos) << engine.statusText();
}

TEST_F(EngineFiles, CtrlSSavesTheABSectionThatReadsBackToTheSamePoints) {
  engine.loadFile((dir / "ride.fit").string());
  // A is set at 25 and B at 10, so the section runs from 10 to 25 whatever order the markers are
  // in.
  engine.setCursor(25);
  engine.setMark(true);
  engine.setCursor(10);
  engine.setMark(false);  // B before A: the section is still 10..25
  key(SDLK_s, KMOD_LCTRL);
  ASSERT_NE(saveDialog(), nullptr);
  EXPECT_EQ(dialogWindow()->title, "Save A-B section as GPX");
  // The suggested name is the loaded file's stem with "-section.gpx".
  EXPECT_EQ(saveDialog()->getFilenameText(), "ride-section.gpx");
  // The dialog opens in the folder of the loaded file; the scratch path is made canonical first,
  // so the two agree even when that path contains links.
  EXPECT_EQ(saveDialog()->currentDir, fs::canonical(dir.path()).string());
  acceptSave("part");  // the extension is added
  // A save with no name clash closes the dialog.
  EXPECT_EQ(saveDialog(), nullptr);
  const TrackReadResult back = loadTrackFile((dir / "part.gpx").string());
  ASSERT_TRUE(back.ok()) << back.message << " / " << engine.statusText();
  const Track* saved = back.gpx->getTrack(0);
  const Track* shown = engine.currentTrack();
  // 25 - 10 + 1 = 16 points, both markers included.
  ASSERT_EQ(saved->getWayPointCount(), 16);
  // Point i of the file is point 10 + i of the shown track: positions to 1e-9 degrees, elevation
  // to 1e-3 and time to the second.
  for (long i = 0; i < 16; ++i) {
    const WayPoint* want = shown->getWayPoint(10 + i);
    const WayPoint* have = saved->getWayPoint(i);
    EXPECT_NEAR(have->getLatitude(), want->getLatitude(), 1e-9) << i;
    EXPECT_NEAR(have->getLongitude(), want->getLongitude(), 1e-9) << i;
    EXPECT_NEAR(have->getElevation(), want->getElevation(), 1e-3) << i;
    EXPECT_EQ(have->getSecond(), want->getSecond()) << i;
  }
  std::ifstream in(dir / "part.gpx");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Heart rate is not among the read-back checks above, so the GPX text is searched for it: point
  // 10 has 120 + 10 = 130.
  EXPECT_NE(text.find("<gpxtpx:hr>130</gpxtpx:hr>"), std::string::npos) << "heart rate of point 10";
  // The status reports the 16 points written.
  EXPECT_NE(engine.statusText().find("16"), std::string::npos) << engine.statusText();
}

TEST_F(EngineFiles, WithoutBothMarkersTheWholeTrackIsSavedAndExistingFilesNeedASecondClick) {
  engine.loadFile((dir / "ride.fit").string());
  // An existing file with known content, to see that the first accept does not overwrite it.
  std::ofstream(dir / "old.gpx") << "keep me";
  key(SDLK_s, KMOD_LCTRL);
  ASSERT_NE(saveDialog(), nullptr);
  // Without both markers the title names the whole track instead of the A-B section.
  EXPECT_EQ(dialogWindow()->title, "Save track as GPX");
  acceptSave("old.gpx");
  ASSERT_NE(saveDialog(), nullptr) << "an existing file is not replaced at the first click";
  EXPECT_NE(saveDialog()->getWarningText().find("already exists"), std::string::npos);
  {
    // The file still holds its first line after the first click.
    std::ifstream in(dir / "old.gpx");
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "keep me");
  }
  // The second accept on the same name replaces the file.
  acceptSave("old.gpx");
  EXPECT_EQ(saveDialog(), nullptr);
  const TrackReadResult back = loadTrackFile((dir / "old.gpx").string());
  ASSERT_TRUE(back.ok()) << back.message;
  // The whole track: all 40 points of ride.fit.
  EXPECT_EQ(back.gpx->getTrack(0)->getWayPointCount(), 40);
}

TEST_F(EngineFiles, CtrlESavesThePictureTheCanvasShows) {
  engine.loadFile((dir / "ride.fit").string());
  key(SDLK_e, KMOD_LCTRL);
  ASSERT_NE(saveDialog(), nullptr);
  EXPECT_EQ(dialogWindow()->title, "Save view as PNG");
  // The suggested name is the file's stem with "-view.png".
  EXPECT_EQ(saveDialog()->getFilenameText(), "ride-view.png");
  acceptSave("ride-view.png");
  ASSERT_TRUE(fs::exists(dir / "ride-view.png")) << engine.statusText();
  cairo_surface_t* saved = cairo_image_surface_create_from_png((dir / "ride-view.png").c_str());
  ASSERT_EQ(cairo_surface_status(saved), CAIRO_STATUS_SUCCESS);
  const int width = cairo_image_surface_get_width(saved);
  const int height = cairo_image_surface_get_height(saved);
  // The picture has the canvas's size in pixels.
  EXPECT_EQ(width, static_cast<int>(engine.canvasWidth()));
  EXPECT_EQ(height, static_cast<int>(engine.canvasHeight()));
  // The same drawing made directly, the map complete.
  testing_cairo::Canvas direct(width, height);
  // The first drawing starts loading the map; completeMapCache is called until it returns false,
  // so the second drawing has the map complete.
  engine.drawTrackCanvas(direct.cr, width, height);
  while (engine.completeMapCache()) {
  }
  // The surface is cleared to transparent so nothing of the first pass remains; save and restore
  // keep the CLEAR operator from applying to the second drawing.
  cairo_save(direct.cr);
  cairo_set_operator(direct.cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(direct.cr);
  cairo_restore(direct.cr);
  engine.drawTrackCanvas(direct.cr, width, height);
  // On every second pixel in each direction the saved picture must match the direct drawing within
  // 8 per channel, so the PNG has to hold the complete map as well.
  int differing = 0, trackBlue = 0;
  for (int y = 0; y < height; y += 2) {
    for (int x = 0; x < width; x += 2) {
      const auto a = testing_cairo::pixel(saved, x, y);
      const auto b = testing_cairo::pixel(direct.surface, x, y);
      if (!testing_cairo::near(a, b.r, b.g, b.b, 8)) ++differing;
      if (testing_cairo::near(a, 20, 97, 179, 30)) ++trackBlue;
    }
  }
  EXPECT_EQ(differing, 0) << "the saved picture differs from the canvas";
  EXPECT_GT(trackBlue, 20) << "the track is in the picture";
  cairo_surface_destroy(saved);
}

TEST_F(EngineFiles, ARightClickOnTheCanvasOffersSavingAndARightDragDoesNot) {
  engine.loadFile((dir / "ride.fit").string());
  // A drag moves the view and opens nothing.
  send(guitest::press(window->id, canvasX(), canvasY(), SDL_BUTTON_RIGHT));
  // The right button moves 30 pixels right and 5 down while held.
  send(guitest::drag(window->id, canvasX() + 30, canvasY() + 5, SDL_BUTTON_RMASK));
  send(guitest::release(window->id, canvasX() + 30, canvasY() + 5, SDL_BUTTON_RIGHT));
  // A press that became a drag opens no menu on release.
  EXPECT_EQ(openMenu(), nullptr);
  EXPECT_NE(engine.mPanX, 0.0);

  // A right click without movement opens the context menu.
  click(canvasX(), canvasY(), SDL_BUTTON_RIGHT);
  GuiMenu* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  std::vector<int> ids;
  for (const GuiMenuItem* item : menu->items) ids.push_back(item->id);
  // The two save entries come first, the two open entries after, in this order.
  EXPECT_EQ(ids, (std::vector<int>{ID_MENU_SAVE_SECTION, ID_MENU_SAVE_VIEW, ID_MENU_OPEN_TRACK,
                                   ID_MENU_OPEN_MAP}));
  // Without both markers the first entry names the whole track, as the dialog title does.
  EXPECT_EQ(menu->items[0]->label, "&Save track as GPX...");
  // Choosing an item with the pointer opens its dialog.
  const int row = 1;
  // 20 pixels in from the menu's left edge, halfway down the row, measured with the menu's line
  // height.
  const int itemX = menu->x + 20, itemY = menu->y + row * menu->lineHeight() + menu->lineHeight() / 2;
  // The pointer moves onto the row before the press, as it would with a mouse.
  send(guitest::motion(window->id, itemX, itemY));
  send(guitest::press(window->id, itemX, itemY));
  send(guitest::release(window->id, itemX, itemY));
  ASSERT_NE(saveDialog(), nullptr);
  EXPECT_EQ(dialogWindow()->title, "Save view as PNG");
  // Choosing an item closes the menu.
  EXPECT_EQ(openMenu(), nullptr);
}

TEST_F(EngineFiles, TheOpenDialogOffersEveryTrackFormat) {
  key(SDLK_o, KMOD_LCTRL);
  AppWindow* app = dialogWindow();
  ASSERT_NE(app, nullptr);
  // Cast to the file dialog type to read its filter list.
  auto* open = dynamic_cast<GuiFileDialog*>(app->main_window);
  ASSERT_NE(open, nullptr);
  // Each extension must appear exactly as written in the dialog's filters.
  for (const char* extension : {".gpx", ".tcx", ".fit", ".kml", ".igc", ".geojson", ".nmea"}) {
    EXPECT_NE(std::find(open->filters.begin(), open->filters.end(), extension), open->filters.end())
        << extension;
  }
}

}  // namespace
