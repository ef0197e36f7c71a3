// The one graphics device of the show and the object it was created from.
#pragma once

struct IDirect3D8;
struct IDirect3DDevice8;

extern IDirect3D8* Direct3D;       // empty until InitDevice, emptied by ReleaseDevice
extern IDirect3DDevice8* Device;   // every drawing procedure draws with this
