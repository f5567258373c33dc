#include "MapDownloadJob.h"

#include <utility>

MapDownloadJob::MapDownloadJob(MapDownloadSettings settings, std::string query,
                               std::filesystem::path destination, std::function<void()> wake)
    : mControl(std::move(wake)),
      mSettings(std::move(settings)),
      mQuery(std::move(query)),
      mDestination(std::move(destination)),
      mWorker([this] {
        MapTransferResult result = runMapTransfer(mSettings, mQuery, mDestination, mControl);
        mResult = std::move(result);
        mFinished.store(true, std::memory_order_release);
        mControl.wakeNow();
      }) {}

MapDownloadJob::~MapDownloadJob() {
  mControl.cancel();
  if (mWorker.joinable()) mWorker.join();
}

const MapTransferResult& MapDownloadJob::result() {
  if (mWorker.joinable()) mWorker.join();
  return mResult;
}
