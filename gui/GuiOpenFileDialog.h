// GuiOpenFileDialog: the file dialog for opening an existing file.
//
// The accept button reads "Open". An accept with an empty name field asks
// for a file, a name that does not exist says so, a directory is opened in
// the dialog, and anything else that exists is chosen, whatever its
// extension: the filters only narrow the list.
#pragma once

#include "GuiFileDialog.h"

class GuiOpenFileDialog : public GuiFileDialog {
 public:
  GuiOpenFileDialog(AppWindow* window, int id, int x, int y, int w, int h, SDL_Color color,
                    const std::string& startDir, const std::vector<std::string>& filters);
  // With a filter combo offering `choices`; the first one is in force.
  GuiOpenFileDialog(AppWindow* window, int id, int x, int y, int w, int h, SDL_Color color,
                    const std::string& startDir, const std::vector<Filter>& choices);

  bool validateAndAccept(const std::string& path) override;
  const char* className() const override { return "GuiOpenFileDialog"; }
};
