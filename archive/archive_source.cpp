#include "archive/archive_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::uint32_t ReadSource(const ArchiveSource& source, std::uint64_t offset, void* dest, std::uint32_t count) {
  if (offset >= source.size || count == 0) return 0;
  const std::uint64_t available = source.size - offset;
  const std::uint32_t wanted = available < count ? static_cast<std::uint32_t>(available) : count;
  if (source.memory) {
    std::memcpy(dest, source.memory + offset, wanted);
    return wanted;
  }
  std::uint32_t got = 0;
  while (got < wanted) {
    const ssize_t n = pread(source.fd, static_cast<std::uint8_t*>(dest) + got, wanted - got,
                            static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::uint32_t>(n);
  }
  return got;
}

bool OpenArchiveFile(const char* path, ArchiveSource& source, ArchiveIdentity& identity) {
  source = {};
  // A FIFO, folder or device is no archive: refused rather than waited on or read forever.
  // O_NONBLOCK keeps the open itself from waiting for a FIFO's writer; a regular file's reads
  // never wait, so the flag may stay.
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return false;
  }
  source.fd = fd;
  source.size = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
  identity = {};
  identity.path = path;
  identity.device = static_cast<std::uint64_t>(info.st_dev);
  identity.inode = static_cast<std::uint64_t>(info.st_ino);
  identity.modifiedSeconds = info.st_mtim.tv_sec;
  identity.modifiedNanoseconds = info.st_mtim.tv_nsec;
  identity.changedSeconds = info.st_ctim.tv_sec;
  identity.changedNanoseconds = info.st_ctim.tv_nsec;
  identity.size = source.size;
  return true;
}

void CloseArchiveFile(ArchiveSource& source) {
  if (source.fd >= 0) close(source.fd);
  source = {};
}
