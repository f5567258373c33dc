// GuiSaveFileDialog: the file dialog for saving under a new or existing
// name.
//
// The accept button reads "Save"; the name field starts with a suggested
// name. An empty name asks for one, the name of a folder says it is one
// (a double click in the list still opens folders), a name without one of
// the filters' extensions gets the first, and a name that exists already
// is taken only when "Save" is clicked a second time for the same name.
#pragma once

#include <string>
#include <vector>

#include "GuiFileDialog.h"

class GuiSaveFileDialog : public GuiFileDialog {
 public:
  GuiSaveFileDialog(AppWindow* window, int id, int x, int y, int w, int h, SDL_Color color,
                    const std::string& startDir, const std::vector<std::string>& filters,
                    const std::string& suggestedName);

  bool validateAndAccept(const std::string& path) override;
  const char* className() const override { return "GuiSaveFileDialog"; }

 private:
  std::string mConfirmedPath;  // an existing file the user was warned about
};
