// The loading screen, which also sets the device state the whole show inherits.
#pragma once

struct ID3DXMatrixStack;

extern ID3DXMatrixStack* MatrixStack;  // shared by every scene to build world matrices

// Blacks out the screen, sets the letterbox viewport, the MatrixStack and the first device
// states, and shows loading.jpg on 3d\plane4x1.x. A missing picture or card only leaves
// the screen black; the result is false only when the MatrixStack could not be created,
// without which no scene can draw (LoadTextureBank then refuses to run as well).
bool ShowLoadingScreen();
void ReleaseLoadingScreen();
