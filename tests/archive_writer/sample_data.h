// Deterministic test inputs of the kinds the writer meets: text, binary, PCM, noise.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/reader.h"
#include "archive/writer.h"

using Bytes = std::vector<std::uint8_t>;

Bytes TextLike(std::size_t size, std::uint32_t seed);
Bytes NoiseBytes(std::size_t size, std::uint32_t seed);
// Interleaved little-endian 16-bit PCM: a few sines per channel plus a little noise.
Bytes Pcm16(std::size_t frames, int channels, std::uint32_t seed);
// 8-bit samples, `channels` interleaved.
Bytes Pcm8(std::size_t frames, int channels, std::uint32_t seed);

// Writes `archive` to a file named after the running test; returns its path.
std::string SaveArchive(const Bytes& archive, const std::string& suffix = "");

// Reads one entry back through the show's reader; false when the read fails.
bool ReadBack(const std::string& path, const std::string& name, const char* password,
              Bytes& out, const CipherKeyWords& keys = ShowKeyWords);
