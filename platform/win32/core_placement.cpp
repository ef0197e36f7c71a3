/*
 * Reads at construction the cores the process may use, then on each call narrows the given threads
 * to those cores minus the caller's current core; with one allowed core, or an unreadable mask,
 * calls do nothing.
 */
#include "platform/win32/core_placement.h"

#include <pthread.h>

CorePlacement::CorePlacement() {
  CPU_ZERO(&allowed_);
  known_ = sched_getaffinity(0, sizeof allowed_, &allowed_) == 0 && CPU_COUNT(&allowed_) > 1;
}

void CorePlacement::KeepOffCallersCore(std::span<std::thread> threads) {
  if (!known_) return;
  const int core = sched_getcpu();
  // Skipped when the caller is still on the core already avoided, so repeated calls from one core
  // make no system calls.
  if (core < 0 || core == avoided_ || !CPU_ISSET(core, &allowed_)) return;
  cpu_set_t others = allowed_;
  CPU_CLR(core, &others);
  for (std::thread& thread : threads)
    pthread_setaffinity_np(thread.native_handle(), sizeof others, &others);
  avoided_ = core;
}
