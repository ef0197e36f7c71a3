// libmpg123 set up for a fixed output format, decoding on demand.
#include "platform/bass/mp3_stream.h"

#include <mpg123.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "platform/posix/regular_file.h"

namespace {

bool LibraryReady() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] { ready = mpg123_init() == MPG123_OK; });
  return ready;
}

}  // namespace

std::unique_ptr<Mp3Stream> Mp3Stream::Open(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<Mp3Stream> {
    if (error) *error = path + ": " + why;
    return nullptr;
  };
  if (!LibraryReady()) return fail("the MP3 decoder cannot start");
  int err = MPG123_OK;
  mpg123_handle* mh = mpg123_new(nullptr, &err);
  if (!mh) return fail("the MP3 decoder cannot start");
  int fd = -1;
  auto close = [&](const std::string& why) {
    mpg123_delete(mh);
    if (fd >= 0) ::close(fd);
    return fail(why);
  };
  // Gapless: the encoder's delay and padding are cut by the Info tag. No automatic
  // resampling, and exactly one output format.
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0);
  mpg123_param(mh, MPG123_REMOVE_FLAGS, MPG123_AUTO_RESAMPLE, 0);
  mpg123_param(mh, MPG123_RESYNC_LIMIT, 2048, 0);
  mpg123_format_none(mh);
  if (mpg123_format(mh, kMp3Rate, MPG123_STEREO, MPG123_ENC_SIGNED_16) != MPG123_OK)
    return close("the MP3 decoder cannot produce 16-bit stereo");
  // The decoder reads a descriptor opened here, so that nothing but a regular file is read.
  fd = OpenRegularFile(path.c_str());
  if (fd < 0) return close("cannot be opened: " + OpenFailureReason(errno));
  if (mpg123_open_fd(mh, fd) != MPG123_OK) return close("cannot be opened");

  long rate = 0;
  int channels = 0, encoding = 0;
  if (mpg123_getformat(mh, &rate, &channels, &encoding) != MPG123_OK) {
    mpg123_close(mh);
    return close("is empty or not an MP3 file");
  }
  mpg123_frameinfo info{};
  if (mpg123_info(mh, &info) != MPG123_OK || info.rate != kMp3Rate || rate != kMp3Rate ||
      channels != MPG123_STEREO || encoding != MPG123_ENC_SIGNED_16) {
    mpg123_close(mh);
    return close("is not a 44.1 kHz MP3 file");
  }
  return std::unique_ptr<Mp3Stream>(new Mp3Stream(mh, fd));
}

Mp3Stream::~Mp3Stream() {
  auto* mh = static_cast<mpg123_handle*>(handle_);
  mpg123_close(mh);
  mpg123_delete(mh);
  close(fd_);
}

std::size_t Mp3Stream::Read(std::uint8_t* out, std::size_t size) {
  size -= size % kMp3BytesPerFrame;
  std::size_t total = 0;
  auto* mh = static_cast<mpg123_handle*>(handle_);
  while (!atEnd_ && total < size) {
    size_t done = 0;
    int result = mpg123_read(mh, out + total, size - total, &done);
    total += done;
    if (result == MPG123_NEW_FORMAT || result == MPG123_OK) {
      if (done == 0 && result == MPG123_OK) atEnd_ = true;  // no progress: give up
      continue;
    }
    atEnd_ = true;  // MPG123_DONE, or data that cannot be decoded
  }
  return total - total % kMp3BytesPerFrame;
}
