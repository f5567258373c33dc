// Collects SDL_Log lines for the duration of a test.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

namespace guitest {

class SdlLogCapture {
 public:
  SdlLogCapture() {
    // Keeps the previous output function and its data so the destructor restores exactly them.
    SDL_LogGetOutputFunction(&mPrevious, &mPreviousData);
    SDL_LogSetOutputFunction(&SdlLogCapture::collect, this);
  }
  ~SdlLogCapture() { SDL_LogSetOutputFunction(mPrevious, mPreviousData); }
  SdlLogCapture(const SdlLogCapture&) = delete;
  SdlLogCapture& operator=(const SdlLogCapture&) = delete;

  std::vector<std::string> lines;

 private:
  // SDL hands back this object as the data pointer; category and priority are dropped and only the
  // message is kept.
  static void collect(void* self, int, SDL_LogPriority, const char* message) {
    static_cast<SdlLogCapture*>(self)->lines.push_back(message);
  }
  SDL_LogOutputFunction mPrevious = nullptr;
  void* mPreviousData = nullptr;
};

}  // namespace guitest
