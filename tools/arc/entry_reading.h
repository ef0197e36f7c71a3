// kelvarin-arc: reading entries and listings on behalf of the commands, with their messages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/entry_list.h"
#include "tools/arc/arc_options.h"

// Reads one entry through ReadArchiveEntry (or the standard key words when asked for) into
// `bytes` (null: only tested). On failure prints why and returns false.
bool ReadEntry(const ArcOptions& options, const std::string& archive, const std::string& name,
               std::vector<std::uint8_t>* bytes);

// Lists an archive. On failure prints why; `listing` then holds the entries seen before.
bool ListEntries(const std::string& archive, ArchiveListing& listing);
