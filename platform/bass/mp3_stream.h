// Decoding an MP3 file as a stream of 16-bit stereo PCM at 44.1 kHz, with libmpg123.
// Depends on libmpg123. The output format is fixed and gapless decoding is on (encoder
// delay and padding removed by the LAME/Info tag), so a file decodes to the same number
// of bytes on every machine. Mono files are widened to stereo; files at another sample
// rate are refused rather than resampled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

constexpr long kMp3Rate = 44100;
constexpr int kMp3BytesPerFrame = 4;  // 16-bit stereo

class Mp3Stream {
 public:
  // Null, with `error` set, when the file cannot be opened, is not a regular file (a FIFO,
  // folder or device) or is not a usable MP3.
  static std::unique_ptr<Mp3Stream> Open(const std::string& path, std::string* error);
  ~Mp3Stream();
  Mp3Stream(const Mp3Stream&) = delete;
  Mp3Stream& operator=(const Mp3Stream&) = delete;

  // Decodes up to `size` bytes (whole frames) into `out`; returns how many. 0 means the
  // end: the song is over or the rest of the file cannot be decoded (a cut file ends
  // where its data ends).
  std::size_t Read(std::uint8_t* out, std::size_t size);
  bool AtEnd() const { return atEnd_; }

 private:
  Mp3Stream(void* handle, int fd) : handle_(handle), fd_(fd) {}
  void* handle_;
  int fd_;  // the file the decoder reads; it is ours to close
  bool atEnd_ = false;
};
