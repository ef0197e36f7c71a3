// Tests of the GPU back end: the same calls on a reference device and a GPU device
// (offscreen EGL), and the comparison of their pictures. Skips the test with a message
// when no OpenGL 3.3 context can be made.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/raster/render_fixture.h"

// Makes GPU devices (HAL) available to the test; false (after GTEST_SKIP's message is
// prepared in `why`) when there is no context.
bool GpuAvailable(std::string& why, int msaa = 1);

// How far two pictures of 0x00RRGGBB pixels are apart.
struct PictureDifference {
  double psnr = 0.0;             // over the three channels; infinity when equal
  double withinTolerance = 0.0;  // share of pixels whose channels all differ by <= tolerance
  int largest = 0;               // largest channel difference
};
PictureDifference Compare(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b,
                          int tolerance);

// A reference device and a GPU device with the same options.
struct DevicePair {
  explicit DevicePair(DeviceOptions options);
  RenderFixture reference;
  RenderFixture gpu;
  // Runs `draw` on both devices.
  void Both(const std::function<void(RenderFixture&)>& draw);
};

// Writes both pictures and their difference (amplified) to <build>/gl-actual/NAME-*.png, so
// that a failure can be looked at.
void WriteFailedPair(const std::string& name, const std::vector<std::uint32_t>& reference,
                     const std::vector<std::uint32_t>& gpu, int width);
