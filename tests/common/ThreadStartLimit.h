// A thread limit for one test: while a ThreadStartLimit is in force,
// starting a thread (pthread_create, which std::thread uses) fails with
// EAGAIN after the allowed number of starts, as it does when the system's
// thread or process limit is reached. Link ThreadStartLimit.cpp into the
// test program; it takes pthread_create's place there and passes every
// start through while no limit is in force.
#pragma once

namespace testthreads {

class ThreadStartLimit {
 public:
  // The next `allowed` starts succeed, later ones fail.
  explicit ThreadStartLimit(int allowed);
  ~ThreadStartLimit();
  ThreadStartLimit(const ThreadStartLimit&) = delete;
  ThreadStartLimit& operator=(const ThreadStartLimit&) = delete;

  // Starts refused so far.
  int refused() const;
};

}  // namespace testthreads
