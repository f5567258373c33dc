// GuiOpenFileDialog: the acceptance rule for opening a file.
#include "GuiOpenFileDialog.h"

#include <filesystem>
#include <system_error>

#include "GuiTranslation.h"

namespace fs = std::filesystem;

GuiOpenFileDialog::GuiOpenFileDialog(AppWindow* window_, int id_, int x_, int y_, int w_, int h_,
                                     SDL_Color color, const std::string& startDir,
                                     const std::vector<std::string>& filters_)
    : GuiFileDialog(window_, id_, x_, y_, w_, h_, color, startDir, filters_, GuiTr("Open")) {}

// The base starts with the first choice's extensions, or none for an empty list, before the filter
// combo is installed.
GuiOpenFileDialog::GuiOpenFileDialog(AppWindow* window_, int id_, int x_, int y_, int w_, int h_,
                                     SDL_Color color, const std::string& startDir,
                                     const std::vector<Filter>& choices)
    : GuiFileDialog(window_, id_, x_, y_, w_, h_, color, startDir,
                    choices.empty() ? std::vector<std::string>() : choices.front().extensions,
                    GuiTr("Open")) {
  setFilterChoices(choices);
}

bool GuiOpenFileDialog::validateAndAccept(const std::string& path) {
  // This checks the name field, not `path`: an empty field is rejected whatever the path holds.
  if (getFilenameText().empty()) {
    setWarning(GuiTr("Please select a file."));
    return false;
  }
  std::error_code ec;
  // The error_code form turns a failed status lookup into the "File not found." warning instead of
  // an exception.
  const fs::file_status status = fs::status(path, ec);
  if (ec || !fs::exists(status)) {
    setWarning(GuiTr("File not found."));
    return false;
  }
  if (fs::is_directory(status)) {
    // The dialog shows the directory and stays open, since false is returned.
    navigateTo(path);
    return false;
  }
  // selectedPath is written only when the file is accepted.
  selectedPath = path;
  return true;
}
