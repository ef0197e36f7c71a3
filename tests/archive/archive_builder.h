// Test helper: archives assembled byte by byte (marker, main header, file headers with their
// packed data, other blocks), written to temporary files for ReadArchiveEntry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

Bytes ToBytes(const std::string& text);
std::uint32_t Crc32Of(const Bytes& bytes);

struct EntrySpec {
  std::string name;
  Bytes packed;                 // the data following the header
  std::uint32_t unpSize = 0;
  std::uint32_t fileCrc = 0;
  std::uint16_t flags = 0x8000;
  std::uint8_t unpVer = 20;
  std::uint8_t method = 0x30;
  Bytes afterName;              // inside the header after the name (an old-style comment)
  std::optional<std::uint16_t> headSize;  // instead of 32 + name + afterName
  std::optional<std::uint32_t> packSize;  // instead of packed.size()
};

// A stored entry holding `content`.
EntrySpec StoredEntry(const std::string& name, const Bytes& content);
// A compressed entry whose packed stream gives `content`.
EntrySpec PackedEntry(const std::string& name, const Bytes& stream, const Bytes& content);

class ArchiveBuilder {
 public:
  explicit ArchiveBuilder(bool solid = false, bool alternativeMarker = false,
                          std::uint16_t mainHeadSize = 13);
  ArchiveBuilder& Add(const EntrySpec& entry);
  // A block of another type, with `body` after its 7-byte head and optional data (flag 0x8000).
  ArchiveBuilder& Block(std::uint8_t type, std::uint16_t flags, const Bytes& body, const Bytes& data = {});
  ArchiveBuilder& Raw(const Bytes& bytes);
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

// A file in a fresh temporary folder, removed with it.
class TempFile {
 public:
  explicit TempFile(const Bytes& contents);
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const char* path() const { return path_.c_str(); }

 private:
  std::string dir_;
  std::string path_;
};

// The result of one ReadArchiveEntry call, with the buffer copied out and released.
struct ReadResult {
  int ok;
  bool dataNull;
  std::uint32_t size;
  Bytes data;
};
ReadResult ReadEntry(const char* archivePath, const char* name, const char* password = nullptr);
