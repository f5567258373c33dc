// The statistics panel: track information, the whole track's analyses and
// those of the section between the markers, as rows of the tree list.
#include <vector>

#include "AppLocale.h"
#include "GraphValues.h"
#include "GuiComboBox.h"
#include "GuiTreeListCtrl.h"
#include "SummaryInfoRows.h"
#include "TrelvanoEngine.h"

// Rows with section 0 become top-level items, and their handles are stored by row id. Later rows
// hang under the handle of their section. A section with no header row keeps -1 and so lands at
// the top level.
void TrelvanoEngine::rebuildInfoTree() {
  if (!mInfoTree) return;
  mInfoTree->clear();
  if (!mGpx) return;
  Track* track = currentTrack();
  if (!track) return;
  int sectionItem[4] = {-1, -1, -1, -1};
  std::vector<InfoRow> rows = buildInfoRows(*mGpx, track, mMarkA, mMarkB);
  for (const InfoRow& row : rows) {
    const std::vector<std::string> cells = {_(row.label), row.value};
    if (row.section == 0) {
      sectionItem[row.id] = mInfoTree->addItem(-1, row.id, cells);
    } else {
      mInfoTree->addItem(sectionItem[row.section], row.id, cells);
    }
  }
  // Sections 1 to 3 are opened; section 0 keeps the tree's default.
  for (int item : {sectionItem[1], sectionItem[2], sectionItem[3]}) {
    if (item >= 0) mInfoTree->setExpanded(item, true, false);
  }
}

void TrelvanoEngine::refreshStatisticModes() {
  if (!mStatChoice) return;
  const Track* track = mGpx ? currentTrack() : nullptr;
  struct Mode {
    StatisticMode mode;
    const char* label;
  };
  static const Mode kModes[] = {{StatisticMode::Height, "Height"},
                                {StatisticMode::Speed, "Speed"},
                                {StatisticMode::HeightAndSpeed, "Height + km/h"},
                                {StatisticMode::HeartRate, "Heart rate"},
                                {StatisticMode::Cadence, "Cadence"}};
  std::vector<GuiComboBox::Item> offered;
  for (const Mode& mode : kModes) {
    // Modes up to HeightAndSpeed in enum order are always listed; the others only when the track
    // has data for their graph.
    if (mode.mode <= StatisticMode::HeightAndSpeed || (track && trackOffersGraph(*track, mode.mode))) {
      offered.push_back({static_cast<int>(mode.mode), _(mode.label)});
    }
  }
  // If the list of ids is unchanged, the combo box and its selection are left alone.
  bool same = static_cast<int>(offered.size()) == mStatChoice->count();
  for (size_t i = 0; same && i < offered.size(); ++i) same = offered[i].id == mStatChoice->items[i].id;
  if (same) return;
  mStatChoice->clear();
  bool stillOffered = false;
  for (const GuiComboBox::Item& item : offered) {
    mStatChoice->addItem(item.id, item.label);
    stillOffered = stillOffered || item.id == mStatisticMode;
  }
  // If the chosen mode is no longer offered, the mode falls back to Height.
  if (!stillOffered) mStatisticMode = static_cast<int>(StatisticMode::Height);
  mStatChoice->setSelectedId(mStatisticMode, false);
  mStatChoice->invalidate();
}

void TrelvanoEngine::updateMarkInfo() {
  // The statistic modes are refreshed before the tree is rebuilt, so a track or mark change
  // updates both.
  refreshStatisticModes();
  rebuildInfoTree();
}
