// A few threads that draw parts of the map's cached image while the main
// thread goes on with the window.
//
// Jobs run in the order they were posted, each on one of the threads. The
// threads sleep while there is nothing to do. A job that throws is dropped
// with a line on standard error; the thread goes on with the next one.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class MapTileWorkers {
 public:
  // Starts `threads` threads (at least one). When one of them cannot be
  // started (std::system_error, a thread limit) the others are ended
  // again and the error is thrown on.
  explicit MapTileWorkers(int threads);
  // Drops the jobs not started, waits for those running and ends the
  // threads.
  ~MapTileWorkers();
  MapTileWorkers(const MapTileWorkers&) = delete;
  MapTileWorkers& operator=(const MapTileWorkers&) = delete;

  void post(std::function<void()> job);
  // Drops the jobs not started yet and returns when no job runs any more.
  void cancelAll();
  int threads() const { return static_cast<int>(mThreads.size()); }

  // How many threads suit this machine: one per processor, at least one,
  // at most eight.
  static int suitableCount();

 private:
  void work();
  // Drops the jobs not started and joins the threads.
  void end();

  std::mutex mMutex;
  std::condition_variable mWake;  // a job was posted, or the end came
  std::condition_variable mIdle;  // a job ended
  std::deque<std::function<void()>> mJobs;
  int mRunning = 0;
  bool mEnding = false;
  std::vector<std::thread> mThreads;
};
