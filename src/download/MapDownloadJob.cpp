#include "MapDownloadJob.h"

#include <cstdio>
#include <exception>
#include <utility>

MapDownloadJob::MapDownloadJob(MapDownloadSettings settings, std::string query,
                               std::filesystem::path destination, std::function<void()> wake)
    : mControl(std::move(wake)),
      mSettings(std::move(settings)),
      mQuery(std::move(query)),
      mDestination(std::move(destination)),
      mWorker([this] { work(); }) {}

void MapDownloadJob::work() {
  // Nothing may leave the thread: an exception there would end the
  // program. An error of its own (out of memory) ends the transfer as a
  // failure the window reports.
  MapTransferResult result;
  try {
    result = runMapTransfer(mSettings, mQuery, mDestination, mControl);
  } catch (const std::exception& error) {
    result = failedTransfer(error.what());
  } catch (...) {
    result = failedTransfer("unknown error");
  }
  mResult = std::move(result);
  mFinished.store(true, std::memory_order_release);
  mControl.wakeNow();
}

MapTransferResult MapDownloadJob::failedTransfer(const char* what) noexcept {
  MapTransferResult failed;
  failed.outcome = MapTransferOutcome::Failed;
  try {
    failed.systemMessage = what;
    std::fprintf(stderr, "The map download thread stopped: %s\n", what);
  } catch (...) {
    // The outcome alone says it.
  }
  return failed;
}

MapDownloadJob::~MapDownloadJob() {
  mControl.cancel();
  if (mWorker.joinable()) mWorker.join();
}

const MapTransferResult& MapDownloadJob::result() {
  if (mWorker.joinable()) mWorker.join();
  return mResult;
}
