// A picture of the whole soundtrack for eyes instead of ears: a log-frequency spectrogram
// above a waveform, with a line and the SongPos number at every part boundary, a tick at
// every bar line, and a red line where the show ends.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kvmusic {

// `interleaved` is 16-bit stereo at 44.1 kHz. Returns false with a reason on failure.
bool WriteOverviewPng(std::span<const std::int16_t> interleaved, const std::string& path, std::string* error);

}  // namespace kvmusic
