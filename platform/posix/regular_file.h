// Opening the files the programs read (the show's content, the tools' inputs) so that only
// a regular file is ever read: a FIFO, folder, device or socket in a file's place is refused
// at once, instead of blocking the program on an open or a read that never ends, or feeding
// it endless bytes.
// Depends on POSIX open and fstat only. Limits: the descriptor is checked, not the name, so a
// file swapped under the name after the open is read as it was when opened.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Opens `path` read-only (close-on-exec); the descriptor, or -1 with errno set: by the open,
// or to EINVAL when the path names something other than a regular file (after symbolic
// links). Opening never blocks, whatever the path names.
int OpenRegularFile(const char* path);

// Reads the whole regular file at `path` into `bytes`. False, with errno set, when it cannot
// be opened (as OpenRegularFile), is larger than `maxBytes` (EFBIG) or cannot be read whole.
bool ReadRegularFile(const char* path, std::vector<std::uint8_t>& bytes, std::uint64_t maxBytes);

// The reason a failed OpenRegularFile gives `error` (its errno), for messages.
std::string OpenFailureReason(int error);
