/*
 * Assembles archive images in memory and hands them to the archive reader. The constructor writes
 * the marker and main header. Add, Block and Raw then each append at the end, so calls must come
 * in the order the bytes should appear. Every multi-byte field is little-endian. TempFile writes
 * the finished bytes into a fresh temporary folder, and ReadEntry runs ReadArchiveEntry on such a
 * file and copies its result out.
 */
#include "tests/archive/archive_builder.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "archive/crc32.h"
#include "archive/reader.h"

namespace {

// Writes the low byte first and keeps only the low 16 bits: 0x12345 writes 45 23.
void PutU16(Bytes& out, std::uint32_t v) {
  out.push_back(std::uint8_t(v));
  out.push_back(std::uint8_t(v >> 8));
}
void PutU32(Bytes& out, std::uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

}  // namespace

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Starting from all ones and inverting the result gives the usual CRC-32.
std::uint32_t Crc32Of(const Bytes& bytes) {
  return ~Crc32Update(0xFFFFFFFFu, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

EntrySpec StoredEntry(const std::string& name, const Bytes& content) {
  EntrySpec e;
  e.name = name;
  e.packed = content;
  e.unpSize = static_cast<std::uint32_t>(content.size());
  e.fileCrc = Crc32Of(content);
  return e;
}

// Size and CRC describe the content, while the bytes after the header are the packed stream.
EntrySpec PackedEntry(const std::string& name, const Bytes& stream, const Bytes& content) {
  EntrySpec e = StoredEntry(name, content);
  e.packed = stream;
  e.method = 0x33;
  return e;
}

ArchiveBuilder::ArchiveBuilder(bool solid, bool alternativeMarker, std::uint16_t mainHeadSize) {
  bytes_ = alternativeMarker ? ToBytes("Kemrod!") : Bytes{0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
  PutU16(bytes_, 0);
  bytes_.push_back(0x73);
  PutU16(bytes_, solid ? 0x0008 : 0);
  // Written as given. The fields come to 13 bytes, so a smaller value adds no padding, and the
  // size field then disagrees with the bytes written.
  PutU16(bytes_, mainHeadSize);
  PutU16(bytes_, 0);
  PutU32(bytes_, 0);
  for (int i = 13; i < mainHeadSize; ++i) bytes_.push_back(0xCC);  // an archive comment
}

ArchiveBuilder& ArchiveBuilder::Add(const EntrySpec& e) {
  // The fixed fields are 32 bytes, so a name "a.txt" with no afterName gives 37. The overrides
  // change only the size fields, not the bytes written.
  const std::size_t natural = 32 + e.name.size() + e.afterName.size();
  PutU16(bytes_, 0);
  bytes_.push_back(0x74);
  PutU16(bytes_, e.flags);
  PutU16(bytes_, e.headSize.value_or(static_cast<std::uint16_t>(natural)));
  PutU32(bytes_, e.packSize.value_or(static_cast<std::uint32_t>(e.packed.size())));
  PutU32(bytes_, e.unpSize);
  bytes_.push_back(2);  // host OS
  PutU32(bytes_, e.fileCrc);
  PutU32(bytes_, 0);  // time
  bytes_.push_back(e.unpVer);
  bytes_.push_back(e.method);
  PutU16(bytes_, static_cast<std::uint32_t>(e.name.size()));
  PutU32(bytes_, 0x20);  // attributes
  bytes_.insert(bytes_.end(), e.name.begin(), e.name.end());
  bytes_.insert(bytes_.end(), e.afterName.begin(), e.afterName.end());
  bytes_.insert(bytes_.end(), e.packed.begin(), e.packed.end());
  return *this;
}

ArchiveBuilder& ArchiveBuilder::Block(std::uint8_t type, std::uint16_t flags, const Bytes& body, const Bytes& data) {
  Bytes head;
  PutU16(head, 0);
  head.push_back(type);
  PutU16(head, flags);
  const bool hasData = (flags & 0x8000) != 0;
  // Head size counts 7, plus 4 when flag 0x8000 is set, plus the body, but not the data: a 3-byte
  // body with data gives 14.
  PutU16(head, static_cast<std::uint32_t>(7 + (hasData ? 4 : 0) + body.size()));
  if (hasData) PutU32(head, static_cast<std::uint32_t>(data.size()));
  head.insert(head.end(), body.begin(), body.end());
  head.insert(head.end(), data.begin(), data.end());
  return Raw(head);
}

ArchiveBuilder& ArchiveBuilder::Raw(const Bytes& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

TempFile::TempFile(const Bytes& contents) {
  std::string pattern = (std::filesystem::temp_directory_path() / "kv-archive-XXXXXX").string();
  // mkdtemp fills in the XXXXXX inside the string's own buffer.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  dir_ = pattern;
  path_ = dir_ + "/archive.rar";
  std::FILE* f = std::fopen(path_.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot create " + path_);
  if (!contents.empty()) std::fwrite(contents.data(), 1, contents.size(), f);
  std::fclose(f);
}

TempFile::~TempFile() {
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

ReadResult ReadEntry(const char* archivePath, const char* name, const char* password) {
  // Preset so a test can tell whether ReadArchiveEntry wrote data and size.
  std::uint8_t* data = reinterpret_cast<std::uint8_t*>(1);  // must be overwritten
  std::uint32_t size = 12345;
  ReadResult r{};
  r.ok = ReadArchiveEntry(&data, &size, name, archivePath, password);
  r.dataNull = data == nullptr;
  r.size = size;
  if (data) r.data.assign(data, data + size);
  std::free(data);
  return r;
}
