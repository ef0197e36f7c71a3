// Every generated mesh file, loaded as the show loads it (D3DXLoadMeshFromX, then
// D3DXComputeNormals), has the subsets, extents and orientation its scenes rely on.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/d3dx8/d3dx8.h"
#include "tests/assets/headless_device.h"
#include "tools/content/file_output.h"
#include "tools/content/show_meshes.h"
#include "tools/content/xfile_writer.h"

namespace {

struct LoadedMesh {
  DWORD subsets = 0;
  std::vector<D3DMeshVertex> vertices;
  std::vector<std::uint32_t> indices;         // three per face
  std::vector<D3DXATTRIBUTERANGE> ranges;      // faces by subset
  std::size_t fileVertices = 0;                // positions written to the file

  // Vertices used by the faces of one subset (every subset when `subset` is negative).
  std::vector<D3DMeshVertex> Used(int subset = -1) const {
    std::vector<bool> used(vertices.size());
    for (const auto& r : ranges) {
      if (subset >= 0 && r.AttribId != static_cast<DWORD>(subset)) continue;
      for (DWORD f = r.FaceStart; f < r.FaceStart + r.FaceCount; ++f) {
        for (int k = 0; k < 3; ++k) used[indices[f * 3 + k]] = true;
      }
    }
    std::vector<D3DMeshVertex> out;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
      if (used[i]) out.push_back(vertices[i]);
    }
    return out;
  }

  // Six times the signed volume enclosed by a subset's faces: positive when the faces are
  // clockwise seen from outside, i.e. their normals point out.
  double Volume(int subset) const {
    double sum = 0;
    for (const auto& r : ranges) {
      if (r.AttribId != static_cast<DWORD>(subset)) continue;
      for (DWORD f = r.FaceStart; f < r.FaceStart + r.FaceCount; ++f) {
        const D3DMeshVertex& a = vertices[indices[f * 3]];
        const D3DMeshVertex& b = vertices[indices[f * 3 + 1]];
        const D3DMeshVertex& c = vertices[indices[f * 3 + 2]];
        sum += a.x * (double{b.y} * c.z - double{b.z} * c.y) +
               a.y * (double{b.z} * c.x - double{b.x} * c.z) +
               a.z * (double{b.x} * c.y - double{b.y} * c.x);
      }
    }
    return sum;
  }
};

double Radius(const D3DMeshVertex& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

struct Range {
  double lo = 1e30, hi = -1e30;
  void Add(double v) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
};

Range Measure(const std::vector<D3DMeshVertex>& vs,
              const std::function<double(const D3DMeshVertex&)>& f) {
  Range r;
  for (const auto& v : vs) r.Add(f(v));
  return r;
}

class MeshFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::filesystem::current_path() / "generated-3d";
    for (content::MeshFile& file : content::ShowMeshFiles()) {
      const std::string name = file.name;
      fileVertices_[name] = content::FlattenMeshFile(file).positions.size();
      ASSERT_TRUE(content::WriteFile((dir_ / name).string(),
                                              content::WriteXFile(std::move(file))));
    }
  }

  LoadedMesh Load(const std::string& name) {
    LoadedMesh out;
    EXPECT_TRUE(device_.ok());
    ID3DXMesh* mesh = nullptr;
    const std::string path = (dir_ / name).string();
    const HRESULT hr = D3DXLoadMeshFromX(path.c_str(), D3DXMESH_MANAGED, Device, nullptr,
                                         nullptr, &out.subsets, &mesh);
    EXPECT_EQ(hr, D3D_OK) << name;
    if (FAILED(hr)) return out;
    D3DXComputeNormals(mesh);
    BYTE* bytes = nullptr;
    mesh->LockVertexBuffer(D3DLOCK_READONLY, &bytes);
    const auto* vs = reinterpret_cast<const D3DMeshVertex*>(bytes);
    out.vertices.assign(vs, vs + mesh->GetNumVertices());
    mesh->UnlockVertexBuffer();
    mesh->LockIndexBuffer(D3DLOCK_READONLY, &bytes);
    const auto* is = reinterpret_cast<const std::uint32_t*>(bytes);
    out.indices.assign(is, is + mesh->GetNumFaces() * 3);
    mesh->UnlockIndexBuffer();
    DWORD count = 0;
    mesh->GetAttributeTable(nullptr, &count);
    out.ranges.resize(count);
    mesh->GetAttributeTable(out.ranges.data(), &count);
    mesh->Release();
    out.fileVertices = fileVertices_[name];
    return out;
  }

  HeadlessDevice device_;
  static std::filesystem::path dir_;
  static std::map<std::string, std::size_t> fileVertices_;
};

std::filesystem::path MeshFiles::dir_;
std::map<std::string, std::size_t> MeshFiles::fileVertices_;

// What every file must satisfy: its subsets all present, no vertex split on loading (the
// file gives one normal per vertex), no vertex without faces, within the 16-bit index range.
TEST_F(MeshFiles, EveryFileLoadsWholeWithItsSubsets) {
  const std::map<std::string, DWORD> subsets = {
      {"pallo.x", 1}, {"tube.x", 1},     {"tube2.x", 1},  {"speeder.x", 3}, {"psource.x", 20},
      {"01.x", 2},    {"a04.x", 1},      {"cyb.x", 16},   {"giga.x", 1},    {"031.x", 1},
      {"032.x", 1},   {"a01.x", 1},      {"021.x", 1},    {"022.x", 1},     {"plane.x", 1},
      {"plane1x1.x", 1}, {"plane4x1.x", 1}};
  ASSERT_EQ(content::ShowMeshFiles().size(), subsets.size());
  for (const auto& [name, count] : subsets) {
    SCOPED_TRACE(name);
    const LoadedMesh m = Load(name);
    EXPECT_EQ(m.subsets, count);
    ASSERT_EQ(m.ranges.size(), count);
    for (DWORD s = 0; s < count; ++s) {
      EXPECT_EQ(m.ranges[s].AttribId, s);
      EXPECT_GT(m.ranges[s].FaceCount, 0u) << "subset " << s;
    }
    EXPECT_EQ(m.vertices.size(), m.fileVertices);
    EXPECT_LE(m.vertices.size(), 65535u);
    EXPECT_EQ(m.Used().size(), m.vertices.size());
    for (const auto& v : m.vertices) {
      ASSERT_GT(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz, 0.5f) << "a vertex without area";
    }
  }
}

// Closed parts wind clockwise seen from outside, so the computed normals point outwards
// (the bank turns those of the ball and the tunnel inwards itself).
TEST_F(MeshFiles, ClosedPartsFaceOutwards) {
  const std::map<std::string, std::vector<int>> closedSubsets = {
      {"pallo.x", {0}}, {"tube2.x", {0}}, {"speeder.x", {1, 2}},
      {"psource.x", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}},
      {"01.x", {0, 1}}, {"a04.x", {0}},
      {"cyb.x", {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 13, 14, 15}},
      {"giga.x", {0}},  {"031.x", {0}}, {"a01.x", {0}}, {"021.x", {0}}, {"022.x", {0}}};
  for (const auto& [name, list] : closedSubsets) {
    const LoadedMesh m = Load(name);
    for (int s : list) EXPECT_GT(m.Volume(s), 0) << name << " subset " << s;
  }
  // The open tunnel: every normal points away from its axis before the bank flips it.
  const LoadedMesh tube = Load("tube.x");
  for (const auto& v : tube.vertices) ASSERT_GT(v.nx * v.x + v.ny * v.y, 0.0f);
}

TEST_F(MeshFiles, SizesMatchTheirScenes) {
  auto radius = [](const D3DMeshVertex& v) { return Radius(v); };
  auto axial = [](const D3DMeshVertex& v) { return std::sqrt(v.x * v.x + v.y * v.y); };
  struct Expect {
    const char* name;
    double innerAtLeast;        // nearest vertex to the origin
    double outerLo, outerHi;    // farthest vertex from the origin
  };
  for (const Expect& e : {Expect{"pallo.x", 34.99, 34.99, 35.01}, Expect{"a04.x", 120, 120, 200},
                          Expect{"giga.x", 0, 40, 60}, Expect{"a01.x", 0, 30, 50},
                          Expect{"021.x", 0, 6, 10}, Expect{"022.x", 0, 6, 10},
                          Expect{"031.x", 0, 0.2, 0.45}, Expect{"032.x", 0, 0.2, 0.45},
                          Expect{"01.x", 0, 1, 1.5}}) {
    const Range r = Measure(Load(e.name).Used(), radius);
    EXPECT_GE(r.lo, e.innerAtLeast) << e.name;
    EXPECT_GE(r.hi, e.outerLo) << e.name;
    EXPECT_LE(r.hi, e.outerHi) << e.name;
  }

  // The tunnel: radius 45, z -1000..1000, a ring of vertices at least every 25 units.
  const LoadedMesh tube = Load("tube.x");
  const Range tubeR = Measure(tube.vertices, axial);
  EXPECT_NEAR(tubeR.lo, 45, 0.01);
  EXPECT_NEAR(tubeR.hi, 45, 0.01);
  std::vector<float> zs;
  for (const auto& v : tube.vertices) zs.push_back(v.z);
  std::sort(zs.begin(), zs.end());
  EXPECT_NEAR(zs.front(), -1000, 0.01);
  EXPECT_NEAR(zs.back(), 1000, 0.01);
  for (std::size_t i = 1; i < zs.size(); ++i) ASSERT_LE(zs[i] - zs[i - 1], 25.01f);

  // The ribs: radius 40..43, and wide gaps between them along the tunnel.
  const LoadedMesh ribs = Load("tube2.x");
  const Range ribR = Measure(ribs.vertices, axial);
  EXPECT_GE(ribR.lo, 39.99);
  EXPECT_LE(ribR.hi, 43.01);
  for (const auto& v : ribs.vertices) {
    const float phase = std::fmod(v.z + 960.0f + 8000.0f, 80.0f);
    ASSERT_TRUE(phase <= 3.01f || phase >= 76.99f) << "rib wider than 6 units at z " << v.z;
  }
}

TEST_F(MeshFiles, MachineAndCraftHaveTheirParts) {
  const LoadedMesh craft = Load("speeder.x");
  const Range hullX = Measure(craft.Used(1), [](const D3DMeshVertex& v) { return v.x; });
  EXPECT_GE(hullX.hi - hullX.lo, 8);
  EXPECT_LE(hullX.hi - hullX.lo, 12);
  EXPECT_GT(hullX.hi, -hullX.lo * 0.9) << "nose along +x";

  const LoadedMesh machine = Load("psource.x");
  for (const auto& v : machine.vertices) {
    ASSERT_LE(std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}), 250.0f);
    ASSERT_GT(Radius(v), 1e-3) << "a vertex on the light at the origin";
  }
}

TEST_F(MeshFiles, CyborgHangsBelowItsOriginFacingMinusY) {
  const LoadedMesh cyb = Load("cyb.x");
  const Range z = Measure(cyb.Used(), [](const D3DMeshVertex& v) { return v.z; });
  EXPECT_NEAR(z.hi, 20, 2);
  EXPECT_NEAR(z.lo, -180, 2);
  const auto torso = cyb.Used(2);
  const Range torsoZ = Measure(torso, [](const D3DMeshVertex& v) { return v.z; });
  EXPECT_GE(torsoZ.lo, -91);
  EXPECT_LE(torsoZ.hi, -4);  // the neck reaches up into the head
  const Range torsoR = Measure(torso, [](const D3DMeshVertex& v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
  });
  EXPECT_LT(torsoR.hi, 40);
  double visorY = 0;
  for (const auto& v : cyb.Used(8)) visorY += v.y;
  EXPECT_LT(visorY, 0) << "the visor is on the -y side";
}

TEST_F(MeshFiles, FlatCardsLieWhereTheirViewsLook) {
  const LoadedMesh plane = Load("plane.x");
  for (const auto& v : plane.vertices) {
    EXPECT_EQ(v.y, 0);
    EXPECT_EQ(std::fabs(v.x), 1);
    EXPECT_EQ(std::fabs(v.z), 1);
    EXPECT_GT(v.ny, 0.99f);
  }
  const LoadedMesh overlay = Load("plane1x1.x");
  for (const auto& v : overlay.vertices) {
    EXPECT_EQ(v.z, 0);
    EXPECT_EQ(std::fabs(v.x), 0.5f);
    EXPECT_EQ(std::fabs(v.y), 0.5f);
    EXPECT_EQ(v.u, v.x + 0.5f);
    EXPECT_EQ(v.v, 0.5f - v.y);
    EXPECT_LT(v.nz, -0.99f);
  }
  // The card must lie inside every 45-degree view the show looks at it through: the
  // loading picture, the banners (with their drift) and the captions (with theirs).
  const double halfH = std::tan(3.14159265358979 / 8), halfW = halfH * 4 / 3;
  struct View {
    double x, y, distance;
  };
  std::vector<View> views = {{10, 10, 25}};
  for (double h : {1.0, 2.5, 4.0, 5.5, 7.0}) {
    for (double drift : {-0.91, 0.91}) views.push_back({10 + drift, h, 25});
  }
  for (double h : {0.0, 0.6, 1.0, 1.2}) {
    for (double drift : {-0.69, 0.96}) views.push_back({drift, h, 10});
  }
  const LoadedMesh card = Load("plane4x1.x");
  for (const View& view : views) {
    for (const auto& v : card.vertices) {
      EXPECT_LE(std::fabs(v.x - view.x), halfW * view.distance) << view.x << "," << view.y;
      EXPECT_LE(std::fabs(v.y - view.y), halfH * view.distance) << view.x << "," << view.y;
    }
  }
}

}  // namespace
