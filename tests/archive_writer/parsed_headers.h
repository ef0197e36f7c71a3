// The file headers of a written archive, walked as a strict reader walks them (every header
// CRC checked on the way), for tests that look at what the writer put in them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sample_data.h"

struct ParsedFile {
  std::uint32_t flags, packSize, unpSize, host, crc, time, attributes;
  std::uint8_t unpVer, method;
  std::string name;
};

// Reports every inconsistency as a test failure; `solid` receives the main header's flag.
std::vector<ParsedFile> ParseStrictly(const Bytes& archive, bool& solid);

std::uint32_t Crc32Of(const std::uint8_t* bytes, std::size_t count);
