// GuiSaveFileDialog: the acceptance rule for saving a file.
#include "GuiSaveFileDialog.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "GuiTextCtrl.h"
#include "GuiTranslation.h"

namespace fs = std::filesystem;

namespace {

bool endsWithIgnoringCase(const std::string& text, const std::string& suffix) {
  if (suffix.size() > text.size()) return false;
  // Compares bytes from the end with tolower, so "A.PNG" ends with ".png".
  return std::equal(suffix.rbegin(), suffix.rend(), text.rbegin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

}  // namespace

GuiSaveFileDialog::GuiSaveFileDialog(AppWindow* window_, int id_, int x_, int y_, int w_, int h_,
                                     SDL_Color color, const std::string& startDir,
                                     const std::vector<std::string>& filters_,
                                     const std::string& suggestedName)
    : GuiFileDialog(window_, id_, x_, y_, w_, h_, color, startDir, filters_, GuiTr("Save")) {
  // The field starts with the suggested name, so an accept can succeed without typing.
  filenameField->setText(suggestedName);
}

bool GuiSaveFileDialog::validateAndAccept(const std::string& typedPath) {
  if (getFilenameText().empty()) {
    setWarning(GuiTr("Please enter a file name."));
    return false;
  }
  std::string path = typedPath;
  std::error_code ec;
  // A folder name is rejected before any extension is added.
  if (fs::is_directory(path, ec)) {
    setWarning(GuiTr("This is a folder, not a file name."));
    return false;
  }
  const bool hasExtension =
      filters.empty() || std::any_of(filters.begin(), filters.end(), [&](const std::string& f) {
        return endsWithIgnoringCase(path, f);
      });
  // E.g. "notes" with filters {".txt", ".md"} becomes "notes.txt".
  if (!hasExtension) path += filters.front();
  const fs::path parent = fs::path(path).parent_path();
  // A bare name has an empty parent and skips this check.
  if (!parent.empty() && !fs::is_directory(parent, ec)) {
    setWarning(GuiTr("Directory not found:") + std::string(" ") + parent.string());
    return false;
  }
  // Checked again because the added extension can turn the name into a folder's.
  if (fs::is_directory(path, ec)) {
    setWarning(GuiTr("This is a folder, not a file name."));
    return false;
  }
  // The first accept of an existing file remembers it and warns; a second accept of the same path
  // passes. Another existing name replaces the remembered one.
  if (fs::exists(path, ec) && mConfirmedPath != path) {
    mConfirmedPath = path;
    setWarning(GuiTr("The file already exists. Click \"Save\" again to overwrite it."));
    return false;
  }
  selectedPath = path;
  return true;
}
