// The archive writer: makes RAR 2.0 archives (marker, main header, one file header and
// packed data per entry) that the show's reader and other RAR 2.0 readers accept.
// Entries are stored or compressed (LZ or multimedia, chosen per entry), solid or not,
// optionally enciphered with the version-2.0 cipher. Depends on crc32.h, cipher.h and the
// write_* compressor of this folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/cipher.h"

enum class MultimediaChoice {
  Automatic,  // per entry, when a trial on a sample says it beats LZ
  Always,     // every compressed entry
  Never,
};

struct WriterEntry {
  std::string name;                 // stored as given (up to 259 bytes)
  std::vector<std::uint8_t> data;
  std::uint32_t dosTime = 0;        // DOS date and time
  std::uint32_t attributes = 0;     // as the host OS spells them
};

struct WriterOptions {
  int level = 3;                    // 0 stores everything; 1..5 compress harder
  bool solid = false;
  std::string password;             // empty: not enciphered
  CipherKeyWords keyWords = ShowKeyWords;
  bool altMarker = false;           // "Kemrod!" instead of the standard marker
  MultimediaChoice multimedia = MultimediaChoice::Automatic;
  std::uint8_t hostOs = 3;          // 0 DOS, 2 Win32, 3 Unix
};

// What became of one entry.
struct WrittenEntry {
  std::uint32_t packSize = 0;
  bool stored = false;
  int audioChannels = 0;            // 0: LZ (or stored)
  int tableSets = 0;
};

// Builds the whole archive in `out`. On failure returns false with a message in `error`
// (names too long or duplicated, entries too large, password too long).
bool WriteArchive(const std::vector<WriterEntry>& entries, const WriterOptions& options,
                  std::vector<std::uint8_t>& out, std::string& error,
                  std::vector<WrittenEntry>* written = nullptr);

// The DOS date and time (local fields given) as the header stores it; years are clamped to
// 1980..2107.
std::uint32_t DosTime(int year, int month, int day, int hour, int minute, int second);

// Channel count (1..4) that codes `data` best as multimedia, or 0 when LZ is better (or,
// with Always, the best count regardless). Decided on a sample.
int ChooseAudioChannels(const std::uint8_t* data, std::size_t size, MultimediaChoice choice,
                        int level);
