// The show's GPU path: hooks for InitDevice that put the HAL device's drawing on the
// window's OpenGL context through the GL back end, drawn at the window's own pixel size
// (full screen: the display's, the 4:3 picture centred with its aspect kept) while the
// show still sees 640x480, and presented by copying into the window and swapping.
// Only the program links it (the back end brings the real Direct3D layer with it).
#pragma once

// Installs the hooks; `msaa` samples a pixel (1: none; at most what the GPU offers).
void InstallGpuDeviceHooks(int msaa);
