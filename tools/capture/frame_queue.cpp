#include "tools/capture/frame_queue.h"

#include <utility>

bool FrameQueue::Acquire(CapturedFrame& frame) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return givenUp_ || inFlight_ < depth_; });
  if (givenUp_) return false;
  ++inFlight_;
  if (!spare_.empty()) {
    frame = std::move(spare_.back());
    spare_.pop_back();
  }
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

bool FrameQueue::Take(CapturedFrame& frame) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return givenUp_ || closed_ || !queued_.empty(); });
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
