// The loading screen, which also sets the device state the whole show inherits.
#pragma once

struct ID3DXMatrixStack;

extern ID3DXMatrixStack* MatrixStack;  // shared by every scene to build world matrices

void ShowLoadingScreen();
void ReleaseLoadingScreen();
