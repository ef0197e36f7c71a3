/*
 * Renders a fixed list of preview shots of the show's meshes, one picture per shot. Shots() builds
 * each Shot as a camera, a lighting switch and an ordered list of Draws. Each Draw names a mesh
 * subset, a texture, a world matrix and whether it is added. RenderShot sets the camera, the light
 * and fixed render state on the global Device, issues the draws in order, reads back the frame and
 * cuts out a 640x360 band. RenderMeshPreviews pairs each label with its picture, in list order.
 */
#include "tools/content/mesh_preview.h"

#include <cmath>
#include <functional>

#include "assets/banks.h"
#include "gfx/device.h"
#include "platform/d3dx8/d3dx8.h"
#include "tools/content/mesh_model.h"

namespace content {
namespace {

constexpr float kPi = 3.14159265f;

// Copies the sixteen floats in stored order with no transpose, so Matrix::m must already hold the
// layout D3DXMATRIX expects.
D3DXMATRIX ToD3D(const Matrix& m) {
  const auto& a = m.m;
  return D3DXMATRIX(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11],
                    a[12], a[13], a[14], a[15]);
}

struct Draw {
  MeshSlot mesh;
  int subset;
  int texture;          // TextureSlot, or -1 for the loading picture
  Matrix world;
  bool added = false;   // drawn ONE/ONE without depth writes, like the show's glows
};

// A camera (eye looking at at, vertical field of view in radians, a far plane per shot), whether
// lighting is on, and the draws in the order they are issued.
struct Shot {
  const char* label;
  D3DXVECTOR3 eye, at;
  float fov, farPlane;
  bool lit;
  std::vector<Draw> draws;
};

void SetCamera(const Shot& shot) {
  const D3DXVECTOR3 up(0, 1, 0);
  D3DXMATRIX view, projection;
  D3DXMatrixLookAtLH(&view, &shot.eye, &shot.at, &up);
  // The aspect ratio is fixed at 4:3 and the near plane at 0.1 for every shot.
  D3DXMatrixPerspectiveFovLH(&projection, shot.fov, 1.3333334f, 0.1f, shot.farPlane);
  Device->SetTransform(D3DTS_VIEW, &view);
  Device->SetTransform(D3DTS_PROJECTION, &projection);
}

// Plain light: some ambient, and a white light shining from the eye towards the target.
void SetLight(const Shot& shot) {
  D3DMATERIAL8 material{};
  material.Diffuse = {1, 1, 1, 1};
  material.Ambient = {1, 1, 1, 1};
  Device->SetMaterial(&material);
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {0.75f, 0.75f, 0.75f, 0};
  // The light shines along the view direction; eye and at must differ, or len is zero and the
  // direction is not finite.
  const D3DXVECTOR3 d = shot.at - shot.eye;
  const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  light.Direction = {d.x / len, d.y / len, d.z / len};
  Device->SetLight(0, &light);
  Device->LightEnable(0, TRUE);
  // Lights 1 to 7 are switched off, so only light 0 and the ambient term light the mesh, whatever
  // earlier code left enabled.
  for (DWORD i = 1; i < 8; ++i) Device->LightEnable(i, FALSE);
  Device->SetRenderState(D3DRS_AMBIENT, 0x00505050);
  Device->SetRenderState(D3DRS_LIGHTING, shot.lit ? TRUE : FALSE);
}

Image RenderShot(const Shot& shot) {
  // Clears colour and depth before each shot, so nothing from an earlier shot reaches the
  // read-back.
  Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF101014u, 1.0f, 0);
  SetCamera(shot);
  SetLight(shot);
  Device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  // With culling off, both sides of every face are drawn, so flat planes and open shells show from
  // any eye. Depth testing stays on for added draws too.
  Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  Device->SetRenderState(D3DRS_ZENABLE, TRUE);
  // These factors are set once. They only matter for draws that switch blending on below, where
  // ONE/ONE adds the texel to the colour already there.
  Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  const D3DXMATRIX identity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  Device->SetTransform(D3DTS_TEXTURE0, &identity);
  Device->BeginScene();
  // Every shot lists its opaque draws before its added ones. Added parts are therefore hidden by
  // opaque parts in front of them, but never hide each other, because they write no depth.
  for (const Draw& d : shot.draws) {
    Device->SetRenderState(D3DRS_ALPHABLENDENABLE, d.added ? TRUE : FALSE);
    Device->SetRenderState(D3DRS_ZWRITEENABLE, d.added ? FALSE : TRUE);
    Device->SetTexture(0, d.texture < 0 ? LoadingTexture : TextureBank[d.texture]);
    const D3DXMATRIX world = ToD3D(d.world);
    Device->SetTransform(D3DTS_WORLD, &world);
    MeshBank[d.mesh]->DrawSubset(static_cast<DWORD>(d.subset));
  }
  Device->EndScene();
  // Treats the read-back as rows of 640 pixels and takes 360 rows starting 60 rows down, so the
  // buffer needs at least 420 rows. Band pixel (0, 0) is element 60 * 640 = 38400.
  std::vector<std::uint32_t> pixels;
  D3DReadBackBuffer(Device, pixels);
  Image band(640, 360);
  band.Paint([&](int x, int y) {
    const std::uint32_t p = pixels[static_cast<std::size_t>((y + 60) * 640 + x)];
    // Bits 16 to 23 give red, bits 8 to 15 green and bits 0 to 7 blue, each scaled to 0..1. For p
    // = 0x00FF8000 that is red 1, green 128 / 255 ≈ 0.502 and blue 0; the top byte is ignored.
    return Rgb{static_cast<float>((p >> 16) & 255) / 255, static_cast<float>((p >> 8) & 255) / 255,
               static_cast<float>(p & 255) / 255};
  });
  return band;
}

// Expands a list of subset numbers into one Draw each, all sharing mesh, texture, world and blend;
// an empty list yields no draws.
std::vector<Draw> Subsets(MeshSlot mesh, std::initializer_list<int> subsets, int texture,
                          const Matrix& world, bool added = false) {
  std::vector<Draw> out;
  for (int s : subsets) out.push_back({mesh, s, texture, world, added});
  return out;
}

void Append(std::vector<Draw>& to, const std::vector<Draw>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

std::vector<Shot> Shots() {
  std::vector<Shot> shots;
  using M = Matrix;
  const M none;

  // The tunnel from near its axis, with its ribs and one craft ahead.
  {
    Shot s{"tube.x + tube2.x + speeder.x (tunnel)", {3, -4, 0}, {8, 0, 150}, 0.9599311f, 1000, true, {}};
    Append(s.draws, Subsets(MeshTube, {0}, TexTex2, none));
    Append(s.draws, Subsets(MeshTube2, {0}, TexTex3, none));
    // All three parts derive from craft: the hull adds a roll about x before it, and the pod adds
    // a step of 8.5 along z after it.
    const M craft = M::RotationY(kPi / 2) * M::Translation(0, 25, 0) * M::Translation(0, 0, 60) *
                    M::RotationZ(-0.5f);
    Append(s.draws, Subsets(MeshSpeeder, {1}, TexSpeeder, M::RotationX(-0.8f) * craft));
    Append(s.draws, Subsets(MeshSpeeder, {2}, TexSpeeder, craft * M::Translation(0, 0, 8.5f)));
    Append(s.draws, Subsets(MeshSpeeder, {0}, TexSpeeder, craft, true));
    shots.push_back(s);
  }
  {
    Shot s{"speeder.x (belly, 25 units)", {0, 0, -25}, {0, 0, 0}, 0.9599311f, 1000, true, {}};
    const M craft = M::RotationY(kPi / 2) * M::RotationX(-0.35f) * M::RotationY(-0.6f);
    Append(s.draws, Subsets(MeshSpeeder, {1}, TexSpeeder, craft));
    // The offset (8.5 * 0.8, 0, 8.5 * 0.6) has length 8.5, since 0.8² + 0.6² = 1, so the pod keeps
    // the tunnel shot's distance but turned in the xz plane.
    Append(s.draws, Subsets(MeshSpeeder, {2}, TexSpeeder, craft * M::Translation(8.5f * 0.8f, 0, 8.5f * 0.6f)));
    Append(s.draws, Subsets(MeshSpeeder, {0}, TexSpeeder, craft, true));
    shots.push_back(s);
  }
  {
    Shot s{"psource.x (rotating source)", {2, 30, 10}, {0, 0, 0}, kPi / 2, 1000, true, {}};
    const M base = M::Scaling(0.1f, 0.1f, 0.1f);
    Append(s.draws, Subsets(MeshPsource, {0}, TexPsource, M::Translation(70, 0, 2) * base));
    Append(s.draws, Subsets(MeshPsource, {1}, TexPsource, M::Translation(90, 0, 2) * base));
    // Subsets 12, 15 and 16 appear in no list and are never drawn. Subsets 0, 1 and 17 get their
    // own offsets, and 14, 18 and 19 are drawn added.
    Append(s.draws, Subsets(MeshPsource, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13}, TexPsource, base));
    Append(s.draws, Subsets(MeshPsource, {17}, TexPsource, M::Translation(-270, 40, 0) * base));
    Append(s.draws, Subsets(MeshPsource, {14, 18, 19}, TexPsource, base, true));
    shots.push_back(s);
  }
  {
    Shot s{"pallo.x (spheres, eye -50)", {0, 0, -50}, {0, 0, 0}, 2.243995f, 100, true, {}};
    Append(s.draws, Subsets(MeshPallo, {0}, TexTex4_1, M::RotationX(0.4f) * M::RotationY(0.3f), true));
    shots.push_back(s);
  }
  {
    Shot s{"01.x (glowing object)", {0, 0, -10}, {0, 0, 0}, 1.4959966f, 100, true, {}};
    const M object = M::RotationX(0.5f) * M::RotationY(0.8f) * M::Translation(2, 0, 0);
    Append(s.draws, Subsets(Mesh01, {0}, Tex01, object));
    Append(s.draws, Subsets(Mesh01, {1}, Tex01, object, true));
    shots.push_back(s);
  }
  {
    Shot s{"plane.x (ring column)", {5, 0, 0}, {0, 0, 0}, kPi / 2, 100, false, {}};
    for (int i = 0; i < 10; ++i) {
      // For the first five rings the scale grows by 0.5, then it repeats in pairs because i / 2 is
      // integer division. Rings 0 to 9 get 1, 1.5, 2, 2.5, 3, 2, 2.5, 2.5, 3, 3.
      const float scale = i < 5 ? 1 + 0.5f * static_cast<float>(i) : 1 + 0.5f * static_cast<float>(i / 2);
      Append(s.draws, Subsets(MeshPlane, {0}, TexCircle,
                              M::RotationY(466.0f * static_cast<float>(i)) * M::Scaling(scale, scale, 1) *
                                  M::Translation(0, 3.0f * static_cast<float>(i) - 10, 0),
                              true));
    }
    shots.push_back(s);
  }
  {
    Shot s{"a04.x (backdrop) + pallo.x", {0, 0, -100}, {0, 0, 0}, 1.3089969f, 1000, false, {}};
    Append(s.draws, Subsets(MeshA04, {0}, Tex01,
                            M::RotationX(45) * M::RotationY(677) * M::RotationZ(56) * M::Translation(0, 0, 110)));
    for (int i = 0; i < 6; ++i) {
      const float k = 1 + 0.2f * static_cast<float>(i);
      Append(s.draws, Subsets(MeshPallo, {0}, TexCircle, M::Scaling(k, k, k), true));
    }
    shots.push_back(s);
  }
  {
    Shot s{"cyb.x (first section, rising)", {0, 60, -270}, {0, 0, 0}, 1.2566371f, 500, true, {}};
    const M figure = M::RotationX(1.5707964f) * M::RotationZ(3.1415927f) * M::RotationY(-0.7f) *
                     M::Translation(0, 90, 0);
    // Both cyb shots split the subsets over TexCyborg, TexPsource and TexKeu in the same way, with
    // 0 and 12 added. Only the camera and the figure matrix differ, and subset 13 is in neither.
    Append(s.draws, Subsets(MeshCyb, {1, 2, 5, 6, 11, 14, 15}, TexCyborg, figure));
    Append(s.draws, Subsets(MeshCyb, {3, 4, 7, 10}, TexPsource, figure));
    Append(s.draws, Subsets(MeshCyb, {8, 9}, TexKeu, figure));
    Append(s.draws, Subsets(MeshCyb, {0}, TexKeu, figure, true));
    Append(s.draws, Subsets(MeshCyb, {12}, TexCyborg, figure, true));
    shots.push_back(s);
  }
  {
    Shot s{"cyb.x (close up)", {15, 10, -55}, {0, 0, 0}, 1.2566371f, 500, true, {}};
    const M figure = M::RotationX(1.5707964f) * M::RotationZ(3.1415927f) * M::RotationY(0.4f) *
                     M::Translation(0, 55, 0);
    Append(s.draws, Subsets(MeshCyb, {1, 2, 5, 6, 11, 14, 15}, TexCyborg, figure));
    Append(s.draws, Subsets(MeshCyb, {3, 4, 7, 10}, TexPsource, figure));
    Append(s.draws, Subsets(MeshCyb, {8, 9}, TexKeu, figure));
    Append(s.draws, Subsets(MeshCyb, {0}, TexKeu, figure, true));
    Append(s.draws, Subsets(MeshCyb, {12}, TexCyborg, figure, true));
    shots.push_back(s);
  }
  {
    Shot s{"giga.x (spinning shape)", {0, 0, -250}, {0, 0, 0}, 1.4959966f, 1000, true, {}};
    Append(s.draws, Subsets(MeshGiga, {0}, TexScan1,
                            M::RotationX(0.6f) * M::RotationY(0.4f) * M::Scaling(1.5f, 1.5f, 1.5f)));
    shots.push_back(s);
  }
  {
    Shot s{"031.x + 032.x (spotlit model)", {0, 0, -0.85f}, {0, 0, 0}, 1.7453294f, 100, true, {}};
    const M world = M::RotationX(3.1415927f) * M::RotationY(0.5f) * M::RotationZ(0.5235988f) *
                    M::RotationX(-0.5235988f);
    Append(s.draws, Subsets(Mesh031, {0}, TexTex4_1, world));
    Append(s.draws, Subsets(Mesh032, {0}, TexTex3, world, true));
    shots.push_back(s);
  }
  {
    Shot s{"a01.x (model trio)", {0, 0, -10}, {0, 0, 0}, 1.1219975f, 100, true, {}};
    Append(s.draws, Subsets(MeshA01, {0}, TexTex4_1,
                            M::RotationX(0.5f) * M::RotationY(0.3f) * M::Scaling(0.1f, 0.1f, 0.1f), true));
    shots.push_back(s);
  }
  {
    Shot s{"021.x + 022.x (centre piece)", {0, 9.5f, -25.5f}, {0, 0, 0}, kPi / 2, 100, true, {}};
    Append(s.draws, Subsets(Mesh021, {0}, Tex01, M::RotationY(0.84f)));
    Append(s.draws, Subsets(Mesh022, {0}, TexTex3, M::RotationY(0.84f)));
    shots.push_back(s);
  }
  {
    Shot s{"plane4x1.x (loading picture)", {10, 10, -25}, {10, 10, 0}, 0.7853982f, 100, false, {}};
    Append(s.draws, Subsets(MeshPlane4x1, {0}, -1, none));
    shots.push_back(s);
  }
  {
    Shot s{"plane4x1.x (banner c1, h 4)", {10.5f, 4, -25}, {10.5f, 4, 0}, 0.7853982f, 100, false, {}};
    Append(s.draws, Subsets(MeshPlane4x1, {0}, TexC1, none, true));
    shots.push_back(s);
  }
  {
    Shot s{"plane4x1.x (caption dmg2)", {0.3f, 0.6f, -10}, {0.3f, 0.6f, 0}, 0.7853982f, 100, false, {}};
    Append(s.draws, Subsets(MeshPlane4x1, {0}, TexDmg2, none, true));
    shots.push_back(s);
  }
  {
    Shot s{"plane1x1.x (haze at z 0.7, x2.5)", {0, 0, 0}, {0, 0, 1}, kPi / 2, 100, false, {}};
    Append(s.draws, Subsets(MeshPlane1x1, {0}, TexTex5,
                            M::Translation(0, 0, 0.7f) * M::Scaling(2.5f, 1, 1), true));
    shots.push_back(s);
  }
  return shots;
}

}  // namespace

// Rebuilds the shot list on each call and leaves the last shot's render states set on Device.
std::vector<PreviewShot> RenderMeshPreviews() {
  std::vector<PreviewShot> out;
  for (const Shot& shot : Shots()) out.push_back({shot.label, RenderShot(shot)});
  return out;
}

}  // namespace content
