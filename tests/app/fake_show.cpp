/*
 * Test doubles for the scenes and asset banks. Each fake scene and bank call appends a line to
 * CallLog instead of drawing or loading, so tests can check the order of calls. The load calls
 * return the flags in Banks, which makes loading succeed or fail on demand.
 */
#include "tests/app/fake_show.h"

#include <string>

#include "app/timeline.h"
#include "assets/banks.h"
#include "assets/loading_screen.h"
#include "scenes/scenes.h"

FakeBanks Banks;

namespace {

// Any command other than the four named here is logged as "?".
const char* CommandName(std::int32_t command) {
  switch (command) {
    case SceneInit: return "init";
    case SceneShutdown: return "shutdown";
    case SceneRender: return "render";
    case SceneUpdate: return "update";
    default: return "?";
  }
}

void Log(const char* scene, std::int32_t command) {
  CallLog.push_back(std::string(scene) + " " + CommandName(command));
}

}  // namespace

// For example, FAKE_SCENE(SpinningShape) defines SpinningShapeScene, which logs "SpinningShape
// render" for SceneRender.
#define FAKE_SCENE(name) \
  void name##Scene(std::int32_t command) { Log(#name, command); }
FAKE_SCENE(SpotlitSphereLayers)
FAKE_SCENE(BannersOverSpheres)
FAKE_SCENE(SpeederTunnel)
FAKE_SCENE(RotatingSource)
FAKE_SCENE(RingColumn)
FAKE_SCENE(GlowingSphere)
FAKE_SCENE(NestedGlowingSpheres)
FAKE_SCENE(CyborgUnderLights)
FAKE_SCENE(SpinningShape)
FAKE_SCENE(SpotlitModel)
FAKE_SCENE(ClosingCarousel)
FAKE_SCENE(ModelTrio)
#undef FAKE_SCENE

const char* SceneName(int row) {
  // Names repeat because one scene can fill several rows. The row must lie in 0..TimelineRows−1,
  // since it indexes the array directly.
  static const char* const names[TimelineRows] = {
      "SpotlitSphereLayers", "BannersOverSpheres", "SpeederTunnel", "RotatingSource",
      "SpeederTunnel", "RotatingSource", "SpeederTunnel", "RotatingSource", "RingColumn",
      "GlowingSphere", "NestedGlowingSpheres", "CyborgUnderLights", "SpinningShape",
      "CyborgUnderLights", "SpotlitModel", "SpotlitSphereLayers", "ClosingCarousel",
      "ModelTrio", "ClosingCarousel"};
  return names[row];
}

IDirect3DTexture8* TextureBank[TextureSlotCount];
IDirect3DTexture8* LoadingTexture;
ID3DXMesh* MeshBank[MeshSlotCount];
ID3DXMatrixStack* MatrixStack;

// Archive texture loads always fail, and they are not logged.
bool LoadArchiveTexture(IDirect3DDevice8*, const char*, IDirect3DTexture8**) { return false; }
bool LoadTextureBank() {
  CallLog.push_back("LoadTextureBank");
  return Banks.texturesLoad;
}
bool LoadMeshBank() {
  CallLog.push_back("LoadMeshBank");
  return Banks.meshesLoad;
}
void ReleaseTextureBank() { CallLog.push_back("ReleaseTextureBank"); }
void ReleaseMeshBank() { CallLog.push_back("ReleaseMeshBank"); }
// Only the flag decides whether this succeeds; nothing here sets MatrixStack, so it stays null.
bool ShowLoadingScreen() {
  CallLog.push_back("ShowLoadingScreen");
  return Banks.matrixStackMade;
}
void ReleaseLoadingScreen() { CallLog.push_back("ReleaseLoadingScreen"); }
