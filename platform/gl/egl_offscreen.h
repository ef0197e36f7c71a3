// An offscreen OpenGL 3.3 core context through EGL, for capture, replay and tests: Mesa's
// surfaceless platform first (no display server needed; llvmpipe where there is no GPU),
// then the default display. One context per process, shared by the GPU devices alive at
// the same time and destroyed with the last of them. Depends on EGL, gl_backend.h.
// Limits: single-threaded (the context is current on the thread that made it).
#pragma once

#include <string>

// Registers the EGL back end for GPU devices and makes HAL devices created afterwards
// use it (D3DForceRasterizer(Gpu)). `msaa`: samples per pixel (1: none). Returns false
// with `error` when no context can be made (then nothing is registered).
bool UseOffscreenGpuDevices(int msaa, std::string& error);

// The renderer string of the offscreen context ("llvmpipe (LLVM 15.0.6, 256 bits)"), or
// empty without one; for reports.
std::string OffscreenGpuRenderer();
