#include "MapTileWorkers.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace {

// A job that failed (out of memory while drawing) is lost, not the
// program: the window thread draws what no worker delivered.
void logFailedJob(const char* what) {
  std::fprintf(stderr, "A map drawing thread dropped a tile: %s\n", what);
  std::fflush(stderr);
}

}  // namespace

MapTileWorkers::MapTileWorkers(int threads) {
  const int count = std::max(1, threads);
  mThreads.reserve(count);
  try {
    for (int i = 0; i < count; ++i) mThreads.emplace_back([this] { work(); });
  } catch (...) {
    // A thread or process limit: the threads that started end again, and
    // the caller goes on without workers.
    end();
    throw;
  }
}

MapTileWorkers::~MapTileWorkers() { end(); }

void MapTileWorkers::end() {
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mJobs.clear();
    mEnding = true;
  }
  mWake.notify_all();
  for (std::thread& thread : mThreads) thread.join();
  mThreads.clear();
}

void MapTileWorkers::post(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mJobs.push_back(std::move(job));
  }
  mWake.notify_one();
}

void MapTileWorkers::cancelAll() {
  std::unique_lock<std::mutex> lock(mMutex);
  mJobs.clear();
  mIdle.wait(lock, [this] { return mRunning == 0; });
}

int MapTileWorkers::suitableCount() {
  const unsigned processors = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(processors, 1u, 8u));
}

void MapTileWorkers::work() {
  std::unique_lock<std::mutex> lock(mMutex);
  for (;;) {
    mWake.wait(lock, [this] { return mEnding || !mJobs.empty(); });
    if (mEnding) return;
    std::function<void()> job = std::move(mJobs.front());
    mJobs.pop_front();
    ++mRunning;
    lock.unlock();
    // Nothing a job throws may leave the thread: that would end the
    // program.
    try {
      job();
    } catch (const std::exception& error) {
      logFailedJob(error.what());
    } catch (...) {
      logFailedJob("unknown error");
    }
    job = nullptr;  // what the job holds goes on this thread, outside the lock
    lock.lock();
    --mRunning;
    mIdle.notify_all();
  }
}
