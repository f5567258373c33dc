// The statistics panel: track information, the whole track's analyses and
// those of the section between the markers, as rows of the tree list.
#include <vector>

#include "AppLocale.h"
#include "GuiTreeListCtrl.h"
#include "TrackStatistics.h"
#include "TrelvanoEngine.h"

void TrelvanoEngine::rebuildInfoTree() {
  if (!mInfoTree) return;
  mInfoTree->clear();
  if (!mGpx) return;
  Track* track = currentTrack();
  if (!track) return;
  int sectionItem[4] = {-1, -1, -1, -1};
  for (const InfoRow& row : buildInfoRows(*mGpx, track, mMarkA, mMarkB)) {
    const std::vector<std::string> cells = {_(row.label), row.value};
    if (row.section == 0) {
      sectionItem[row.id] = mInfoTree->addItem(-1, row.id, cells);
    } else {
      mInfoTree->addItem(sectionItem[row.section], row.id, cells);
    }
  }
  for (int item : {sectionItem[1], sectionItem[2], sectionItem[3]}) {
    if (item >= 0) mInfoTree->setExpanded(item, true, false);
  }
}

void TrelvanoEngine::updateMarkInfo() { rebuildInfoTree(); }
