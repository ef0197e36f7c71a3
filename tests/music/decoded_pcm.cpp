/*
 * Provides test helpers around the show's Mp3Stream. DecodeMp3File reads the whole stream in 64
 * KiB chunks and reinterprets the bytes as 16-bit samples in host byte order. FirstFrameAbove
 * scans interleaved stereo, where frame f is samples 2f and 2f+1.
 */
#include "tests/music/decoded_pcm.h"

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/bass/mp3_stream.h"

std::optional<std::vector<std::int16_t>> DecodeMp3File(const std::string& path, std::string* error) {
  std::unique_ptr<Mp3Stream> stream = Mp3Stream::Open(path, error);
  if (!stream) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint8_t> chunk(1 << 16);
  while (std::size_t n = stream->Read(chunk.data(), chunk.size())) bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
  // An odd trailing byte is dropped.
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

bool WriteBytes(const std::string& path, std::span<const std::uint8_t> bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

std::int64_t FirstFrameAbove(std::span<const std::int16_t> interleaved, std::int64_t from, int threshold) {
  const auto frames = static_cast<std::int64_t>(interleaved.size() / 2);
  // A negative `from` starts the scan at frame 0; a threshold never reached returns -1.
  for (std::int64_t f = std::max<std::int64_t>(0, from); f < frames; ++f) {
    if (std::abs(interleaved[static_cast<std::size_t>(2 * f)]) >= threshold ||
        std::abs(interleaved[static_cast<std::size_t>(2 * f + 1)]) >= threshold) {
      return f;
    }
  }
  return -1;
}
