// GuiFileDialog: construction, the drive combo, input on the list, accept
// and cancel.
#include "GuiFileDialog.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "GuiButton.h"
#include "GuiComboBox.h"
#include "GuiEngine.h"
#include "GuiLabel.h"
#include "GuiListCtrl.h"
#include "GuiTextCtrl.h"
#include "GuiTranslation.h"

namespace fs = std::filesystem;

namespace {
// Ids of the children that raise no button commands.
enum { kDriveId = 10, kPathId, kListId, kFilenameId, kWarningId };

const SDL_Color kBlack{0, 0, 0, 255};
const SDL_Color kWhite{255, 255, 255, 255};
const SDL_Color kButtonGrey{192, 192, 192, 255};
const SDL_Color kWarningRed{200, 0, 0, 255};
constexpr int kDropDownHeight = 150;
}  // namespace

// An empty startDir becomes ".", which fs::canonical then turns into an absolute path. Children
// are laid out from the dialog's w and h: for h = 400 the list sits at y 40 with height 287, and
// the file-name field sits at y 335.
GuiFileDialog::GuiFileDialog(AppWindow* window_, int id_, int x_, int y_, int w_, int h_,
                             SDL_Color color, const std::string& startDir,
                             const std::vector<std::string>& filters_,
                             const std::string& acceptLabel)
    : GuiDialog(window_, id_, x_, y_, w_, h_, color),
      currentDir(startDir.empty() ? std::string(".") : startDir),
      filters(filters_) {
  std::error_code ec;
  // When canonical fails, for example for a start directory that does not exist, currentDir stays
  // as given, and refreshDirectoryListing at the end then shows "Cannot read directory:" with an
  // empty list.
  const fs::path canonical = fs::canonical(currentDir, ec);
  if (!ec) currentDir = canonical.string();

  driveCombo = addChild(new GuiComboBox(this, kDriveId, 10, 10, 140, 22, SDL_Color{240, 240, 240, 255},
                                        kBlack, GuiDefaultFont, kDropDownHeight));
  pathLabel = addChild(new GuiLabel(this, kPathId, 158, 10, w - 168, 22, kBlack, currentDir,
                                    GuiDefaultFont, GuiLabel::kLeftAligned | GuiLabel::kPathEllipsis));
  fileList = addChild(new GuiListCtrl(this, kListId, 10, 40, w - 20, h - 113, kWhite, GuiDefaultFont));
  filenameField =
      addChild(new GuiTextCtrl(this, kFilenameId, 10, h - 65, w - 20, 22, kWhite, GuiDefaultFace, 0));
  warningLabel = addChild(new GuiLabel(this, kWarningId, 10, h - 35, w - 236, 25, kWarningRed, "",
                                       GuiDefaultFont, GuiLabel::kLeftAligned | GuiLabel::kPathEllipsis));
  // The colour passed to the constructor is the label's background; render draws the text with
  // textColor, so the text needs its own red.
  warningLabel->textColor = kWarningRed;
  acceptButton = addChild(new GuiButton(this, kAcceptButtonId, w - 218, h - 35, 100, 25, kButtonGrey,
                                        acceptLabel, GuiDefaultFont, 0));
  cancelButton = addChild(new GuiButton(this, kCancelButtonId, w - 110, h - 35, 100, 25, kButtonGrey,
                                        GuiTr("Cancel"), GuiDefaultFont, 0));
  pathLabel->setTooltip(currentDir);

  // The first drive is selected with false, so no change command follows and construction does not
  // navigate: the dialog opens in startDir, not at the first drive.
  populateDriveCombo();
  driveCombo->name = "drive";
  fileList->name = "files";
  filenameField->name = "filename";
  acceptButton->name = "ok";
  cancelButton->name = "cancel";
  // The listing runs last because it writes into fileList, pathLabel and warningLabel, which must
  // all exist by then.
  refreshDirectoryListing();
}

std::string GuiFileDialog::getFilenameText() const { return filenameField->getText(); }

std::string GuiFileDialog::getWarningText() const { return warningLabel->text; }

// Passing the whole length as keep means no part of the text is ever shortened; an empty text
// gives keep 0, which still shows nothing.
void GuiFileDialog::setWarning(const std::string& text) { showWarning(text, text.size()); }

// keep is a byte count of the leading text that stays whole. warnAbout passes the message length
// plus one, so in "Cannot read directory: /a/b" only the path may get the ellipsis.
void GuiFileDialog::showWarning(const std::string& text, size_t keep) {
  warningLabel->setValueText(text);
  // Only a path after the message is shortened to keep it off the buttons;
  // the whole text shows on hover.
  warningLabel->ellipsisStart = keep;
  warningLabel->setTooltip(text);
  warningLabel->invalidate();
}

// "/home/u" and "a.txt" give "/home/u/a.txt"; "/etc" as the name gives "/etc".
std::string GuiFileDialog::joinPath(const std::string& dir, const std::string& name) {
  return (fs::path(dir) / fs::path(name)).string();
}

// Ids count up from 0 in insertion order, so without HOME, "/tmp" gets id 0 and becomes the
// selected entry.
void GuiFileDialog::populateDriveCombo() {
  driveCombo->clear();
  int next = 0;
  const char* home = std::getenv("HOME");
  if (home && *home) driveCombo->addItem(next++, home);
  driveCombo->addItem(next++, "/tmp");
  driveCombo->addItem(next++, "/opt");
  driveCombo->setSelectedIndex(0, false);
}

// The base class runs first; after it, only mouse-button presses whose mEventObject is the file
// list reach onListPress. Commands carry no raw event and return early.
void GuiFileDialog::handleEvent(GuiEvent& event) {
  GuiDialog::handleEvent(event);
  if (!event.raw || event.raw->type != SDL_MOUSEBUTTONDOWN) return;
  if (event.mEventObject != fileList) return;
  onListPress(event.raw->button);
}

// Any press that does not land on a valid entry resets lastClickIndex: a row without an item, or
// with an id outside entries. The next press can then not count as a double click.
void GuiFileDialog::onListPress(const SDL_MouseButtonEvent& button) {
  const int row = fileList->hitTestItemIndex(button.x, button.y);
  const GuiListCtrl::Item* item = fileList->getItem(row);
  if (!item || item->id < 0 || size_t(item->id) >= entries.size()) {
    lastClickIndex = -1;
    return;
  }
  // The entry is copied so it stays intact even if entries is replaced while this press is
  // handled.
  const DirEntry entry = entries[size_t(item->id)];
  // SDL's click count alone is not enough: a quick press on row 3 and then on row 5 has clicks 2
  // but is handled as a single click on row 5.
  if (button.clicks > 1 && row == lastClickIndex) {
    if (entry.isDirectory) {
      navigateTo(joinPath(currentDir, entry.name));
    } else {
      filenameField->setText(entry.name);
      onAccept();  // may close the dialog: nothing of it is touched after this
    }
    return;
  }
  lastClickIndex = row;
  // A single click on a directory leaves the file-name field as it was.
  if (!entry.isDirectory) filenameField->setText(entry.name);
}

void GuiFileDialog::onCommand(GuiEvent& event) {
  if (event.type != GE_Command || event.cmd.cmd_id != GUI_CMD_COMBOBOX_CHANGED) return;
  // filterCombo is checked for null first, since it only exists after setFilterChoices.
  if (filterCombo && event.cmd.source == filterCombo) {
    selectFilter(filterCombo->getSelectedIndex());
    return;
  }
  if (event.cmd.source != driveCombo) return;
  // Each drive entry's label is the path itself, for example "/tmp".
  navigateTo(driveCombo->getSelectedLabel());
}

void GuiFileDialog::onAccept() {
  const std::string typed = getFilenameText();
  // A relative name such as "a.txt" in "/home/u" becomes "/home/u/a.txt". An empty field yields
  // currentDir with a trailing separator, which validateAndAccept must judge.
  const std::string path = fs::path(typed).has_root_directory() ? typed : joinPath(currentDir, typed);
  // On refusal the dialog stays open; validateAndAccept sets the warning.
  if (!validateAndAccept(path)) return;
  accepted = true;
  // accepted is set before closeModal, because nothing of the dialog is touched after the close.
  closeModal(GUI_ID_MODAL_OK);
}

void GuiFileDialog::onCancel() {
  accepted = false;
  closeModal(kCancelledResult);
}
