// Fetching the map of the current track from an Overpass service into an
// .osm file beside the GPX file (the work is MapDownload's).
#include "MapDownload.h"
#include "TrelvanoEngine.h"

bool TrelvanoEngine::downloadMap(const std::filesystem::path& destination) {
  MapDownload download([this](const std::string& text) { setStatus(text); });
  return download.downloadMap(currentTrack(), destination, mPath, mTestmode);
}

size_t TrelvanoEngine::writeDownloadedMap(char* data, size_t size, size_t count, void* context) {
  return MapDownload::writeDownloadedMap(data, size, count, context);
}

void TrelvanoEngine::reportMapDownloadError(const std::string& reason) {
  MapDownload([this](const std::string& text) { setStatus(text); }).reportMapDownloadError(reason);
}
