// A map download on a worker thread of its own. The worker only transfers
// and writes the file; the thread that made the job (the user interface)
// reads the progress, asks whether it has finished and takes the result.
// Destroying the job cancels a transfer that still runs and waits for the
// worker, which removes its temporary file: nothing is left behind. That
// wait is short whatever the transfer was doing, also while the server's
// name was still being looked up (see runMapTransfer).
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "MapDownload.h"
#include "MapTransfer.h"

class MapDownloadJob {
 public:
  // Starts the transfer of `query` into `destination`. `wake` is called on
  // the worker when the progress moved and when the transfer ended, never
  // after cancel(); it must be safe to call from any thread (the engine
  // pushes an SDL event). Throws std::system_error when the thread cannot
  // be started (a thread limit).
  MapDownloadJob(MapDownloadSettings settings, std::string query,
                 std::filesystem::path destination, std::function<void()> wake = nullptr);
  ~MapDownloadJob();
  MapDownloadJob(const MapDownloadJob&) = delete;
  MapDownloadJob& operator=(const MapDownloadJob&) = delete;

  // Stops the transfer at once; the worker ends soon after.
  void cancel() { mControl.cancel(); }
  bool cancelRequested() const { return mControl.cancelled(); }

  std::uint64_t received() const { return mControl.received(); }
  std::int64_t total() const { return mControl.total(); }

  // True once the worker has finished; then result() may be read.
  bool finished() const { return mFinished.load(std::memory_order_acquire); }
  // Waits for the worker and returns how the transfer ended.
  const MapTransferResult& result();

  const std::filesystem::path& destination() const { return mDestination; }

 private:
  void work();
  static MapTransferResult failedTransfer(const char* what) noexcept;

  MapTransferControl mControl;
  MapDownloadSettings mSettings;
  std::string mQuery;
  std::filesystem::path mDestination;
  MapTransferResult mResult;
  std::atomic<bool> mFinished{false};
  std::thread mWorker;  // last: starts when everything above is ready
};
