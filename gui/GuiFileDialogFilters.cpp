// GuiFileDialog: the filter combo and the named filter choices.
#include <utility>

#include "GuiComboBox.h"
#include "GuiEngine.h"
#include "GuiFileDialog.h"
#include "GuiTextCtrl.h"
#include "GuiTranslation.h"

namespace {
constexpr int kFilterId = 16;  // after the ids of the other children
constexpr int kFilterWidth = 250;
constexpr int kFilterGap = 8;
constexpr int kFilterDropDownHeight = 200;
}  // namespace

std::string GuiFileDialog::filterLabel(const std::string& name,
                                       const std::vector<std::string>& extensions) {
  if (extensions.empty()) return name;
  std::string label = name + " (";
  for (size_t i = 0; i < extensions.size(); ++i) {
    if (i > 0) label += ", ";
    label += "*" + extensions[i];
  }
  return label + ")";
}

GuiFileDialog::Filter GuiFileDialog::allFilesFilter() { return Filter{GuiTr("All files"), {}}; }

void GuiFileDialog::setFilterChoices(std::vector<Filter> choices) {
  if (choices.empty()) return;
  filterChoices = std::move(choices);
  if (!filterCombo) {
    // The file-name field gives up the room at its right end.
    const SDL_Rect field = filenameField->rect();
    const int comboX = w - 10 - kFilterWidth;
    filenameField->w = comboX - kFilterGap - field.x;
    filterCombo = addChild(new GuiComboBox(this, kFilterId, comboX, field.y, kFilterWidth, field.h,
                                           SDL_Color{240, 240, 240, 255}, SDL_Color{0, 0, 0, 255},
                                           GuiDefaultFont, kFilterDropDownHeight));
    filterCombo->name = "filter";
    filenameField->invalidate();
  }
  filterCombo->clear();
  for (size_t i = 0; i < filterChoices.size(); ++i) filterCombo->addItem(int(i), filterChoices[i].label);
  selectFilter(0);
}

void GuiFileDialog::selectFilter(int index) {
  if (index < 0 || size_t(index) >= filterChoices.size()) return;
  if (filterCombo && filterCombo->getSelectedIndex() != index) filterCombo->setSelectedIndex(index, false);
  // The box may cut a long label: the whole one shows on hover.
  if (filterCombo) {
    filterCombo->setTooltip(filterChoices[size_t(index)].label);
    filterCombo->invalidate();
  }
  filters = filterChoices[size_t(index)].extensions;
  refreshDirectoryListing();
}
