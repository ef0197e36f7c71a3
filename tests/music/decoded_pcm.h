// Test helper: decodes an MP3 file through the show's own decoder (gapless, 44.1 kHz 16-bit
// stereo), so the tests see exactly the bytes the song clock will count.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Interleaved stereo samples, or nothing (with a message in `error`) when the file cannot be decoded.
std::optional<std::vector<std::int16_t>> DecodeMp3File(const std::string& path, std::string* error);

// Writes `bytes` to `path`; false on failure.
bool WriteBytes(const std::string& path, std::span<const std::uint8_t> bytes);

// The first frame at or after `from` whose magnitude on either channel reaches `threshold`,
// or -1.
std::int64_t FirstFrameAbove(std::span<const std::int16_t> interleaved, std::int64_t from, int threshold);
