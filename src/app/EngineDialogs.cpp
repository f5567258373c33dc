// The open dialogs for a track and for a map, and what happens when one
// closes.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "AppLocale.h"
#include "GuiOpenFileDialog.h"
#include "GuiSaveFileDialog.h"
#include "OpenFileFilters.h"
#include "TrackFileReader.h"
#include "TrelvanoEngine.h"

namespace fs = std::filesystem;

namespace {

constexpr int kDialogWidth = 560;
constexpr int kDialogHeight = 460;

std::string workingDirectory() {
  std::error_code error;
  const fs::path current = fs::current_path(error);
  return error ? std::string(".") : current.string();
}

}  // namespace

void TrelvanoEngine::openDialog(const char* title, const std::string& startDir,
                                const std::vector<GuiFileDialog::Filter>& filters) {
  // One dialog at a time: a second one would take the first one's place as
  // the modal window and leave it without answers.
  if (modalWindow) return;
  AppWindow* dialog = createAppDialogAs<GuiOpenFileDialog>(
      this, _(title), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDialogWidth, kDialogHeight,
      startDir, filters);
  if (dialog) openModal(dialog->main_window);
}

void TrelvanoEngine::openFileDialog() {
  if (modalWindow) return;
  mOpeningMap = false;
  // Every track format the program reads first, then each one alone; the
  // reader goes by the content.
  openDialog("Open GPX", workingDirectory(), trackOpenFilters());
}

void TrelvanoEngine::openMapDialog() {
  if (modalWindow) return;
  mOpeningMap = true;
  const std::string startDir = mGpx ? fs::path(mPath).parent_path().string() : workingDirectory();
  openDialog("Open OSM map", startDir, mapOpenFilters());
}

void TrelvanoEngine::handleDialogClosed(AppWindow* window, const GuiEvent& event) {
  auto* dialog = dynamic_cast<GuiFileDialog*>(event.cmd.source);
  if (dynamic_cast<GuiSaveFileDialog*>(dialog)) {
    if (dialog->wasAccepted()) {
      handleSaveDialogClosed(dialog->getSelectedPath());
    } else {
      mSaving = SaveKind::None;
    }
    requestDestroy(event.window_id ? event.window_id : window->id);
    return;
  }
  if (dialog && dialog->wasAccepted()) {
    const std::string path = dialog->getSelectedPath();
    if (mOpeningMap) {
      loadMap(path);
    } else {
      loadFile(path);
    }
  }
  mOpeningMap = false;
  requestDestroy(event.window_id ? event.window_id : window->id);
}
