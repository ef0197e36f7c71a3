// Numbers that tie the setup dialog's template to the code that runs it.
#pragma once

constexpr int IDD_SETUP = 101;         // the setup dialog template
constexpr int IDB_BANNER = 108;        // the banner across its top (372 x 46, 24-bit)
constexpr int IDC_FULLSCREEN = 1011;   // radio "&Fullscreen"
constexpr int IDC_WINDOWED = 1014;     // radio "&Windowed"
constexpr int IDC_NOSOUND = 1027;      // check box "&No sound"
constexpr int IDC_SOUNDDEVICE = 1031;  // drop-down list of sound devices
constexpr int IDC_BITDEPTH = 1032;     // drop-down list "16 bpp", "32 bpp"
constexpr int IDC_DEVICETYPE = 1033;   // drop-down list of Direct3D device types
