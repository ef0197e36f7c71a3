// A windowless device on the reference rasterizer for tests: Device and Direct3D are set
// while an instance lives and released when it goes.
#pragma once

#include "gfx/device.h"

class HeadlessDevice {
 public:
  HeadlessDevice();
  ~HeadlessDevice();
  HeadlessDevice(const HeadlessDevice&) = delete;
  HeadlessDevice& operator=(const HeadlessDevice&) = delete;
  bool ok() const { return Device != nullptr; }
};
