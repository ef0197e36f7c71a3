// The container side of the writer: headers with their CRCs, the choice between storing
// and compressing, solid chains, and the cipher over each entry's packed bytes.
#include <algorithm>
#include <cstring>
#include <map>

#include "archive/cipher.h"
#include "archive/crc32.h"
#include "archive/write_format.h"
#include "archive/write_stream.h"
#include "archive/writer.h"

namespace {

constexpr std::uint8_t kStandardMarker[7] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
constexpr std::uint8_t kAltMarker[7] = {'K', 'e', 'm', 'r', 'o', 'd', '!'};
constexpr std::uint8_t kMainBlock = 0x73;
constexpr std::uint8_t kFileBlock = 0x74;
constexpr std::uint16_t kMainSolid = 0x0008;
constexpr std::uint16_t kFileEnciphered = 0x0004;
constexpr std::uint16_t kFileSolid = 0x0010;
constexpr std::uint16_t kFileWindow1M = 0x0080;  // dictionary bits: 1024 KiB
constexpr std::uint16_t kHasData = 0x8000;
constexpr std::uint8_t kUnpackVersion = 20;
constexpr std::uint8_t kMethodStored = 0x30;
constexpr std::size_t kMaxName = 259;           // what the show's reader keeps of a name
constexpr std::size_t kMaxChainBytes = 1u << 31; // history positions stay 32-bit

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

std::uint32_t Crc32(const void* bytes, std::size_t count) {
  return ~Crc32Update(0xFFFFFFFFu, bytes, static_cast<std::uint32_t>(count));
}

// The header CRC is the low half of the CRC-32 of everything after the CRC field.
void SealHeader(std::vector<std::uint8_t>& out, std::size_t start) {
  const std::uint32_t crc = Crc32(out.data() + start + 2, out.size() - start - 2);
  out[start] = static_cast<std::uint8_t>(crc);
  out[start + 1] = static_cast<std::uint8_t>(crc >> 8);
}

// Names the reader would take for one another (slashes and ASCII case do not count).
std::string MatchKey(const std::string& name) {
  std::string key = name;
  for (char& c : key) {
    if (c == '\\' || c == '/') c = '_';
    else if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return key;
}

bool Validate(const std::vector<WriterEntry>& entries, const WriterOptions& options,
              std::string& error) {
  if (options.level < 0 || options.level > 5) {
    error = "compression level must be 0 to 5";
    return false;
  }
  if (options.password.size() > MaxPasswordLength ||
      options.password.find('\0') != std::string::npos) {
    error = "password must be at most 255 characters, without NUL";
    return false;
  }
  std::map<std::string, const std::string*> seen;
  std::size_t total = 0;
  for (const WriterEntry& e : entries) {
    if (e.name.empty() || e.name.size() > kMaxName || e.name.find('\0') != std::string::npos) {
      error = "entry name must be 1 to 259 bytes long: \"" + e.name + "\"";
      return false;
    }
    const auto [it, inserted] = seen.emplace(MatchKey(e.name), &e.name);
    if (!inserted) {
      error = "entries \"" + *it->second + "\" and \"" + e.name +
              "\" would be read under the same name";
      return false;
    }
    total += e.data.size();
    if (e.data.size() >= kMaxChainBytes || (options.solid && total >= kMaxChainBytes)) {
      error = "too much data: an entry (or a solid archive) must stay below 2 GiB";
      return false;
    }
  }
  return true;
}

// What becomes of each entry; every entry starts out stored.
struct Packed {
  explicit Packed(std::size_t n) : data(n), info(n), continues(n, false) {
    for (WrittenEntry& w : info) w.stored = true;
  }
  std::vector<std::vector<std::uint8_t>> data;  // the packed stream of a compressed entry
  std::vector<WrittenEntry> info;
  std::vector<bool> continues;  // carries the solid flag
};

// Codes `chain` as one stream of entries: every entry of a solid archive (each continuing
// the window, tables and predictor state of the one before), or a single entry on its own.
rarw::ChainOutput CompressEntries(const std::vector<WriterEntry>& entries,
                                  const std::vector<std::size_t>& chain,
                                  const std::vector<int>& channels, const WriterOptions& options) {
  std::vector<std::uint8_t> history;
  std::vector<rarw::ChainEntry> parts;
  for (std::size_t i : chain) {
    rarw::ChainEntry part;
    part.begin = static_cast<std::uint32_t>(history.size());
    history.insert(history.end(), entries[i].data.begin(), entries[i].data.end());
    part.end = static_cast<std::uint32_t>(history.size());
    part.audioChannels = channels[i];
    parts.push_back(part);
  }
  return rarw::CompressChain(history.data(), static_cast<std::uint32_t>(history.size()), parts,
                             rarw::LevelSettings(options.level), !options.password.empty());
}

void TakeCompressed(rarw::ChainOutput& out, std::size_t k, std::size_t i, int channels,
                    Packed& packed) {
  packed.data[i] = std::move(out.packed[k]);
  packed.info[i].stored = false;
  packed.info[i].audioChannels = channels;
  packed.info[i].tableSets = out.tableSets[k];
}

// Not solid: each entry is compressed alone and stored when that does not make it smaller.
void PackSeparately(const std::vector<WriterEntry>& entries,
                    const std::vector<std::size_t>& candidates, const std::vector<int>& channels,
                    const WriterOptions& options, Packed& packed) {
  for (std::size_t i : candidates) {
    rarw::ChainOutput out = CompressEntries(entries, {i}, channels, options);
    if (out.packed[0].size() < entries[i].data.size())
      TakeCompressed(out, 0, i, channels[i], packed);
  }
}

// Solid: a stored entry would break the chain for readers that insist on an unbroken one,
// so every entry with data goes through the compressor, even one that grows by a few bytes
// (it is then coded as literals). An empty entry after the chain has begun continues it
// without a single packed byte; one before it stays stored, as there is nothing yet to
// continue.
void PackSolid(const std::vector<WriterEntry>& entries, const std::vector<std::size_t>& chain,
               const std::vector<int>& channels, const WriterOptions& options, Packed& packed) {
  if (chain.empty()) return;
  rarw::ChainOutput out = CompressEntries(entries, chain, channels, options);
  for (std::size_t k = 0; k < chain.size(); ++k) {
    TakeCompressed(out, k, chain[k], channels[chain[k]], packed);
    packed.continues[chain[k]] = k > 0;
  }
  for (std::size_t i = chain.front() + 1; i < entries.size(); ++i) {
    if (!entries[i].data.empty()) continue;
    packed.info[i].stored = false;
    packed.continues[i] = true;
  }
}

void AppendFileHeader(std::vector<std::uint8_t>& out, const WriterEntry& e,
                      const WriterOptions& options, std::uint16_t flags, std::uint32_t packSize,
                      std::uint8_t method) {
  const std::size_t start = out.size();
  Put16(out, 0);
  out.push_back(kFileBlock);
  Put16(out, flags);
  Put16(out, static_cast<std::uint32_t>(32 + e.name.size()));
  Put32(out, packSize);
  Put32(out, static_cast<std::uint32_t>(e.data.size()));
  out.push_back(options.hostOs);
  Put32(out, Crc32(e.data.data(), e.data.size()));
  Put32(out, e.dosTime);
  out.push_back(kUnpackVersion);
  out.push_back(method);
  Put16(out, static_cast<std::uint32_t>(e.name.size()));
  Put32(out, e.attributes);
  out.insert(out.end(), e.name.begin(), e.name.end());
  SealHeader(out, start);
}

}  // namespace

std::uint32_t DosTime(int year, int month, int day, int hour, int minute, int second) {
  year = std::clamp(year, 1980, 2107);
  return static_cast<std::uint32_t>(year - 1980) << 25 | static_cast<std::uint32_t>(month) << 21 |
         static_cast<std::uint32_t>(day) << 16 | static_cast<std::uint32_t>(hour) << 11 |
         static_cast<std::uint32_t>(minute) << 5 | static_cast<std::uint32_t>(second / 2);
}

bool WriteArchive(const std::vector<WriterEntry>& entries, const WriterOptions& options,
                  std::vector<std::uint8_t>& out, std::string& error,
                  std::vector<WrittenEntry>* written) {
  out.clear();
  if (!Validate(entries, options, error)) return false;

  const std::size_t n = entries.size();
  std::vector<int> channels(n, 0);
  std::vector<std::size_t> candidates;
  for (std::size_t i = 0; i < n; ++i) {
    if (options.level == 0 || entries[i].data.empty()) continue;
    candidates.push_back(i);
    channels[i] = ChooseAudioChannels(entries[i].data.data(), entries[i].data.size(),
                                      options.multimedia, options.level);
  }

  Packed packed(n);
  if (options.solid) PackSolid(entries, candidates, channels, options, packed);
  else PackSeparately(entries, candidates, channels, options, packed);
  std::vector<WrittenEntry>& info = packed.info;

  out.insert(out.end(), options.altMarker ? kAltMarker : kStandardMarker,
             (options.altMarker ? kAltMarker : kStandardMarker) + 7);
  const std::size_t mainStart = out.size();
  Put16(out, 0);
  out.push_back(kMainBlock);
  Put16(out, options.solid ? kMainSolid : 0);
  Put16(out, 13);
  Put16(out, 0);
  Put32(out, 0);
  SealHeader(out, mainStart);

  const bool enciphered = !options.password.empty();
  for (std::size_t i = 0; i < n; ++i) {
    const WriterEntry& e = entries[i];
    std::vector<std::uint8_t> data = info[i].stored ? e.data : std::move(packed.data[i]);
    if (enciphered) {
      data.resize((data.size() + CipherBlockSize - 1) / CipherBlockSize * CipherBlockSize, 0);
      SetCipherKey(options.password.c_str(), options.keyWords);
      for (std::size_t b = 0; b < data.size(); b += CipherBlockSize) EncipherBlock(&data[b]);
    }
    std::uint16_t flags = kHasData | kFileWindow1M;
    if (enciphered) flags |= kFileEnciphered;
    if (packed.continues[i]) flags |= kFileSolid;
    const std::uint8_t method = info[i].stored
                                    ? kMethodStored
                                    : static_cast<std::uint8_t>(kMethodStored + options.level);
    AppendFileHeader(out, e, options, flags, static_cast<std::uint32_t>(data.size()), method);
    out.insert(out.end(), data.begin(), data.end());
    info[i].packSize = static_cast<std::uint32_t>(data.size());
  }
  if (written) *written = std::move(info);
  return true;
}
