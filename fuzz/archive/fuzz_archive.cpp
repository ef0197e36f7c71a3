// Drives the archive reader with arbitrary archive bytes held in memory, entry names and
// passwords, and sequences of reads of one archive, so that reads that continue the solid
// state of the read before them are fuzzed too. Every read of a sequence must give what the
// same read gives from scratch, and a check of the entry without its bytes the read's verdict.
// Input: [options][name length][password length][name][password][archive bytes]; option
// bit 0 picks the standard initial key words, bits 1-2 the order of the sequence, bit 3
// leaves the password out of every other read.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "archive/entry_list.h"
#include "archive/reader.h"

namespace {

struct Outcome {
  int ok;
  std::uint32_t size;
  std::uint32_t sum;  // a digest of the bytes, enough to tell two results apart
  ArchiveError error;
  bool operator==(const Outcome&) const = default;
};

std::uint64_t Generation = 0;

// A check of the entry without its bytes: it must succeed or fail as the read does.
Outcome Check(const std::uint8_t* archive, std::size_t size, std::uint64_t generation, const std::string& name,
              const std::string& password, bool standardKeys) {
  std::uint32_t outSize = 0;
  Outcome o{};
  o.ok = TestArchiveEntryInMemory(&outSize, name.c_str(), {archive, size, generation},
                                  password.empty() ? nullptr : password.c_str(),
                                  standardKeys ? StandardKeyWords : ShowKeyWords);
  if (!o.ok && outSize != 0) std::abort();
  o.size = outSize;
  o.error = ArchiveFailure();
  return o;
}

bool SameVerdict(const Outcome& a, const Outcome& b) { return a.ok == b.ok && a.size == b.size && a.error == b.error; }

Outcome Read(const std::uint8_t* archive, std::size_t size, std::uint64_t generation, const std::string& name,
             const std::string& password, bool standardKeys) {
  std::uint8_t* data = nullptr;
  std::uint32_t outSize = 0;
  const ArchiveInMemory memory{archive, size, generation};
  Outcome o{};
  o.ok = ReadArchiveEntryInMemory(&data, &outSize, name.c_str(), memory, password.empty() ? nullptr : password.c_str(),
                                  standardKeys ? StandardKeyWords : ShowKeyWords);
  if (o.ok ? data == nullptr : (data != nullptr || outSize != 0)) std::abort();
  o.size = outSize;
  o.error = ArchiveFailure();
  for (std::uint32_t i = 0; i < outSize; ++i) o.sum = o.sum * 31 + data[i];  // the whole buffer is addressable
  std::free(data);
  return o;
}

// Sequences are read from archives of a few entries whose sizes are modest; others get two
// plain reads (a decoder fed junk may be asked for megabytes, which would slow every run).
constexpr std::size_t SequenceEntries = 4;
constexpr std::uint64_t SequenceBytes = 1 << 18;
// Archives whose entries claim more than this together get the first read only: enough for
// one read to wrap the decoder's window, while the bulk of the runs stays small.
constexpr std::uint64_t PlainReadBytes = 3 << 20;

// The entries to read, in the order the options pick.
std::vector<std::string> Sequence(const ArchiveListing& listing, const std::string& given, unsigned order) {
  std::vector<std::string> names;
  std::uint64_t claimed = 0;
  for (const ArchiveEntryInfo& e : listing.entries) claimed += e.unpSize;
  if (listing.entries.size() < 2 || claimed > SequenceBytes) {
    for (std::size_t i = 0; i < listing.entries.size() && i < 2; ++i) names.push_back(listing.entries[i].name);
    return names;
  }
  for (std::size_t i = 0; i < listing.entries.size() && i < SequenceEntries; ++i) names.push_back(listing.entries[i].name);
  if (names.size() < 2) return names;
  std::vector<std::string> sequence;
  switch (order) {
    case 0: sequence = names; break;                                       // stream order
    case 1: sequence.assign(names.rbegin(), names.rend()); break;           // backwards
    case 2:                                                                 // skipping ahead, then back
      for (std::size_t i = 0; i < names.size(); i += 2) sequence.push_back(names[i]);
      for (std::size_t i = 1; i < names.size(); i += 2) sequence.push_back(names[i]);
      break;
    default:  // the last one twice, the given name, then the second
      sequence = {names.back(), names.back(), given, names[1]};
  }
  return sequence;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const bool standardKeys = data[0] & 1;
  const unsigned order = (data[0] >> 1) & 3;
  const bool alternatePassword = data[0] & 8;
  const std::size_t nameLength = data[1], passwordLength = data[2];
  if (size < 3 + nameLength + passwordLength) return 0;
  const std::string name(reinterpret_cast<const char*>(data + 3), nameLength);
  // The key set-up is a fixed function of the password whose cost grows with its length (a
  // fifth of a millisecond per read for 17 characters, and every read of an enciphered entry
  // makes it); two characters, one pair of them, take every path of it.
  const std::string password(reinterpret_cast<const char*>(data + 3 + nameLength), std::min<std::size_t>(passwordLength, 2));
  const std::uint8_t* archive = data + 3 + nameLength + passwordLength;
  const std::size_t archiveSize = size - 3 - nameLength - passwordLength;

  const Outcome first = Read(archive, archiveSize, ++Generation, name, password, standardKeys);
  ArchiveListing listing;
  ListArchiveEntriesInMemory({archive, archiveSize, Generation}, listing);
  std::uint64_t claimed = 0;
  for (const ArchiveEntryInfo& e : listing.entries) claimed += e.unpSize;
  if (claimed > PlainReadBytes) return 0;
  const std::vector<std::string> sequence = Sequence(listing, name, order);

  // The sequence on one generation, so that each read may continue the one before it...
  const std::uint64_t continued = ++Generation;
  std::vector<Outcome> outcomes;
  for (std::size_t i = 0; i < sequence.size(); ++i) {
    const std::string& pw = alternatePassword && i % 2 ? std::string() : password;
    outcomes.push_back(Read(archive, archiveSize, continued, sequence[i], pw, standardKeys));
  }
  // ...and each read again from scratch (the first read is one of them when it matches),
  // every other one only checked, which must give the read's verdict.
  for (std::size_t i = 0; i < sequence.size(); ++i) {
    const std::string& pw = alternatePassword && i % 2 ? std::string() : password;
    if (i % 2) {
      if (!SameVerdict(Check(archive, archiveSize, ++Generation, sequence[i], pw, standardKeys), outcomes[i]))
        std::abort();
    } else if (sequence[i] == name && pw == password) {
      if (!(first == outcomes[i])) std::abort();
    } else if (!(Read(archive, archiveSize, ++Generation, sequence[i], pw, standardKeys) == outcomes[i])) {
      std::abort();
    }
  }
  return 0;
}
