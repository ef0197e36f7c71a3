// Recording a device's calls as a text trace (format "KTRACE 1") that kelvarin-replay
// plays back on either rasterizer. Depends on platform/d3d8/d3d8.h.
// A recording that starts after the device has been used first writes the complete
// device state as ordinary calls, so that a single frame replays on its own.
#pragma once

#include <cstdint>
#include <string>

#include "platform/d3d8/d3d8.h"

// Starts recording `device` into the file `path`; textures the trace uses are written as
// PNG files beside it. False (with `error` set) when the file cannot be created or a
// recording is already running on the device.
bool D3DTraceStartFile(IDirect3DDevice8* device, const std::string& path, std::string* error);

// Starts recording `device` into memory (scene unit tests read the lines back); textures
// are named but not written.
bool D3DTraceStartMemory(IDirect3DDevice8* device);

// Writes `frame SONGPOS`; the frame loop and capture call it before each frame's calls.
void D3DTraceFrame(IDirect3DDevice8* device, std::uint32_t songPos);

// While paused, the device's calls are not recorded (a capture records only the frames it
// writes). Stopping also ends a pause.
void D3DTraceSetPaused(IDirect3DDevice8* device, bool paused);

// With `on`, each `frame` line is followed by the complete device state, so that every
// frame of the trace replays on its own.
void D3DTraceStateAfterEachFrame(IDirect3DDevice8* device, bool on);

// Ends the recording; returns the text recorded in memory (empty for a file recording).
std::string D3DTraceStop(IDirect3DDevice8* device);
