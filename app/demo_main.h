// The whole life of the program: start-up, the frame loop over the Timeline, shutdown.
// DemoMain runs the pieces below in order; a program that runs the show its own way
// (capture) calls them itself, with DemoSettings filled and the clocks made virtual.
#pragma once

#include "app/frame_stats.h"
#include "platform/win32/wintypes.h"

// The 640x360 band in the middle of the 640x480 back buffer.
extern const RECT LetterboxRect;

// Setup dialog, start-up, frame loop, shutdown; returns 0 on every path.
int DemoMain(HINSTANCE instance, int showCommand);

// Start-up after the settings are final (bitDepth still the list index): window, music,
// device, loading screen, banks, scene init, playback. False when it failed: the message
// has been shown and everything made so far released.
bool StartShow(HINSTANCE instance, int showCommand);
// StartShow's two halves, for a caller that must let the loading picture be seen between
// them (a browser shows nothing until the page's script returns): BeginShow up to the
// loading picture, FinishShow the banks, the scenes' init and playback. Each false as
// StartShow; FinishShow only after BeginShow succeeded.
bool BeginShow(HINSTANCE instance, int showCommand);
bool FinishShow();
// Takes the loop's start tick; call right before the first frame.
void StartFrameClock();
// One frame: tick, messages, SongPos, updates, clear, render, Present. Returns false
// once the quit flag is set (tested after Present, so that frame has been shown).
// `timing`, when given, receives the frame's start, Present call and Present return.
bool RunFrame(FrameTiming* timing = nullptr);
// Stops the music, shuts the scenes down in reverse order, releases everything.
void ShutdownShow();
