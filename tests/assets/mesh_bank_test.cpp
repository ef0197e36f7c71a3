// The mesh bank: the 16 files in order with computed normals, the two inward meshes, the
// picture card the loading screen may have missed, and a failure part-way.
#include <cmath>
#include <vector>

#include "tests/assets/bank_fixture.h"
#include "tests/assets/show_folder.h"

namespace {

// Copies the mesh's vertex buffer into a vector, reading it as GetNumVertices() records of
// D3DMeshVertex. The buffer is locked read-only and unlocked before returning, so the same mesh
// can be locked again by a later call.
std::vector<D3DMeshVertex> Vertices(ID3DXMesh* mesh) {
  BYTE* bytes = nullptr;
  mesh->LockVertexBuffer(D3DLOCK_READONLY, &bytes);
  const auto* v = reinterpret_cast<const D3DMeshVertex*>(bytes);
  std::vector<D3DMeshVertex> out(v, v + mesh->GetNumVertices());
  mesh->UnlockVertexBuffer();
  return out;
}

// The normals a file gets from D3DXComputeNormals alone.
std::vector<D3DMeshVertex> Computed(const char* file) {
  ID3DXMesh* mesh = nullptr;
  EXPECT_TRUE(LoadMeshFile(file, &mesh));
  // If the file did not load, the EXPECT above records the failure and an empty vector comes back.
  // The size check in the test then fails instead of the test using a null mesh.
  if (!mesh) return {};
  auto out = Vertices(mesh);
  mesh->Release();
  return out;
}

using MeshBankTest = BankTest;

TEST_F(MeshBankTest, LoadsAllMeshesAndTurnsOnlyTubeAndBallInward) {
  ShowFolder folder;
  ASSERT_TRUE(LoadMeshBank());
  for (int slot = 0; slot < MeshSlotCount; ++slot) EXPECT_NE(MeshBank[slot], nullptr) << slot;

  struct Case {
    MeshSlot slot;
    const char* file;
    float sign;
  };
  // A sign of -1 means the bank must hold the computed normals exactly negated, for example
  // computed nx 0.5 becomes -0.5 for tube.x and pallo.x. A sign of +1 means 01.x and cyb.x keep
  // the computed normals unchanged.
  for (const Case& c : {Case{MeshTube, "3d\\tube.x", -1}, Case{MeshPallo, "3d\\pallo.x", -1},
                        Case{Mesh01, "3d\\01.x", 1}, Case{MeshCyb, "3d\\cyb.x", 1}}) {
    const auto loaded = Vertices(MeshBank[c.slot]);
    const auto computed = Computed(c.file);
    ASSERT_EQ(loaded.size(), computed.size()) << c.file;
    for (std::size_t i = 0; i < loaded.size(); ++i) {
      EXPECT_EQ(loaded[i].nx, c.sign * computed[i].nx) << c.file << " vertex " << i;
      EXPECT_EQ(loaded[i].ny, c.sign * computed[i].ny) << c.file << " vertex " << i;
      EXPECT_EQ(loaded[i].nz, c.sign * computed[i].nz) << c.file << " vertex " << i;
      // Only x of the position is compared; it must match the computed mesh, so turning the
      // normals leaves the vertices where they were.
      EXPECT_EQ(loaded[i].x, computed[i].x);
    }
    // The traced source of each mesh records its file name and whether its normals were flipped;
    // the flag must be true exactly for the two meshes with sign -1.
    EXPECT_EQ(MeshBank[c.slot]->TraceSource().flipNormals, c.sign < 0) << c.file;
    EXPECT_EQ(MeshBank[c.slot]->TraceSource().name, c.file);
  }
}

TEST_F(MeshBankTest, AFailureAtTheCyborgLeavesTheEightBeforeItThenReleaseEmptiesAll) {
  // cyb.x is left out of the folder, so the load stops there. Slots before MeshCyb stay filled and
  // MeshCyb and every later slot stay null.
  ShowFolder folder({}, {"cyb.x"});
  EXPECT_FALSE(LoadMeshBank());
  for (int slot = 0; slot < MeshSlotCount; ++slot) {
    EXPECT_EQ(MeshBank[slot] != nullptr, slot < MeshCyb) << slot;
  }
  ReleaseMeshBank();
  // The second release runs on an already empty bank and must still leave every slot null.
  ReleaseMeshBank();
  for (ID3DXMesh* slot : MeshBank) EXPECT_EQ(slot, nullptr);
}

TEST_F(MeshBankTest, ThePictureCardIsLoadedWhenTheLoadingScreenLeftItEmpty) {
  {
    ShowFolder folder;
    ShowLoadingScreen();
    ID3DXMesh* fromLoadingScreen = MeshBank[MeshPlane4x1];
    ASSERT_NE(fromLoadingScreen, nullptr);
    ASSERT_TRUE(LoadMeshBank());
    EXPECT_EQ(MeshBank[MeshPlane4x1], fromLoadingScreen);  // kept, not loaded again
  }
  // Empties the bank between blocks so each block starts as a fresh test would, with no mesh left
  // over from the one before.
  TearDown();
  {
    ShowFolder folder;
    ASSERT_TRUE(LoadMeshBank());
    EXPECT_NE(MeshBank[MeshPlane4x1], nullptr);
  }
  TearDown();
  {
    // Without the file the show cannot draw its cards: the load fails.
    ShowFolder folder({}, {"plane4x1.x"});
    // With plane4x1.x absent and no loading screen run first, no card can come from anywhere, so
    // the bank load fails and the slot stays null.
    EXPECT_FALSE(LoadMeshBank());
    EXPECT_EQ(MeshBank[MeshPlane4x1], nullptr);
  }
}

}  // namespace
