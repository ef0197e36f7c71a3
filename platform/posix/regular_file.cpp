// Opening and reading only regular files: O_NONBLOCK for the open, fstat on the descriptor.
// Depends on POSIX open, fstat, fcntl and read; see regular_file.h for the limits.
#include "platform/posix/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

int OpenRegularFile(const char* path) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat info {};
  const bool examined = fstat(fd, &info) == 0;
  if (!examined || !S_ISREG(info.st_mode)) {
    const int error = examined ? EINVAL : errno;
    close(fd);
    errno = error;
    return -1;
  }
  // Reads of a regular file never wait anyway; the flag goes so that nothing else sees it.
  const int flags = fcntl(fd, F_GETFL);
  if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

bool ReadRegularFile(const char* path, std::vector<std::uint8_t>& bytes, std::uint64_t maxBytes) {
  bytes.clear();
  const int fd = OpenRegularFile(path);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = fstat(fd, &info) == 0;
  if (ok && static_cast<std::uint64_t>(info.st_size) > maxBytes) {
    errno = EFBIG;
    ok = false;
  }
  if (ok) bytes.resize(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = EIO;  // cut shorter since it was measured
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  const int error = errno;
  close(fd);
  if (!ok) {
    bytes.clear();
    errno = error;
  }
  return ok;
}

std::string OpenFailureReason(int error) {
  return error == EINVAL ? "not a regular file" : std::strerror(error);
}
