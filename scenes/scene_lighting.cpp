/*
 * Builds the light and material records that the scenes copy and adjust, and sets the white fog.
 * The builders only fill records; nothing reaches the device until a scene calls SetLight or
 * SetMaterial.
 */
#include "scenes/scene_lighting.h"

#include "gfx/device.h"

D3DLIGHT8 WhiteLight(D3DLIGHTTYPE type, float intensity) {
  D3DLIGHT8 light{};
  light.Type = type;
  light.Diffuse = {intensity, intensity, intensity, 0.0f};
  light.Specular = {intensity, intensity, intensity, 0.0f};
  return light;
}

D3DLIGHT8 CameraSpotLight() {
  D3DLIGHT8 light = WhiteLight(D3DLIGHT_SPOT, 21.0f);
  light.Position = {0.0f, 0.0f, -10.0f};
  light.Direction = {0.0f, 0.0f, 1.0f};
  light.Range = 100.0f;
  light.Falloff = 1.0f;
  light.Attenuation0 = 1.0f;
  light.Theta = 0.6981317f;
  light.Phi = 1.5707964f;
  return light;
}

D3DLIGHT8 WideOrbitLight() {
  D3DLIGHT8 light = WhiteLight(D3DLIGHT_POINT, 1.0f);
  light.Range = 400.0f;
  // With only the squared term, strength is 1/(0.00005·d²), which is about 0.22 at distance 300.
  light.Attenuation2 = 0.00005f;
  return light;
}

D3DMATERIAL8 WhiteMaterial(float power) {
  D3DMATERIAL8 material{};
  material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
  material.Ambient = {0.0f, 0.0f, 0.0f, 1.0f};
  material.Specular = {1.0f, 1.0f, 1.0f, 1.0f};
  material.Power = power;
  return material;
}

void SetWhiteDistanceFog() {
  Device->SetRenderState(D3DRS_FOGENABLE, TRUE);
  Device->SetRenderState(D3DRS_FOGCOLOR, 0x00FFFFFFu);
  Device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
  // Fog distances are floats, passed through the DWORD render-state value as their bits.
  Device->SetRenderState(D3DRS_FOGSTART, D3DFloatBits(300.0f));
  Device->SetRenderState(D3DRS_FOGEND, D3DFloatBits(1000.0f));
}
