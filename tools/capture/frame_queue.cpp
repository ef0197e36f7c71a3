/*
 * Hands frames from the render loop to the writer under one mutex and one condition variable,
 * notified after every change. The render side calls Acquire then Submit, and the writer calls
 * Take then Return. inFlight_ counts a frame from its Acquire until its Return, so depth_ bounds
 * how many frames exist.
 */
#include "tools/capture/frame_queue.h"

#include <utility>

bool FrameQueue::Acquire(CapturedFrame& frame, bool (*stopped)()) {
  std::unique_lock lock(mutex_);
  const auto ready = [&] { return givenUp_ || inFlight_ < depth_; };
  if (stopped == nullptr) {
    changed_.wait(lock, ready);
  } else {
    // A signal handler cannot wake the wait: the stop is looked for between short waits.
    while (!changed_.wait_for(lock, std::chrono::milliseconds(20), ready))
      if (stopped()) return false;
  }
  if (givenUp_) return false;
  ++inFlight_;
  if (!spare_.empty()) {
    frame = std::move(spare_.back());
    spare_.pop_back();
  }
  // A reused frame keeps its pixel buffer but must lose the previous frame's flags and marks.
  frame.inRange = false;
  frame.stills.clear();
  return true;
}

void FrameQueue::Submit(CapturedFrame frame) {
  {
    std::lock_guard lock(mutex_);
    queued_.push_back(std::move(frame));
  }
  changed_.notify_all();
}

void FrameQueue::Close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  changed_.notify_all();
}

bool FrameQueue::WaitUntilWritten(std::chrono::milliseconds patience) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (givenUp_) return false;
    if (inFlight_ == 0) return true;
    const std::uint64_t before = returned_;
    // Each frame returned restarts the patience, so this fails only when the writer returns
    // nothing for a whole `patience`.
    if (!changed_.wait_for(lock, patience, [&] { return givenUp_ || inFlight_ == 0 || returned_ != before; }))
      return false;
  }
}

bool FrameQueue::Take(CapturedFrame& frame) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return givenUp_ || closed_ || !queued_.empty(); });
  // After Close, frames still queued are handed out; false comes only once the queue is empty.
  if (givenUp_ || queued_.empty()) return false;
  frame = std::move(queued_.front());
  queued_.pop_front();
  return true;
}

void FrameQueue::Return(CapturedFrame frame) {
  {
    std::lock_guard lock(mutex_);
    spare_.push_back(std::move(frame));
    --inFlight_;
    ++returned_;
  }
  changed_.notify_all();
}

void FrameQueue::GiveUp() {
  {
    std::lock_guard lock(mutex_);
    givenUp_ = true;
  }
  changed_.notify_all();
}
