// Saving what the user sees: the A-B section (or the whole track) as a GPX
// file and the track view as a PNG picture, through the save dialog, the
// keys Ctrl+S and Ctrl+E and the canvas's context menu.
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "AppLocale.h"
#include "GpxWriter.h"
#include "GuiCairoPanel.h"
#include "GuiMenu.h"
#include "GuiSaveFileDialog.h"
#include "GuiWindow.h"
#include "Track.h"
#include "TrelvanoEngine.h"

namespace fs = std::filesystem;

namespace {

// These are the save dialog's and the context menu's sizes in pixels. The menu's height comes from
// its items.
constexpr int kDialogWidth = 560;
constexpr int kDialogHeight = 460;
constexpr int kMenuWidth = 260;
// The map image is completed a tile at a time; a saved view waits for all.
constexpr int kMaxMapTiles = 256;

// The folder of the loaded file, or the working folder for the sample.
std::string saveFolder(const std::string& trackPath) {
  // A bare file name such as "ride.gpx" has an empty parent path, which is not a directory, so the
  // working folder is used instead. If even that fails, the result is ".".
  std::error_code error;
  const fs::path folder = fs::path(trackPath).parent_path();
  if (!trackPath.empty() && fs::is_directory(folder, error)) return folder.string();
  const fs::path current = fs::current_path(error);
  return error ? std::string(".") : current.string();
}

std::string fileStem(const std::string& trackPath) {
  // "ride.gpx" gives "ride". An empty path (no file loaded) gives "track".
  const std::string stem = fs::path(trackPath).stem().string();
  return stem.empty() ? std::string("track") : stem;
}

}  // namespace

// Writes inclusive point indices and returns false, leaving them untouched, when there is no track
// or it has no points. Both marks are needed for a section; otherwise the whole track is used. The
// marks are put in order and clamped. For example, with A = 120, B = 40 and 100 points, the range
// is 40..99.
bool TrelvanoEngine::sectionRange(long& first, long& last) const {
  Track* track = currentTrack();
  if (!track || track->getWayPointCount() == 0) return false;
  const long count = track->getWayPointCount();
  if (mMarkA >= 0 && mMarkB >= 0) {
    first = std::clamp<long>(std::min(mMarkA, mMarkB), 0, count - 1);
    last = std::clamp<long>(std::max(mMarkA, mMarkB), 0, count - 1);
  } else {
    first = 0;
    last = count - 1;
  }
  return true;
}

void TrelvanoEngine::openSaveDialog(const char* title, const std::vector<std::string>& filters,
                                    const std::string& suggestedName) {
  if (modalWindow) return;  // one dialog at a time
  // The title goes through _() here, so callers pass untranslated text.
  AppWindow* dialog = createAppDialogAs<GuiSaveFileDialog>(
      this, _(title), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDialogWidth, kDialogHeight,
      saveFolder(mPath), filters, suggestedName);
  if (dialog) openModal(dialog->main_window);
}

void TrelvanoEngine::openSaveSectionDialog() {
  long first = 0, last = 0;
  if (!sectionRange(first, last)) {
    setStatus(_("There is no track to save"));
    return;
  }
  // handleSaveDialogClosed reads mSaving to tell which save the chosen path is for.
  mSaving = SaveKind::Section;
  // This uses the same test as sectionRange, so the title and the suggested name, such as
  // "ride-section.gpx", match what will be written.
  const bool section = mMarkA >= 0 && mMarkB >= 0;
  openSaveDialog(section ? "Save A-B section as GPX" : "Save track as GPX", {".gpx"},
                 fileStem(mPath) + (section ? "-section.gpx" : "-track.gpx"));
}

void TrelvanoEngine::openSaveViewDialog() {
  mSaving = SaveKind::View;
  openSaveDialog("Save view as PNG", {".png"}, fileStem(mPath) + "-view.png");
}

void TrelvanoEngine::handleSaveDialogClosed(const std::string& path) {
  // The kind is cleared before saving, so a later dialog closing cannot repeat this save.
  const SaveKind kind = mSaving;
  mSaving = SaveKind::None;
  if (kind == SaveKind::Section) {
    saveSection(path);
  } else if (kind == SaveKind::View) {
    saveView(path);
  }
}

bool TrelvanoEngine::saveSection(const std::string& path) {
  long first = 0, last = 0;
  if (!sectionRange(first, last)) {
    setStatus(_("There is no track to save"));
    return false;
  }
  std::string error;
  if (!WriteGpxFile(path, *currentTrack(), first, last, error)) {
    setStatus(std::string(_("Could not save ")) + path + ": " + error);
    return false;
  }
  // The count is inclusive: the range 40..99 reports 60 points.
  setStatus(std::to_string(last - first + 1) + " " + _("points saved to ") + path);
  return true;
}

bool TrelvanoEngine::saveView(const std::string& path) {
  const int width = std::max(1, static_cast<int>(canvasWidth()));
  const int height = std::max(1, static_cast<int>(canvasHeight()));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    setStatus(std::string(_("Could not save ")) + path + ": " + _("out of memory"));
    return false;
  }
  cairo_t* cr = cairo_create(surface);
  // The first drawing lays out the map image; it is finished before the
  // picture is taken, so the file shows the whole map in view.
  drawTrackCanvas(cr, width, height);
  // The loop completes at most kMaxMapTiles tiles and stops as soon as completeMapCache reports
  // nothing more to draw.
  for (int tile = 0; tile < kMaxMapTiles && completeMapCache(); ++tile) {
  }
  cairo_save(cr);
  // Clearing to transparent keeps the second drawing from being painted over the first.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_restore(cr);
  drawTrackCanvas(cr, width, height);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  // Writing to a ".part" file and renaming it means a failed write never leaves a partial picture
  // under the chosen name. The temporary file is removed on any failure.
  const std::string temporary = path + ".part";
  const cairo_status_t status = cairo_surface_write_to_png(surface, temporary.c_str());
  cairo_surface_destroy(surface);
  std::error_code error;
  if (status == CAIRO_STATUS_SUCCESS) fs::rename(temporary, path, error);
  if (status != CAIRO_STATUS_SUCCESS || error) {
    fs::remove(temporary, error);
    setStatus(std::string(_("Could not save ")) + path + ": " +
              (status != CAIRO_STATUS_SUCCESS ? cairo_status_to_string(status)
                                              : error.message().c_str()));
    return false;
  }
  setStatus(std::string(_("View saved to ")) + path);
  return true;
}

void TrelvanoEngine::openCanvasMenu(int windowX, int windowY) {
  if (!mWindow || !mWindow->main_window || modalWindow) return;
  GuiWindow* root = mWindow->main_window;
  root->closeAllPopups(false);
  // The pointer's window coordinates become coordinates relative to the root window. The menu is
  // created with height 0 and gets its size from refreshLayout.
  auto* menu = new GuiMenu(nullptr, 0, windowX - root->x, windowY - root->y, kMenuWidth, 0,
                           SDL_Color{235, 235, 235, 255}, "canvasMenu", GuiDefaultFont);
  const bool section = mMarkA >= 0 && mMarkB >= 0;
  menu->addItem(ID_MENU_SAVE_SECTION,
                section ? _("&Save A-B section as GPX...") : _("&Save track as GPX..."),
                "saveSection");
  menu->addItem(ID_MENU_SAVE_VIEW, _("Save &view as PNG..."), "saveView");
  menu->addItem(ID_MENU_OPEN_TRACK, _("&Open track..."), "openTrack");
  menu->addItem(ID_MENU_OPEN_MAP, _("Open &map..."), "openMap");
  menu->refreshLayout();
  // Kept inside the window: a menu near the right or bottom edge opens
  // towards the pointer's other side.
  if (menu->x + menu->w > root->w) menu->x = std::max(0, menu->x - menu->w);
  // For example, at x 700 a 260-wide menu in an 800-wide window would end at 960, so it moves to
  // 440. The same is done vertically, with 0 as the lowest position.
  if (menu->y + menu->h > root->h) menu->y = std::max(0, menu->y - menu->h);
  root->openPopup(menu);
}

void TrelvanoEngine::handleMenuCommand(int itemId) {
  // The ids are those of the items added in openCanvasMenu; any other id is ignored.
  switch (itemId) {
    case ID_MENU_SAVE_SECTION: openSaveSectionDialog(); break;
    case ID_MENU_SAVE_VIEW: openSaveViewDialog(); break;
    case ID_MENU_OPEN_TRACK: openFileDialog(); break;
    case ID_MENU_OPEN_MAP: openMapDialog(); break;
    default: break;
  }
}
