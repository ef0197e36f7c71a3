/*
 * Turns hand-over records into a heard-byte count: Handed moves the anchor only when the total
 * grows, and Heard extrapolates from the latest anchor.
 */
#include "platform/bass/heard_clock.h"

#include <algorithm>

void HeardClock::Handed(std::uint64_t totalHanded, std::uint64_t nowNs) {
  if (totalHanded <= handed_ && anchored_) return;  // nothing new: keep the old anchor
  handed_ = totalHanded;
  anchorNs_ = nowNs;
  anchored_ = true;
}

std::uint64_t HeardClock::Heard(std::uint64_t nowNs) {
  if (!anchored_) return lastAnswer_;
  std::uint64_t sinceNs = nowNs > anchorNs_ ? nowNs - anchorNs_ : 0;
  // Bytes played since the anchor, in whole sample frames (4 bytes).
  unsigned __int128 played = static_cast<unsigned __int128>(sinceNs) * rate_ / 1000000000u;
  std::uint64_t playedBytes = static_cast<std::uint64_t>(std::min<unsigned __int128>(played, handed_));
  playedBytes -= playedBytes % 4;
  // E.g. depth 4096, 40960 handed, 10 ms later at 176,400 bytes/s: 1764 played, base 36864,
  // estimate 38628.
  std::uint64_t base = handed_ > depth_ ? handed_ - depth_ : 0;
  std::uint64_t estimate = std::min(base + playedBytes, handed_);
  lastAnswer_ = std::max(lastAnswer_, estimate);
  return lastAnswer_;
}
