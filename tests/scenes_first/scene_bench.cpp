/*
 * Drives one scene procedure on a reference device and turns the call trace of each rendered frame
 * into FrameCalls lines. The device, letterbox viewport, matrix stack and banks are made once per
 * process. Each bank slot holds a 1x1 texture or the same quad mesh under the show's slot name.
 * RenderFrame records one render command into a memory trace and keeps only the calls after the
 * frame marker. The FrameCalls queries are all prefix matches on those lines. RunScript sends one
 * init command, then for each step sends its updates, renders, and checks the result.
 */
#include "tests/scenes_first/scene_bench.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "assets/banks.h"
#include "assets/loading_screen.h"
#include "audio/demo_clock.h"
#include "gfx/device.h"
#include "platform/d3d8/trace.h"
#include "platform/d3dx8/d3dx8.h"

namespace {

// The show's names of the bank slots, in slot order.
constexpr const char* kTextureNames[TextureSlotCount] = {
    "speeder.jpg", "tex3.jpg", "tex2.jpg", "tex4-1.jpg", "tex4-2.jpg", "tex5.jpg", "13.jpg",
    "keu.jpg", "01.jpg", "02.jpg", "circle.jpg", "psource.jpg", "circle2.jpg",
    "dmg.jpg", "dmg2.jpg", "dmg3.jpg", "dmg4.jpg", "dmg5.jpg", "dmg6.jpg",
    "cyborg.jpg", "white.jpg", "scan1.jpg", "scan2.jpg",
    "c1.jpg", "c2.jpg", "c3.jpg", "c4.jpg", "c5.jpg"};

// Indexed by mesh slot, like the texture names, so the order must follow the bank's slot order.
constexpr const char* kMeshNames[MeshSlotCount] = {
    "3d\\speeder.x", "3d\\tube.x", "3d\\tube2.x", "3d\\01.x", "3d\\plane.x",
    "3d\\plane1x1.x", "3d\\psource.x", "3d\\pallo.x", "3d\\cyb.x", "3d\\a04.x",
    "3d\\giga.x", "3d\\031.x", "3d\\032.x", "3d\\a01.x", "3d\\021.x", "3d\\022.x",
    "3d\\plane4x1.x"};

// An assertion failure returns from here at once and leaves the remaining slots empty.
void FillBanks() {
  for (int slot = 0; slot < TextureSlotCount; ++slot) {
    ASSERT_EQ(Device->CreateTexture(1, 1, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED,
                                    &TextureBank[slot]),
              D3D_OK);
    TextureBank[slot]->SetTraceName(kTextureNames[slot]);
  }
  const std::string quad = std::string(KELVARIN_FIXTURE_DIR) + "/scenes_first/quad.x";
  for (int slot = 0; slot < MeshSlotCount; ++slot) {
    ASSERT_EQ(D3DXLoadMeshFromX(quad.c_str(), D3DXMESH_MANAGED, Device, nullptr, nullptr,
                                nullptr, &MeshBank[slot]),
              D3D_OK)
        << quad;
    MeshBank[slot]->TraceSource().name = kMeshNames[slot];
  }
}

}  // namespace

std::vector<std::string> FrameCalls::With(const std::string& prefix) const {
  std::vector<std::string> found;
  for (const std::string& line : lines)
    if (line.rfind(prefix, 0) == 0) found.push_back(line);
  return found;
}

int FrameCalls::Find(const std::string& prefix, int from) const {
  for (int i = from; i < static_cast<int>(lines.size()); ++i)
    if (lines[static_cast<std::size_t>(i)].rfind(prefix, 0) == 0) return i;
  return -1;
}

std::vector<float> FrameCalls::LastBefore(const std::string& prefix, int index,
                                          int skip) const {
  // An index of -1 (a Find that found nothing) or 0 makes the loop run zero times, so the result
  // is empty.
  for (int i = index - 1; i >= 0; --i)
    if (lines[static_cast<std::size_t>(i)].rfind(prefix, 0) == 0)
      return NumbersOf(lines[static_cast<std::size_t>(i)], skip);
  return {};
}

std::vector<DWORD> FrameCalls::TextureFactors() const {
  std::vector<DWORD> values;
  for (const std::string& line : With("SetRenderState TEXTUREFACTOR "))
    values.push_back(static_cast<DWORD>(std::strtoul(line.c_str() + 29, nullptr, 0)));
  return values;
}

std::vector<std::string> FrameCalls::Draws() const {
  std::vector<std::string> draws;
  // Drops the 11 characters of "DrawSubset ", leaving "MESH SUBSET".
  for (const std::string& line : With("DrawSubset ")) draws.push_back(line.substr(11));
  return draws;
}

std::vector<float> NumbersOf(const std::string& line, int skip) {
  std::istringstream in(line);
  std::string field;
  // Fields are split on whitespace: skip 2 on "SetLight 0 ..." leaves the light's type first. A
  // field that is not a number reads as 0.
  for (int i = 0; i < skip && in >> field; ++i) {
  }
  std::vector<float> numbers;
  while (in >> field) numbers.push_back(std::strtof(field.c_str(), nullptr));
  return numbers;
}

void OpenSceneBench() {
  // Later calls keep the existing device and banks. Scene state is not reset here, so a test must
  // re-init its scene itself.
  if (Device) return;
  Direct3D = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(Direct3D, nullptr);
  D3DPRESENT_PARAMETERS params{};
  params.BackBufferWidth = 640;
  params.BackBufferHeight = 480;
  params.BackBufferFormat = D3DFMT_X8R8G8B8;
  params.BackBufferCount = 1;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params.Windowed = TRUE;
  params.EnableAutoDepthStencil = TRUE;
  params.AutoDepthStencilFormat = D3DFMT_D24X8;
  ASSERT_EQ(Direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_REF, nullptr,
                                   D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &Device),
            D3D_OK);
  const D3DVIEWPORT8 letterbox{0, 60, 640, 360, 0.0f, 1.0f};
  Device->SetViewport(&letterbox);
  ASSERT_EQ(D3DXCreateMatrixStack(0, &MatrixStack), D3D_OK);
  FillBanks();
}

void SendUpdates(SceneProc scene, int milliseconds) {
  // One update command stands for one millisecond.
  for (int i = 0; i < milliseconds; ++i) scene(SceneUpdate);
}

FrameCalls RenderFrame(SceneProc scene, std::uint32_t songPos) {
  DemoClock.SongPos = songPos;
  EXPECT_TRUE(D3DTraceStartMemory(Device));
  D3DTraceFrame(Device, songPos);
  Device->BeginScene();
  scene(SceneRender);
  Device->EndScene();
  const std::string text = D3DTraceStop(Device);

  FrameCalls frame;
  frame.songPos = songPos;
  std::istringstream in(text);
  std::string line;
  bool inFrame = false;
  while (std::getline(in, line)) {
    // Lines before the frame marker are dropped, as are scene brackets and texture and mesh lines.
    if (line.rfind("frame ", 0) == 0) {
      inFrame = true;
    } else if (inFrame && line != "BeginScene" && line != "EndScene" &&
               line.rfind("texture ", 0) != 0 && line.rfind("mesh ", 0) != 0) {
      frame.lines.push_back(line);
    }
  }
  return frame;
}

std::vector<float> LightRecord(const FrameCalls& frame, int index) {
  const std::vector<std::string> lines = frame.With("SetLight " + std::to_string(index) + " ");
  if (lines.empty()) {
    ADD_FAILURE() << "no SetLight " << index;
    // 26 zeros, one per field listed for a record, so callers can index any field even after the
    // failure is reported.
    return std::vector<float>(26, 0.0f);
  }
  return NumbersOf(lines.back(), 2);
}

void RunScript(SceneProc scene, const std::vector<ScriptedFrame>& script) {
  OpenSceneBench();
  scene(SceneInit);
  for (const ScriptedFrame& step : script) {
    SendUpdates(scene, step.updatesBefore);
    const FrameCalls frame = RenderFrame(scene, step.songPos);
    // Declared after rendering, so the trace label applies to the check only.
    SCOPED_TRACE("frame at SongPos " + std::to_string(step.songPos));
    step.check(frame);
  }
}
