// Creating the one Direct3D device in the mode the setup dialog asked for, and the
// searches for a full-screen and a depth-stencil format.
#pragma once

#include <functional>
#include <string>

#include "platform/d3d8/d3d8.h"

// 0 on success, E_FAIL on failure (no message of its own beyond the format warnings).
HRESULT InitDevice(HWND window, int deviceType, bool fullScreen, UINT width, UINT height,
                   int bitDepth);
// The lowest-valued format of `width` x `height` that works at `bitDepth`, else at the
// other depth (after a warning), else D3DFMT_UNKNOWN. Asks the object in Direct3D.
D3DFORMAT FindFullscreenFormat(UINT width, UINT height, int bitDepth, D3DDEVTYPE deviceType);
// The first working depth-stencil format in order of preference, else 0 (after a message).
D3DFORMAT FindDepthStencilFormat(D3DDEVTYPE deviceType, D3DFORMAT adapterFormat);
int FormatBitDepth(D3DFORMAT format);  // 32 for the 8-bit-per-channel formats, else 16
// Sort order of candidate modes: format (as a signed number), then width, then height.
int CompareModes(const void* a, const void* b);
// Releases the device, then the object; safe at any time and when repeated.
void ReleaseDevice();

// How a HAL device comes to draw on the graphics processor. The program sets these before
// InitDevice (the back end is in a layer this one does not link): `begin` prepares device
// creation on the window's OpenGL context (false where the window has none), `end` undoes
// that after CreateDevice and returns a description of the device when it was made on the
// GPU. When that creation fails, InitDevice drops the window's context and makes the device
// as it would without one.
struct GpuDeviceHooks {
  std::function<bool(HWND window, bool fullScreen)> begin;
  std::function<std::string(bool madeOnGpu)> end;
};
void SetGpuDeviceHooks(GpuDeviceHooks hooks);
// What `end` said of the device made last; empty when it draws in software.
const std::string& GpuDeviceDescription();
