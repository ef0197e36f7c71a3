// The audio library calls the show makes (interface version 0.8), over libmpg123 for
// decoding and SDL2 for output, plus a few marked extensions of our own.
// Depends on platform/win32/wintypes.h, mp3_stream.h, output_device.h, heard_clock.h.
// Limits: one stream at a time, MP3 files only, 44.1 kHz 16-bit stereo output.
// Positions are bytes of 16-bit stereo PCM that have been heard (never ahead of the
// sound, never backwards).
#pragma once

#include "platform/win32/wintypes.h"

using HSTREAM = DWORD;

constexpr DWORD BASS_ACTIVE_STOPPED = 0;
constexpr DWORD BASS_ACTIVE_PLAYING = 1;

DWORD BASS_GetVersion();  // 0x80000
// Device 0 is the system's default output, then every output SDL reports; where no
// audio driver works at all, device 0 is a silent device that still consumes in real time.
BOOL BASS_GetDeviceDescription(int device, char** description);
// `device` -1 also means the default output. Flags are accepted and not interpreted.
BOOL BASS_Init(int device, DWORD freq, DWORD flags, HWND window);
BOOL BASS_SetGlobalVolumes(int musicVolume, int sampleVolume, int streamVolume);
// Reading from memory is not offered. 0 when the file is missing, empty or not an MP3.
HSTREAM BASS_StreamCreateFile(BOOL fromMemory, const void* file, DWORD offset, DWORD length,
                              DWORD flags);
BOOL BASS_ChannelSetAttributes(DWORD handle, int freq, int volume, int pan);
BOOL BASS_Start();
BOOL BASS_StreamPlay(HSTREAM handle, BOOL flush, DWORD flags);
// 0xFFFFFFFF on error (unknown handle).
DWORD BASS_ChannelGetPosition(DWORD handle);
BOOL BASS_Stop();
void BASS_Free();

// ---- Project extensions -----------------------------------------------------------------
// BASS_ACTIVE_PLAYING from BASS_StreamPlay until every decoded byte has been heard;
// BASS_ACTIVE_STOPPED before, after, and for an unknown handle.
DWORD BASS_ChannelIsActive(DWORD handle);
// Replaces the heard position of every stream by `bytes` (a virtual clock for capture and
// tests); the stream then counts as playing once BASS_StreamPlay was called.
void BASS_SetVirtualPosition(DWORD bytes);
void BASS_ClearVirtualPosition();
// TRUE before BASS_Init: no output device is opened at all and nothing is decoded for
// output (capture reads the song itself). Positions then come only from the virtual clock.
void BASS_SetNoOutput(BOOL noOutput);
