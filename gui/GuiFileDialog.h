// GuiFileDialog: the toolkit's own modal file chooser.
//
// A drive combo box with a few starting points (HOME, /tmp, /opt), the
// current directory's path, a list of its sub-directories and matching
// files, a file-name field, a red warning line and two buttons. Whether a
// chosen path is acceptable is left to the subclass (validateAndAccept);
// the open dialog accepts existing files.
//
// Directories are shown as "[name]" with ".." first (except at the root),
// then the files; hidden entries and dangling links are left out, links
// are followed, and extension filters ignore ASCII case. A single click on
// a file puts its name into the field, a double click accepts it; a double
// click on a directory opens it. Failures only ever show up in the warning
// line; the dialog then stays open in the directory it was showing.
//
// A dialog given named filter choices shows a filter combo box ("filter")
// right of the file-name field; picking an entry lists the directory again
// with that entry's extensions. A dialog given a plain extension list has
// no such combo.
//
// Sources: GuiFileDialog.cpp (construction, input, accept and cancel),
// GuiFileDialogListing.cpp (listing and navigation), GuiFileDialogFilters.cpp
// (the filter choice).
#pragma once

#include <string>
#include <vector>

#include "GuiDialog.h"

class GuiButton;
class GuiComboBox;
class GuiLabel;
class GuiListCtrl;
class GuiTextCtrl;

class GuiFileDialog : public GuiDialog {
 public:
  struct DirEntry {
    std::string name;  // file name without directory
    bool isDirectory = false;
  };

  // One entry of the filter combo: its text and the extensions it lists
  // (with the dot; none lists all files).
  struct Filter {
    std::string label;
    std::vector<std::string> extensions;
  };
  // "name (*.a, *.b)"; just the name when there are no extensions.
  static std::string filterLabel(const std::string& name, const std::vector<std::string>& extensions);
  // The entry for all files, "All files".
  static Filter allFilesFilter();

  // Id of the accept button (GUI_ID_MODAL_OK) and of the cancel button
  // (GUI_ID_MODAL_CANCEL): the application turns their clicks into
  // onAccept and onCancel.
  static constexpr int kAcceptButtonId = GUI_ID_MODAL_OK;
  static constexpr int kCancelButtonId = GUI_ID_MODAL_CANCEL;

  GuiFileDialog(AppWindow* window, int id, int x, int y, int w, int h, SDL_Color color,
                const std::string& startDir, const std::vector<std::string>& filters,
                const std::string& acceptLabel);

  // --- state (public as in the other widgets; change it through the methods)
  std::string currentDir;            // absolute and canonical once listed
  std::vector<std::string> filters;  // extensions with the dot; empty: all files
  std::vector<DirEntry> entries;     // display order; list item i is entries[i]
  GuiComboBox* driveCombo = nullptr;    // "drive"
  GuiLabel* pathLabel = nullptr;
  GuiListCtrl* fileList = nullptr;      // "files"
  GuiTextCtrl* filenameField = nullptr;  // "filename"
  GuiLabel* warningLabel = nullptr;
  GuiButton* acceptButton = nullptr;    // "ok"
  GuiButton* cancelButton = nullptr;    // "cancel"
  std::vector<Filter> filterChoices;    // empty without a filter combo
  GuiComboBox* filterCombo = nullptr;   // "filter"; only with filter choices
  bool accepted = false;
  std::string selectedPath;  // set by validateAndAccept
  int lastClickIndex = -1;   // list row of the previous press, for double clicks

  bool wasAccepted() const { return accepted; }
  const std::string& getSelectedPath() const { return selectedPath; }
  std::string getFilenameText() const;
  std::string getWarningText() const;
  void setWarning(const std::string& text);

  // dir / name as the path library joins them: an absolute name replaces
  // dir, an empty one leaves a trailing separator.
  static std::string joinPath(const std::string& dir, const std::string& name);

  // Shows another directory. A target that does not exist shows "Directory
  // not found:" with the target as given; one that cannot be listed shows
  // "Cannot read directory:". Either way the dialog keeps what it showed.
  void navigateTo(const std::string& dir);
  // Lists currentDir again (and clears the warning), or shows "Cannot read
  // directory:" with an empty list.
  void refreshDirectoryListing();
  // HOME (when set), /tmp and /opt; the first is selected silently.
  void populateDriveCombo();
  // Offers the choices in a filter combo (made on the first call) and lists
  // the directory with the first one. No choices change nothing.
  void setFilterChoices(std::vector<Filter> choices);
  // Lists the directory with choice `index` (out of range changes nothing).
  void selectFilter(int index);

  // Decides on the full path of the accept; true closes the dialog as
  // accepted. Implementations set selectedPath and the warning.
  virtual bool validateAndAccept(const std::string& path) = 0;

  void onAccept() override;
  void onCancel() override;
  void onCommand(GuiEvent& event) override;
  void handleEvent(GuiEvent& event) override;
  const char* className() const override { return "GuiFileDialog"; }

 private:
  // A press routed to the file list: selection, double clicks.
  void onListPress(const SDL_MouseButtonEvent& button);
  // Entries of `dir` in display order; false when it cannot be opened.
  bool readDirectory(const std::string& dir, std::vector<DirEntry>& out) const;
  bool passesFilters(const std::string& name) const;
  // The warning line's text; a long one keeps its first `keep` bytes and
  // is shortened after them.
  void showWarning(const std::string& text, size_t keep);
  // "message path", shortening only the path when it is too long.
  void warnAbout(const char* message, const std::string& path);
  // Makes `listed` the shown entries of currentDir and clears the warning.
  void showListing(std::vector<DirEntry> listed);
};
