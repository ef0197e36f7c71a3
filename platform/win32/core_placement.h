// Keeping helper threads off the core of the thread that wakes them. A thread woken after
// a long sleep is often put by the scheduler on the very core that woke it (seen on
// virtual machines, where a 2-thread job then ran no faster than on 1 thread), and there
// it only takes turns with the thread that is waiting for it.
// Linux only; depends on nothing else.
#pragma once

#include <sched.h>

#include <thread>
#include <span>

class CorePlacement {
 public:
  // The cores the process may use, as the constructing thread sees them.
  CorePlacement();
  // Lets `threads` run on any of those cores but the caller's, where that leaves one.
  // Cheap when the caller is on the same core as last time.
  void KeepOffCallersCore(std::span<std::thread> threads);

 private:
  cpu_set_t allowed_;
  bool known_;
  int avoided_ = -1;  // the core the threads were last kept off, -1 none
};
