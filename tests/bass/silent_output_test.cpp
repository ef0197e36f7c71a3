// The silent device consumes sound at the pace of a real one and stops when told.
#include "platform/bass/output_device.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

TEST(SilentOutput, ConsumesNoFasterThanRealTimeAndNothingAfterStop) {
  std::atomic<std::uint64_t> taken{0};
  auto device = OpenSilentOutput([&](std::uint8_t*, std::size_t bytes) { taken += bytes; });
  ASSERT_TRUE(device);
  EXPECT_EQ(taken.load(), 0u);  // nothing before Start
  auto start = std::chrono::steady_clock::now();
  device->Start();
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  device->Stop();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::uint64_t atStop = taken.load();
  // It runs one slice (10 ms) ahead of the clock, in whole sample frames.
  EXPECT_GT(atStop, 0u);
  EXPECT_LE(atStop, static_cast<std::uint64_t>(seconds * 176400) + device->DepthBytes() + 4);
  EXPECT_EQ(atStop % 4, 0u);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(taken.load(), atStop);
}

}  // namespace
