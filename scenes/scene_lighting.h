// The light and material records the scenes start from.
#pragma once

#include "platform/d3d8/d3d8.h"

// A white light of the given type: diffuse and specular (i, i, i, 0), no ambient, every
// other field zero.
D3DLIGHT8 WhiteLight(D3DLIGHTTYPE type, float intensity);

// The bright spot light just behind a camera at z -10, looking along +z (40° cone, 90°
// penumbra), that lights the model scenes.
D3DLIGHT8 CameraSpotLight();

// The faint, far-reaching point light that the model scenes carry round a wide circle.
D3DLIGHT8 WideOrbitLight();

// Linear table fog to white between depths 300 and 1000: the white section's far end.
void SetWhiteDistanceFog();

// White diffuse and specular (alpha 1), black ambient with alpha 1, no emission.
D3DMATERIAL8 WhiteMaterial(float power);
