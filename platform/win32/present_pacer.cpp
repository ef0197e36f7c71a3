// The waiting arithmetic of present_pacer.h: one refresh period less an eighth.
#include "platform/win32/present_pacer.h"

PresentPacer::PresentPacer(int refreshHz) {
  std::uint64_t periodNs =
      1000000000ull / static_cast<std::uint64_t>(refreshHz > 0 ? refreshHz : 60);
  gapNs_ = periodNs - periodNs / 8;
}

std::uint64_t PresentPacer::WaitBefore(std::uint64_t nowNs) const {
  if (!presented_) return 0;
  std::uint64_t since = nowNs > lastNs_ ? nowNs - lastNs_ : 0;
  return since >= gapNs_ ? 0 : gapNs_ - since;
}
