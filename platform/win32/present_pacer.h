// At most one picture per display refresh, also where the driver does not hold
// presentation back itself. Two ways, chosen by whether the present waits for the refresh:
// - It does (vertical sync): a picture waits until one refresh period, less an eighth for
//   timing jitter, after the previous present returned. The previous present returned at
//   a refresh, so the wait is nothing or a fraction of a millisecond, and a late frame is
//   never held back further.
// - It does not (a picture copied to the display server, a sync request the driver
//   accepts and ignores): pictures are handed over on a steady beat of one refresh period.
//   Counting from the return instead would add each present's own time to every period.
//   A picture late by part of a beat keeps the beat, so the next one comes that much
//   sooner; one late by a whole beat or more starts a new beat at its own moment.
// Depends on nothing; the caller sleeps.
#pragma once

#include <cstdint>

class PresentPacer {
 public:
  enum class Mode { DisplayWaits, SteadyBeat };

  // A refresh rate of 0 or less (unknown) counts as 60 Hz.
  PresentPacer(int refreshHz, Mode mode);
  // Nanoseconds to wait before presenting at `nowNs`; never more than one refresh period.
  std::uint64_t WaitBefore(std::uint64_t nowNs) const;
  // A picture was handed over at `handedNs` and the present returned at `returnedNs`.
  void Presented(std::uint64_t handedNs, std::uint64_t returnedNs);

 private:
  Mode mode_;
  std::uint64_t periodNs_;
  std::uint64_t dueNs_ = 0;  // when the next picture may be handed over
  bool presented_ = false;
};
