// Fetching the map of the current track from an Overpass service into an
// .osm file beside the GPX file. The transfer runs on a worker thread
// (MapDownloadJob); this side starts it, shows its progress on the status
// line, cancels it, and loads the map when it has arrived. Everything here
// runs on the user-interface thread.
#include <SDL.h>

#include <exception>
#include <filesystem>
#include <memory>
#include <string>

#include "AppLocale.h"
#include "MapDownload.h"
#include "MapDownloadJob.h"
#include "MapDownloadNotice.h"
#include "TrelvanoEngine.h"

namespace {

// The event the worker pushes when its progress moved or it ended: it wakes
// a main loop that waits for events.
Uint32 mapDownloadEventType() {
  static const Uint32 type = SDL_RegisterEvents(1);
  return type;
}

void wakeMainLoop() {
  const Uint32 type = mapDownloadEventType();
  if (type == static_cast<Uint32>(-1)) return;
  SDL_Event event{};
  event.type = type;
  SDL_PushEvent(&event);
}

}  // namespace

MapDownload TrelvanoEngine::mapDownloadReporter() {
  return MapDownload([this](const std::string& text) { setStatus(text); },
                     MapDownloadSettings::fromEnvironment(),
                     [this](const std::string& title, const std::string& message) {
                       showNotice(title, message);
                     });
}

bool TrelvanoEngine::downloadMap(const std::filesystem::path& destination) {
  // The download of another file replaces the running one.
  stopMapDownload();
  if (mTestmode) return false;
  MapDownload reporter = mapDownloadReporter();
  const MapDownloadPlan plan = planMapDownload(currentTrack(), reporter.settings().timeoutSeconds);
  if (!plan.refusal.empty()) {
    reporter.reportMapDownloadError(plan.refusal);
    return false;
  }
  mapDownloadEventType();  // registered here, on the main thread
  mMapDownloadName = std::filesystem::path(mPath).filename().string();
  try {
    mMapDownload = std::make_unique<MapDownloadJob>(reporter.settings(), plan.query, destination,
                                                    &wakeMainLoop);
  } catch (const std::exception& error) {
    // No thread for it (a thread limit): the track stays loaded, without
    // a map.
    const std::string reason = _("The map download could not start: ") + std::string(error.what());
    SDL_Log("%s", reason.c_str());
    reporter.reportMapDownloadError(reason);
    return false;
  }
  mMapDownloadShownBytes = 0;
  setStatus(mapDownloadProgressText(mMapDownloadName, 0, -1));
  return true;
}

bool TrelvanoEngine::mapDownloadRunning() const { return mMapDownload != nullptr; }

void TrelvanoEngine::stopMapDownload() {
  // The job's end returns at once: the worker stops and removes its
  // partial file (a worker held up inside libcurl does so on its own).
  mMapDownload.reset();
}

bool TrelvanoEngine::cancelMapDownload() {
  if (!mMapDownload) return false;
  stopMapDownload();
  setStatus(_("Map download cancelled"));
  return true;
}

void TrelvanoEngine::pollMapDownload() {
  if (!mMapDownload) return;
  if (!mMapDownload->finished()) {
    const std::uint64_t received = mMapDownload->received();
    if (received != mMapDownloadShownBytes) {
      mMapDownloadShownBytes = received;
      setStatus(mapDownloadProgressText(mMapDownloadName, received, mMapDownload->total()));
    }
    return;
  }
  const MapTransferResult result = mMapDownload->result();
  const std::filesystem::path destination = mMapDownload->destination();
  mMapDownload.reset();
  if (mapDownloadReporter().reportTransferResult(result, destination)) {
    loadMap(destination.string());
  }
}

bool TrelvanoEngine::waitForMapDownload(Uint32 timeoutMs) {
  const Uint32 start = SDL_GetTicks();
  while (mMapDownload && !mMapDownload->finished()) {
    if (SDL_GetTicks() - start >= timeoutMs) return false;
    SDL_Delay(5);
  }
  pollMapDownload();
  return true;
}

void TrelvanoEngine::showNotice(const std::string& title, const std::string& message) {
  // One modal window at a time: over an open dialog the status line says it.
  if (!mWindow || modalWindow) return;
  AppWindow* notice = createAppDialogAs<MapDownloadNotice>(
      this, title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, MapDownloadNotice::kWidth,
      MapDownloadNotice::heightFor(message), message);
  if (notice) openModal(notice->main_window);
}

size_t TrelvanoEngine::writeDownloadedMap(char* data, size_t size, size_t count, void* context) {
  return MapDownload::writeDownloadedMap(data, size, count, context);
}

void TrelvanoEngine::reportMapDownloadError(const std::string& reason) {
  mapDownloadReporter().reportMapDownloadError(reason);
}
