// Where stored, empty and incompressible entries may sit among compressed ones. A solid
// chain must not be broken by a stored entry (some readers refuse every entry after it), so
// in a solid archive every entry with data is compressed and an empty one continues the
// chain without packed bytes; only empty entries before the chain begins stay stored.
#include <gtest/gtest.h>

#include <string>

#include "parsed_headers.h"
#include "sample_data.h"

namespace {

constexpr std::uint8_t kStored = 0x30;
constexpr std::uint32_t kSolidFlag = 0x0010;

// One letter per entry: t text, n noise, e empty, 1 one byte, p 8-bit stereo samples.
Bytes Content(char kind, std::uint32_t seed) {
  switch (kind) {
    case 't': return TextLike(4000, seed);
    case 'n': return NoiseBytes(3000, seed);
    case '1': return {static_cast<std::uint8_t>('a' + seed)};
    case 'p': return Pcm8(3000, 2, seed);
    default: return {};
  }
}

std::vector<WriterEntry> Entries(const std::string& layout) {
  std::vector<WriterEntry> entries(layout.size());
  for (std::size_t i = 0; i < layout.size(); ++i) {
    entries[i].name = std::to_string(i) + layout[i];
    entries[i].data = Content(layout[i], static_cast<std::uint32_t>(i + 1));
  }
  return entries;
}

struct Setting {
  const char* label;
  int level;
  bool solid;
  const char* password;
};

const Setting kSettings[] = {
    {"solid", 3, true, ""},
    {"solid enciphered", 5, true, "pw"},
    {"not solid", 3, false, ""},
    {"stored solid", 0, true, "pw"},
};

const char* const kLayouts[] = {
    "1tt", "t1t", "tt1",  // one byte at the start, middle and end
    "ett", "tet", "tte",  // empty
    "ntt", "tnt", "ttn",  // incompressible
    "eent", "te1ee", "n1e", "e", "ee1", "n",
    "p1p", "pep", "pnp", "np", "pn", "tpet1",  // multimedia neighbours
};

// What the headers must say: in a solid chain no stored entry after the first compressed
// one, and an empty entry in it carries the chain's method, the solid flag and no bytes.
void CheckHeaders(const std::vector<ParsedFile>& files, const std::vector<WriterEntry>& entries,
                  const Setting& s) {
  ASSERT_EQ(files.size(), entries.size());
  const std::uint8_t chainMethod = static_cast<std::uint8_t>(kStored + s.level);
  bool begun = false;
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i].name);
    const ParsedFile& f = files[i];
    const bool continues = (f.flags & kSolidFlag) != 0;
    if (s.level == 0) {
      EXPECT_EQ(f.method, kStored);
      EXPECT_FALSE(continues);
    } else if (!s.solid) {
      EXPECT_FALSE(continues);
      const char kind = entries[i].name.back();
      EXPECT_EQ(f.method, kind == 't' || kind == 'p' ? chainMethod : kStored);
    } else if (f.unpSize > 0) {
      EXPECT_EQ(f.method, chainMethod);
      EXPECT_EQ(continues, begun);
      EXPECT_GT(f.packSize, 0u);
      begun = true;
    } else {
      EXPECT_EQ(f.method, begun ? chainMethod : kStored);
      EXPECT_EQ(continues, begun);
      EXPECT_EQ(f.packSize, 0u);
    }
  }
}

}  // namespace

TEST(WriterSolidChain, NoStoredEntryBreaksTheChainAndEveryEntryReadsBack) {
  for (const Setting& s : kSettings) {
    for (const char* layout : kLayouts) {
      SCOPED_TRACE(std::string(s.label) + " " + layout);
      const std::vector<WriterEntry> entries = Entries(layout);
      WriterOptions options;
      options.level = s.level;
      options.solid = s.solid;
      options.password = s.password;
      options.keyWords = StandardKeyWords;
      Bytes archive;
      std::string error;
      std::vector<WrittenEntry> written;
      ASSERT_TRUE(WriteArchive(entries, options, archive, error, &written)) << error;
      bool solid = false;
      CheckHeaders(ParseStrictly(archive, solid), entries, s);
      EXPECT_EQ(solid, s.solid);
      const std::string path = SaveArchive(archive);
      for (std::size_t i = entries.size(); i-- > 0;) {
        Bytes out;
        ASSERT_TRUE(ReadBack(path, entries[i].name, s.password, out, StandardKeyWords))
            << entries[i].name << ": " << ArchiveErrorText(ArchiveFailure());
        EXPECT_EQ(out, entries[i].data) << entries[i].name;
        // The samples are coded as samples, so the neighbours above are what they claim.
        if (s.level > 0 && entries[i].name.back() == 'p') {
          EXPECT_GT(written[i].audioChannels, 0) << entries[i].name;
        }
      }
    }
  }
}
