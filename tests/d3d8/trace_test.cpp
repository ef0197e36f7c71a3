// The call trace: header, the state snapshot at start, each call's line, resources named
// before their first use, and floats that read back to the same bits.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/trace.h"

namespace {

// Splits text at newlines. A final newline adds no empty last entry, so line counts match the
// trace's lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// True only if some line equals the given one exactly, so the order of lines in the snapshot does
// not affect the checks that use it.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

// Each test gets a 640x480 reference device with an R5G6B5 back buffer and D16 depth, and the
// trace's device line must reflect these.
class TraceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = 640, p.BackBufferHeight = 480;
    p.BackBufferFormat = D3DFMT_R5G6B5;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D16;
    ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_REF, nullptr, 0, &p, &device_), D3D_OK);
  }
  // Stops any recording a failed test left running. The tests also stop recordings themselves, so
  // stopping with no recording active must be tolerated.
  void TearDown() override {
    D3DTraceStop(device_);
    device_->Release();
    d3d_->Release();
  }
  IDirect3D8* d3d_ = nullptr;
  IDirect3DDevice8* device_ = nullptr;
};

TEST_F(TraceTest, StartsWithTheHeaderAndTheWholeState) {
  // State changed before recording must reach the trace, so a frame replays on its own.
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // Float render states are passed as their bit pattern: 300.0f is 0x43960000, which is how the
  // trace prints FOGSTART.
  device_->SetRenderState(D3DRS_FOGSTART, D3DFloatBits(300.0f));
  const D3DVIEWPORT8 band{0, 60, 640, 360, 0, 1};
  device_->SetViewport(&band);
  device_->LightEnable(2, TRUE);
  // The snapshot is written when recording starts, so every line checked below comes from state as
  // it was before this call.
  ASSERT_TRUE(D3DTraceStartMemory(device_));
  EXPECT_FALSE(D3DTraceStartMemory(device_));  // one recording at a time
  const std::vector<std::string> lines = Lines(D3DTraceStop(device_));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "KTRACE 1");
  // The device line repeats the width, height and formats from the present parameters.
  EXPECT_EQ(lines[1], "device 640 480 R5G6B5 D16");
  EXPECT_TRUE(Has(lines, "SetRenderState CULLMODE 1"));
  EXPECT_TRUE(Has(lines, "SetRenderState FOGSTART 0x43960000"));
  // Defaults are recorded too: LIGHTING 1 and COLOROP 4 are the device's initial values and were
  // never set by this test.
  EXPECT_TRUE(Has(lines, "SetRenderState LIGHTING 1"));
  EXPECT_TRUE(Has(lines, "SetTextureStageState 0 COLOROP 4"));
  EXPECT_TRUE(Has(lines, "SetViewport 0 60 640 360 0 1"));
  EXPECT_TRUE(Has(lines, "SetTransform WORLD 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1"));
  // Light 2 was enabled without being set, so it carries the D3D8 default light: type 3
  // (directional), white diffuse with alpha 0, and direction (0, 0, 1). The 26 numbers follow
  // D3DLIGHT8's fields in order.
  EXPECT_TRUE(Has(lines, "SetLight 2 3 1 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0 0 0 0 0 0 0"));
  EXPECT_TRUE(Has(lines, "LightEnable 2 1"));
  EXPECT_TRUE(Has(lines, "SetMaterial 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"));
  // No texture is bound, which is written as a dash.
  EXPECT_TRUE(Has(lines, "SetTexture 0 -"));
}

// Checks the exact lines recorded for one frame's calls, after the start-up snapshot.
TEST_F(TraceTest, RecordsEachCallAsOneLine) {
  ASSERT_TRUE(D3DTraceStartMemory(device_));
  D3DTraceStop(device_);  // drop the snapshot; record the calls alone
  ASSERT_TRUE(D3DTraceStartMemory(device_));
  // This is the snapshot's length on an unchanged device, used to skip that many lines of the next
  // recording.
  const std::size_t snapshot = Lines(D3DTraceStop(device_)).size();
  ASSERT_TRUE(D3DTraceStartMemory(device_));

  D3DTraceFrame(device_, 1034);
  // Flags 3 are TARGET | ZBUFFER. The colour prints in hex, while depth and stencil print as plain
  // numbers.
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFF, 1.0f, 0);
  device_->BeginScene();
  D3DMATRIX world{};
  // Nine significant digits are needed to read each value back exactly. 0.1f prints as 0.100000001
  // and 1/3 as 0.333333343, while 1 and 0 print without decimals.
  world._11 = 0.1f, world._22 = 1.0f / 3.0f, world._33 = -2.5e-8f, world._44 = 1.0f;
  device_->SetTransform(D3DTS_WORLD, &world);
  // Texture-coordinate index values print in hex: CAMERASPACENORMAL is 0x10000.
  device_->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACENORMAL);
  IDirect3DTexture8* tex = nullptr;
  ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &tex), D3D_OK);
  // A memory recording names each texture's image trace-texN.png, counting from 0. The declaration
  // line is written just before the first SetTexture that uses it.
  tex->SetTraceName("c1.jpg");
  device_->SetTexture(0, tex);
  device_->SetTexture(0, tex);  // declared once
  const D3DMeshVertex v[3] = {{0, 0, 0.5f, 0, 0, -1, 0, 0}, {0, 1, 0.5f, 0, 0, -1, 0, 0}, {1, 0, 0.5f, 0, 0, -1, 0, 0}};
  const std::uint32_t idx[3] = {0, 1, 2};
  // The mesh is declared once, on its first draw. Its name is kept as given, the path is written
  // with forward slashes, and the true third field shows as flip.
  const D3DTraceMeshSource tube{"3d\\tube.x", "3d\\tube.x", true};
  // Each draw appears only as the mesh name and the subset number.
  device_->DrawMeshTriangles(v, 3, idx, 1, &tube, 2);
  device_->DrawMeshTriangles(v, 3, idx, 1, &tube, 0);
  device_->EndScene();
  const RECT band{0, 60, 640, 420};
  // Present writes the source rectangle as left, top, right, bottom.
  device_->Present(&band, &band, nullptr, nullptr);
  tex->Release();

  const std::vector<std::string> all = Lines(D3DTraceStop(device_));
  // Drops the snapshot lines. The cast turns the count into a signed iterator offset.
  const std::vector<std::string> lines(all.begin() + static_cast<long>(snapshot), all.end());
  const std::vector<std::string> expected = {
      "frame 1034",
      "Clear 3 0xFFFFFFFF 1 0",
      "BeginScene",
      "SetTransform WORLD 0.100000001 0 0 0 0 0.333333343 0 0 0 0 -2.50000003e-08 0 0 0 0 1",
      "SetTextureStageState 0 TEXCOORDINDEX 0x10000",
      "texture c1.jpg trace-tex0.png",
      "SetTexture 0 c1.jpg",
      "SetTexture 0 c1.jpg",
      "mesh 3d\\tube.x 3d/tube.x flip",
      "DrawSubset 3d\\tube.x 2",
      "DrawSubset 3d\\tube.x 0",
      "EndScene",
      "Present 0 60 640 420",
  };
  EXPECT_EQ(lines, expected);
  // The printed floats read back to the same bits.
  EXPECT_EQ(std::strtof("0.333333343", nullptr), 1.0f / 3.0f);
  EXPECT_EQ(std::strtof("-2.50000003e-08", nullptr), -2.5e-8f);
}

// Locking and unlocking a texture between two uses makes the second use declare it again under a
// new image file, so each declaration holds the texels as they were at that point.
TEST_F(TraceTest, ATextureWrittenAgainIsDeclaredAgain) {
  IDirect3DTexture8* tex = nullptr;
  ASSERT_EQ(device_->CreateTexture(1, 1, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &tex), D3D_OK);
  tex->SetTraceName("scan1.jpg");
  // Recording starts after the name is set and before the texture is bound. The snapshot therefore
  // holds no declaration for it, and all four expected lines come from the calls below.
  ASSERT_TRUE(D3DTraceStartMemory(device_));
  device_->SetTexture(0, tex);
  D3DLOCKED_RECT locked;
  tex->LockRect(0, &locked, nullptr, 0);
  *static_cast<std::uint32_t*>(locked.pBits) = 0xFF123456;
  tex->UnlockRect(0);
  device_->SetTexture(0, tex);
  tex->Release();
  const std::vector<std::string> lines = Lines(D3DTraceStop(device_));
  // Only the last four lines are compared, so the snapshot's length does not matter.
  const std::vector<std::string> tail(lines.end() - 4, lines.end());
  const std::vector<std::string> expected = {"texture scan1.jpg trace-tex0.png", "SetTexture 0 scan1.jpg",
                                             "texture scan1.jpg trace-tex1.png", "SetTexture 0 scan1.jpg"};
  EXPECT_EQ(tail, expected);
}

// A file recording writes each texture image beside the trace, named from the trace's stem plus
// -texN.png.
TEST_F(TraceTest, FileRecordingWritesTexturesBesideIt) {
  // The process id keeps this folder apart from other runs. The folder is emptied first and
  // removed at the end.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("kv-trace-test-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "frame.ktrace").string();
  IDirect3DTexture8* tex = nullptr;
  ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &tex), D3D_OK);
  tex->SetTraceName("white jpg");  // a space cannot survive in a field
  // The texture is bound before recording starts, so its declaration lands in the snapshot
  // StartFile writes.
  device_->SetTexture(0, tex);
  tex->Release();
  std::string error;
  ASSERT_TRUE(D3DTraceStartFile(device_, path, &error)) << error;
  // Stopping finishes the file, so it can be read back in full.
  D3DTraceStop(device_);
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  // The space in the name became an underscore.
  EXPECT_TRUE(Has(Lines(text.str()), "texture white_jpg frame-tex0.png"));
  EXPECT_TRUE(std::filesystem::exists(dir / "frame-tex0.png"));
  // Starting fails when the trace's folder doesn't exist, and the reason is left in error.
  EXPECT_FALSE(D3DTraceStartFile(device_, (dir / "missing" / "x.ktrace").string(), &error));
  EXPECT_FALSE(error.empty());
  std::filesystem::remove_all(dir);
}

}  // namespace
