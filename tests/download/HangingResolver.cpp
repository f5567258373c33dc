#include "HangingResolver.h"

#include <dlfcn.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace {

std::mutex gMutex;
std::condition_variable gReleased;
unsigned gReleases = 0;  // a lookup waits for the next release after it began
int gWaiting = 0;

bool hangs(const char* name) {
  static const char kSuffix[] = ".hang.test";
  const size_t length = name ? std::strlen(name) : 0;
  return length >= sizeof kSuffix - 1 &&
         std::strcmp(name + length - (sizeof kSuffix - 1), kSuffix) == 0;
}

using LookupFunction = int (*)(const char*, const char*, const addrinfo*, addrinfo**);

}  // namespace

// Found before the C library's (and a sanitizer's) by the dynamic linker;
// libcurl's resolver thread calls it.
extern "C" int getaddrinfo(const char* name, const char* service, const addrinfo* hints,
                           addrinfo** result) {
  if (hangs(name)) {
    std::unique_lock<std::mutex> lock(gMutex);
    const unsigned releases = gReleases;
    ++gWaiting;
    gReleased.wait_for(lock, std::chrono::minutes(1), [&] { return gReleases != releases; });
    --gWaiting;
    return EAI_NONAME;
  }
  static const auto next = reinterpret_cast<LookupFunction>(dlsym(RTLD_NEXT, "getaddrinfo"));
  if (next == nullptr) return EAI_SYSTEM;
  return next(name, service, hints, result);
}

namespace download_test {

int hangingLookups() {
  std::lock_guard<std::mutex> lock(gMutex);
  return gWaiting;
}

void releaseHangingLookups() {
  {
    std::lock_guard<std::mutex> lock(gMutex);
    ++gReleases;
  }
  gReleased.notify_all();
}

}  // namespace download_test
