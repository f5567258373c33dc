// Bringing a GPX document and its map into the engine: from a file, from
// the embedded sample, and the search for a default map.
#include <SDL.h>

#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "AppLocale.h"
#include "EmbeddedSample.h"
#include "GpxAnalyzer.h"
#include "GuiComboBox.h"
#include "GuiLabel.h"
#include "Track.h"
#include "TrackSummary.h"
#include "TrackFileReader.h"
#include "TrelvanoEngine.h"

namespace fs = std::filesystem;

namespace {

bool isRegularFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

std::string fileNameOf(const std::string& path) { return fs::path(path).filename().string(); }


}  // namespace

void TrelvanoEngine::loadFile(const std::string& path) { loadTrackFile(path, true); }

void TrelvanoEngine::loadTrackFile(const std::string& path, bool searchMap) {
  try {
    if (!isRegularFile(path)) {
      setStatus(std::string(_("File not found: ")) + path);
      return;
    }
    // A file that yields no track leaves the shown document and its map
    // alone: the map search below belongs to the new track only. The
    // reader is chosen by the file's content.
    TrackReadResult read = ::loadTrackFile(path);
    if (!read.gpx) {
      setStatus(std::string(_("Could not open ")) + fileNameOf(path) + ": " + read.message);
      return;
    }
    if (!adoptGpx(std::move(read.gpx), path)) return;
    // A damaged file shows what could be read, and says what is missing
    // once the map is there.
    struct DamageNote {
      TrelvanoEngine* engine;
      std::string text;
      ~DamageNote() {
        if (!text.empty()) engine->setStatus(text);
      }
    } note{this, read.message.empty() ? std::string()
                                      : fileNameOf(path) + ": " + read.message};
    // The running download was for the previous track.
    stopMapDownload();
    if (!searchMap) return;
    const fs::path mapPath = fs::path(path).replace_extension(".osm");
    if (isRegularFile(mapPath)) {
      loadMap(mapPath.string());
    } else {
      // The map arrives later (or not at all); until then there is none.
      clearMap();
      downloadMap(mapPath);
    }
  } catch (const std::exception& error) {
    setStatus(std::string(_("Could not load GPX: ")) + error.what());
  }
}

void TrelvanoEngine::clearMap() {
  mMapCacheTiles.stop();  // its workers read the ways
  mMapWays.clear();
  mMapPath.clear();
  ++mMapRevision;
  if (mMapInfo) {
    mMapInfo->text = _("No OSM map loaded");
    mMapInfo->invalidate();
  }
}

bool TrelvanoEngine::adoptGpx(std::unique_ptr<Gpx> loaded, const std::string& path) {
  if (!loaded || loaded->getTrackCount() == 0) {
    setStatus(std::string(_("No tracks found in ")) + path);
    return false;
  }
  mProjectionTrack = nullptr;
  mProjectionPointCount = -1;
  mSectionSummary.reset();  // a new track may come to lie where the old one was
  mGpx = std::move(loaded);
  mPath = path;
  if (mTrackChoice) {
    mTrackChoice->clear();
    for (long i = 0; i < mGpx->getTrackCount(); ++i) {
      const std::string& name = mGpx->getTrack(i)->getTrackName();
      mTrackChoice->addItem(static_cast<int>(i),
                            name.empty() ? _("Track ") + std::to_string(i + 1) : name);
    }
    mTrackChoice->setSelectedIndex(0, false);
    mTrackChoice->invalidate();
  }
  selectTrack(0);
  return true;
}

void TrelvanoEngine::selectTrack(int index) {
  if (!mGpx || index < 0 || index >= mGpx->getTrackCount()) return;
  mSelectedTrack = index;
  if (mTrackChoice && mTrackChoice->getSelectedIndex() != index) {
    mTrackChoice->setSelectedIndex(index, false);
    mTrackChoice->invalidate();
  }
  mZoom = 1.0;
  mPanX = 0;
  mPanY = 0;
  mCursor = 0;
  mMarkA = -1;
  mMarkB = -1;
  Track* track = mGpx->getTrack(index);
  if (track->getWayPointCount() > 0) {
    const std::string& name = track->getTrackName();
    setStatus(fileNameOf(mPath) + "  |  " + (name.empty() ? std::string(_("Unnamed track")) : name) +
              "  |  " + std::to_string(track->getWayPointCount()) + " " + _("points"));
  } else {
    mCursor = -1;
    setStatus(_("Selected track contains no waypoints"));
  }
  updateMarkInfo();
}

void TrelvanoEngine::loadInitialFile(const std::string& path, const std::string& mapPath) {
  if (mapPath.empty()) {
    loadFile(path);
    return;
  }
  loadTrackFile(path, false);
  loadMap(mapPath);
}

void TrelvanoEngine::loadInitialMap(const std::string& path) { loadMap(path); }

void TrelvanoEngine::loadInitialSample() {
  try {
    adoptGpx(std::unique_ptr<Gpx>(AnalyzeXmlBuf(reinterpret_cast<const char*>(sample_gpx))),
             "sample.gpx");
  } catch (const std::exception& error) {
    setStatus(std::string(_("Could not load bundled sample: ")) + error.what());
  }
}

std::vector<std::string> TrelvanoEngine::defaultMapCandidates() {
  std::vector<std::string> candidates;
  fs::path base;
  bool haveBase = false;
  if (char* basePath = SDL_GetBasePath()) {
    base = fs::path(basePath);
    SDL_free(basePath);
    haveBase = true;
  }
  if (haveBase) {
    candidates.push_back((base / "data" / "data.osm").string());
    candidates.push_back((base / "data.osm").string());
  }
  for (const char* relative :
       {"data.osm", "data/data.osm", "../../data.osm", "map.osm", "../../map.osm"}) {
    candidates.emplace_back(relative);
  }
  if (haveBase) candidates.push_back((base / ".." / ".." / "data.osm").string());
  return candidates;
}

void TrelvanoEngine::loadDefaultMap() {
  for (const std::string& candidate : defaultMapCandidates()) {
    if (isRegularFile(candidate)) {
      loadMap(candidate);
      return;
    }
  }
}
