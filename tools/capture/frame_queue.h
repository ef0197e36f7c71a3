// The hand-over between the render loop and the writer thread: a bounded queue of frames
// whose buffers go round in a pool, so that rendering runs at most a few frames ahead of
// writing, memory stays that of a few frames whatever the length of the run, and no
// frame's buffer is allocated anew.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

struct CapturedFrame {
  bool inRange = false;                     // goes to the video and the frames folder
  std::vector<std::uint32_t> stills;        // the --at marks this frame answers
  std::vector<std::uint32_t> pixels;        // the whole back buffer, as rendered
};

class FrameQueue {
 public:
  // At most `depth` frames are handed out, queued or being written at once.
  explicit FrameQueue(std::size_t depth) : depth_(depth == 0 ? 1 : depth) {}

  // Render side: waits until fewer than `depth` frames are on their way, then hands out a
  // frame, a returned one when there is one (its buffer is reused). False once the writer
  // has given up, or when `stopped` (asked every few milliseconds while waiting) says so.
  bool Acquire(CapturedFrame& frame, bool (*stopped)() = nullptr);
  void Submit(CapturedFrame frame);
  // No more frames will come; the writer drains what is queued.
  void Close();
  // After Close: waits until the writer has written every frame handed out. False when it
  // wrote none for `patience` (it is stuck on its output) or gave up.
  bool WaitUntilWritten(std::chrono::milliseconds patience);

  // Writer side: the next frame in order; false when closed and drained, or given up.
  bool Take(CapturedFrame& frame);
  // The frame is written: its buffer goes back to the render side.
  void Return(CapturedFrame frame);
  // The writer stops (it failed): Acquire fails from now on.
  void GiveUp();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t depth_;
  std::size_t inFlight_ = 0;
  std::uint64_t returned_ = 0;  // frames written so far, to tell a slow writer from a stuck one
  std::deque<CapturedFrame> queued_;
  std::vector<CapturedFrame> spare_;
  bool closed_ = false;
  bool givenUp_ = false;
};
