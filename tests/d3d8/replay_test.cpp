// Record a frame drawn from a .x mesh and a texture, replay the trace on both rasterizers
// and get the same picture back; malformed traces fail with their line number.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/trace.h"
#include "platform/d3dx8/mesh.h"
#include "tools/replay/trace_player.h"

namespace fs = std::filesystem;

namespace {

// Four vertices, two triangles and texture coordinates in the text .x format. The bottom edge is
// at depth 2 and the top edge at 2.5, and u runs from 0 to 2.0. The file has no normals block,
// which is why the test computes normals after loading.
constexpr const char* kQuadX = R"(xof 0302txt 0032
Mesh {
 4;
 -1.0;-1.0;2.0;,
 1.0;-1.0;2.0;,
 1.0;1.0;2.5;,
 -1.0;1.0;2.5;;
 2;
 3;0,3,2;,
 3;0,2,1;;
 MeshTextureCoords {
  4;
  0.0;1.0;,
  2.0;1.0;,
  2.0;0.0;,
  0.0;0.0;;
 }
}
)";

// Each test gets a scratch folder in the system temp directory holding 3d/quad.x. TearDown deletes
// that folder with everything the test wrote into it.
class ReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name carries gtest's random seed. Anything left there from an earlier run is
    // removed before the 3d subfolder is made.
    dir_ = fs::temp_directory_path() / ("kv-replay-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "3d");
    // The temporary ofstream is destroyed at the end of this statement, which flushes and closes
    // the file before any test opens it.
    std::ofstream(dir_ / "3d" / "quad.x") << kQuadX;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Each call truncates t.ktrace and writes the whole text, so the malformed-trace cases can reuse
  // one file.
  void WriteTrace(const std::string& text) { std::ofstream(dir_ / "t.ktrace") << text; }

  fs::path dir_;
};

// Renders one lit, textured frame on the reference device while recording it to a file. It then
// replays that file on each device type and compares the back buffers channel by channel.
TEST_F(ReplayTest, ReplayedFrameMatchesTheRecordedOne) {
  const fs::path cwd = fs::current_path();
  fs::current_path(dir_);  // the mesh is named relative to the working folder, as in the show
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferWidth = 640, p.BackBufferHeight = 480;
  p.BackBufferFormat = D3DFMT_X8R8G8B8;
  p.EnableAutoDepthStencil = TRUE;
  p.AutoDepthStencilFormat = D3DFMT_D16;
  IDirect3DDevice8* d = nullptr;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_REF, nullptr, 0, &p, &d), D3D_OK);
  // The colour is cleared to black, so the lit count below only counts pixels with nonzero RGB.
  // Depth is reset to the far value 1.
  d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  ID3DXMesh* mesh = nullptr;
  // The backslash path is resolved against the working folder set above, where SetUp wrote
  // 3d/quad.x.
  ASSERT_EQ(D3DXLoadMeshFromX("3d\\quad.x", D3DXMESH_MANAGED, d, nullptr, nullptr, nullptr, &mesh), D3D_OK);
  // The .x text has no normals, and the point light set below needs them.
  D3DXComputeNormals(mesh);

  // State set before the recording starts must travel in the trace.
  IDirect3DTexture8* tex = nullptr;
  ASSERT_EQ(d->CreateTexture(4, 4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &tex), D3D_OK);
  D3DLOCKED_RECT locked;
  tex->LockRect(0, &locked, nullptr, 0);
  // Gives each of the 16 texels a distinct colour. The largest product, 15 * 0x0F1E2D = 0xE2C4A3,
  // still fits in 24 bits, so the top byte stays 0xFF.
  for (int i = 0; i < 16; ++i) static_cast<std::uint32_t*>(locked.pBits)[i] = 0xFF000000u | (i * 0x0F1E2Du);
  tex->UnlockRect(0);
  // The trace refers to this texture by this name and stores its texels as a separate image the
  // declaration points to.
  tex->SetTraceName("pattern.jpg");
  d->SetTexture(0, tex);
  d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_POINT;
  light.Diffuse = {3, 2, 1, 1};
  light.Position = {0.3f, 0.2f, 1.0f};
  light.Range = 100;
  light.Attenuation2 = 1;
  d->SetLight(0, &light);
  d->LightEnable(0, TRUE);
  D3DMATERIAL8 m{};
  m.Diffuse = {1, 1, 1, 1};
  m.Ambient = {0.2f, 0.2f, 0.2f, 1};
  d->SetMaterial(&m);
  d->SetRenderState(D3DRS_AMBIENT, 0xFF404040);
  D3DMATRIX proj{};
  // These are the same terms D3DXMatrixPerspectiveFovLH gives for a quarter-turn field of view,
  // 4:3 aspect, near 0.1 and far 100, rounded to a few digits.
  proj._11 = 0.75f, proj._22 = 1.0f, proj._33 = 1.001f, proj._34 = 1.0f, proj._43 = -0.1001f;
  d->SetTransform(D3DTS_PROJECTION, &proj);

  std::string error;
  // The trace is written to the current folder, which is dir_, so the player later loads it as
  // dir_/t.ktrace. A failed start leaves its reason in error, which the assertion prints.
  ASSERT_TRUE(D3DTraceStartFile(d, "t.ktrace", &error)) << error;
  // Marks the recorded calls as frame 42.
  D3DTraceFrame(d, 42);
  d->BeginScene();
  mesh->DrawSubset(0);
  d->EndScene();
  d->Present(nullptr, nullptr, nullptr, nullptr);
  // Stopping ends the trace after Present. The back buffer read next is the picture each replay
  // must reproduce.
  D3DTraceStop(d);
  std::vector<std::uint32_t> recorded;
  ASSERT_TRUE(D3DReadBackBuffer(d, recorded));
  tex->Release();
  mesh->Release();
  d->Release();
  d3d->Release();
  fs::current_path(cwd);

  // The trace recorded on the reference device is replayed on both the reference and the hardware
  // rasterizer.
  for (D3DDEVTYPE type : {D3DDEVTYPE_REF, D3DDEVTYPE_HAL}) {
    TracePlayer player;
    // Load parses the trace and creates a device of the given type. On failure it returns false
    // with a message in error.
    ASSERT_TRUE(player.Load((dir_ / "t.ktrace").string(), type, error)) << error;
    std::vector<std::uint32_t> replayed;
    double seconds;
    int frames;
    // Run plays the trace and hands the callback each frame's device. The callback reads that
    // device's back buffer into replayed. Run also reports the elapsed seconds and the frame
    // count.
    ASSERT_TRUE(player.Run([&](int, IDirect3DDevice8* dev) { return D3DReadBackBuffer(dev, replayed); },
                           seconds, frames, error)) << error;
    // The trace holds one frame marker and one Present.
    EXPECT_EQ(frames, 1);
    ASSERT_EQ(replayed.size(), recorded.size());
    int lit = 0, worst = 0;
    // Only the low three bytes of each pixel are compared: blue, green and red at shifts 0, 8 and
    // 16. The largest absolute difference is kept, and the X8 byte is ignored.
    for (std::size_t i = 0; i < recorded.size(); ++i) {
      for (int s = 0; s < 24; s += 8)
        worst = std::max(worst, std::abs(static_cast<int>((recorded[i] >> s) & 0xFF) - static_cast<int>((replayed[i] >> s) & 0xFF)));
      // A pixel counts as lit when any colour channel is nonzero, since the cleared background is
      // black.
      lit += (recorded[i] & 0xFFFFFF) != 0;
    }
    EXPECT_GT(lit, 40000);  // the whole quad, about 240 x 200 pixels
    // The reference device must reproduce its own frame exactly. The hardware path may differ by
    // one step per channel.
    EXPECT_LE(worst, type == D3DDEVTYPE_REF ? 0 : 1) << "device type " << type;
  }
}

// Each malformed trace must make Load fail with an error containing the quoted text. A ":N:" piece
// means the message names line N of the file.
TEST_F(ReplayTest, MalformedTracesFailWithTheirLine) {
  struct Case {
    const char* text;
    const char* expected;  // part of the error
  };
  // The cases cover an empty file, an unknown header version and a call before the device line.
  // They also cover an unknown state name, a matrix with three numbers instead of sixteen, and a
  // texture or mesh used before its declaration. The rest are image and mesh files that don't
  // exist, a bad hex colour, a width that cannot be created and an unknown call name.
  const Case cases[] = {
      {"", "empty"},
      {"KTRACE 2\n", "not a trace"},
      {"KTRACE 1\nBeginScene\n", ":2:"},
      {"KTRACE 1\ndevice 640 480 X8R8G8B8 D16\nSetRenderState NOSUCH 1\n", ":3:"},
      {"KTRACE 1\ndevice 640 480 X8R8G8B8 D16\nSetTransform WORLD 1 2 3\n", ":3:"},
      {"KTRACE 1\ndevice 640 480 X8R8G8B8 D16\nSetTexture 0 c1.jpg\n", "before its declaration"},
      {"KTRACE 1\ndevice 640 480 X8R8G8B8 D16\ntexture c1.jpg missing.png\n", ":3:"},
      {"KTRACE 1\ndevice 640 480 X8R8G8B8 D16\nmesh m 3d/none.x\n", "cannot be loaded"},
      {"KTRACE 1\ndevice 640 480 X8R8G8B8 D16\nClear 1 0xGG 1 0\n", ":3:"},
      {"KTRACE 1\ndevice 99999 480 X8R8G8B8 D16\n", "cannot be created"},
      {"KTRACE 1\ndevice 640 480 X8R8G8B8 D16\nDrawSubset - 0\n", "before its declaration"},
      {"KTRACE 1\ndevice 640 480 X8R8G8B8 D16\nFrobnicate\n", "unknown call"},
  };
  // The file is rewritten for each case, and a fresh player loads it on the reference device.
  for (const Case& c : cases) {
    WriteTrace(c.text);
    TracePlayer player;
    std::string error;
    EXPECT_FALSE(player.Load((dir_ / "t.ktrace").string(), D3DDEVTYPE_REF, error)) << c.text;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

}  // namespace
