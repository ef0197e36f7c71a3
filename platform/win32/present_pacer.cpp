// The waiting arithmetic of present_pacer.h.
#include "platform/win32/present_pacer.h"

#include <algorithm>

PresentPacer::PresentPacer(int refreshHz, Mode mode)
    : mode_(mode),
      periodNs_(1000000000ull / static_cast<std::uint64_t>(refreshHz > 0 ? refreshHz : 60)) {}

std::uint64_t PresentPacer::WaitBefore(std::uint64_t nowNs) const {
  if (!presented_ || nowNs >= dueNs_) return 0;
  return std::min(dueNs_ - nowNs, periodNs_);
}

void PresentPacer::Presented(std::uint64_t handedNs, std::uint64_t returnedNs) {
  if (mode_ == Mode::DisplayWaits) {
    dueNs_ = returnedNs + periodNs_ - periodNs_ / 8;
  } else if (!presented_ || handedNs >= dueNs_ + periodNs_ || handedNs + periodNs_ < dueNs_) {
    // The first picture, one a whole beat late, or a clock that went back: a new beat.
    dueNs_ = handedNs + periodNs_;
  } else {
    dueNs_ += periodNs_;
  }
  presented_ = true;
}
