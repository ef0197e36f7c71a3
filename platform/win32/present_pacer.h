// At most one picture per display refresh, also where the driver does not hold
// presentation back itself (no vertical sync, or a sync request it accepts and ignores):
// a picture waits until one refresh period, less an eighth for timing jitter, after the
// previous one returned. Where the driver does wait for the refresh, the previous present
// returned at a refresh, so the wait is nothing or a fraction of a millisecond, and a late
// frame is never held back further. Depends on nothing; the caller sleeps.
#pragma once

#include <cstdint>

class PresentPacer {
 public:
  // A refresh rate of 0 or less (unknown) counts as 60 Hz.
  explicit PresentPacer(int refreshHz);
  // Nanoseconds to wait before presenting at `nowNs`.
  std::uint64_t WaitBefore(std::uint64_t nowNs) const;
  // A present returned at `nowNs`.
  void Presented(std::uint64_t nowNs) {
    lastNs_ = nowNs;
    presented_ = true;
  }

 private:
  std::uint64_t gapNs_;
  std::uint64_t lastNs_ = 0;
  bool presented_ = false;
};
