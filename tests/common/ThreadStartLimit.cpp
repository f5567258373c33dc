/*
 * Replaces pthread_create for the whole process so a test can let a set number of threads start
 * and make later starts fail with EAGAIN. A ThreadStartLimit arms the limit, its destructor
 * disarms it, and refused() counts failed starts.
 */
#include "ThreadStartLimit.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>

namespace {

std::atomic<bool> gLimited{false};
std::atomic<int> gAllowed{0};
std::atomic<int> gRefused{0};

using CreateFunction = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

}  // namespace

// Found before the C library's (and a sanitizer's) by the dynamic linker.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*start)(void*), void* argument) noexcept {
  static const auto next = reinterpret_cast<CreateFunction>(dlsym(RTLD_NEXT, "pthread_create"));
  // fetch_sub returns the count before decrementing: with 2 allowed, the starts seeing 2 and 1
  // pass and the third, seeing 0, is refused.
  if (gLimited.load() && gAllowed.fetch_sub(1) <= 0) {
    gRefused.fetch_add(1);
    return EAGAIN;
  }
  if (next == nullptr) return ENOSYS;
  return next(thread, attributes, start, argument);
}

namespace testthreads {

ThreadStartLimit::ThreadStartLimit(int allowed) {
  gRefused.store(0);
  gAllowed.store(allowed);
  // The limit is switched on last, after the counters are set.
  gLimited.store(true);
}

ThreadStartLimit::~ThreadStartLimit() { gLimited.store(false); }

int ThreadStartLimit::refused() const { return gRefused.load(); }

}  // namespace testthreads
