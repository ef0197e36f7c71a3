// The .x reader: fanning, subsets and merging, frames, splitting by normal, binary files,
// and clean failure on malformed or truncated input.
#include <cstring>
#include <span>
#include <string>

#include <gtest/gtest.h>

#include "platform/d3dx8/xfile_reader.h"

namespace {

using xfile::MeshGeometry;
using xfile::ReadStatus;

// The span views the string's bytes without copying them, so the string must outlive every use of
// the span.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Adds a text header (format 0303, 32-bit floats) and requires a successful read, printing the
// reader's message otherwise.
MeshGeometry Read(const std::string& body) {
  MeshGeometry g;
  std::string error;
  EXPECT_EQ(xfile::ReadXFile(Bytes("xof 0303txt 0032\n" + body), g, error), ReadStatus::Ok)
      << error;
  return g;
}

// The file is used exactly as given, with no header added; the status must match and a message
// must be set, which is returned so the caller can search it.
std::string Error(const std::string& file, ReadStatus expected = ReadStatus::Malformed) {
  MeshGeometry g;
  std::string error;
  EXPECT_EQ(xfile::ReadXFile(Bytes(file), g, error), expected) << file;
  EXPECT_FALSE(error.empty());
  return error;
}

// Positions (0,0,0) (1,0,0) (1,1,0) (0,1,0) (2,0,0); a quad, a triangle and a pentagon.
const char* kShapes = R"(
Mesh shapes {
  5;
  0.0; 0.0; 0.0;, 1.0; 0.0; 0.0;, 1.0; 1.0; 0.0;, 0.0; 1.0; 0.0;, 2.0; 0.0; 0.0;;
  3;
  4; 0, 1, 3, 2;,
  3; 1, 4, 2;,
  5; 0, 1, 4, 2, 3;;
  MeshMaterialList { 2; 3; 1, 0, 1;; Material { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;;
    TextureFilename { "ignored.jpg"; } } Material red { 1.0;0.0;0.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; } }
}
)";

TEST(XFile, FacesAreFannedAndGroupedBySubsetInFileOrder) {
  const MeshGeometry g = Read(kShapes);
  // Two materials are declared, and both Material objects are parsed even though only their count
  // is kept.
  ASSERT_EQ(g.vertices.size(), 5u);
  EXPECT_EQ(g.materialCount, 2u);
  // Material 0: the triangle. Material 1: the quad (0,1,3)(0,3,2), then the pentagon's fan.
  const std::vector<std::uint32_t> indices = {1, 4, 2,  0, 1, 3,  0, 3, 2,
                                              0, 1, 4,  0, 4, 2,  0, 2, 3};
  EXPECT_EQ(g.indices, indices);
  // One triangle for material 0, then two from the quad and three from the pentagon for material
  // 1.
  EXPECT_EQ(g.attributes, (std::vector<std::uint32_t>{0, 1, 1, 1, 1, 1}));
  EXPECT_EQ(g.vertices[4].x, 2.0f);
  // A mesh without MeshNormals gets zero normals, not computed ones.
  EXPECT_EQ(g.vertices[4].nx, 0.0f);  // no normals in the file: zero
}

TEST(XFile, TemplatesCommentsAndUnknownObjectsAreSkipped) {
  const MeshGeometry g = Read(R"(
// a comment
template Vector { <3D82AB5E-62DA-11cf-AB39-0020AF71E433> FLOAT x; FLOAT y; FLOAT z; }
template Frame { <3D82AB46-62DA-11cf-AB39-0020AF71E433> [...] }
Header { 1; 0; 1; }   # another comment
AnimTicksPerSecond { 24; }
Mesh {
  3; -1.5;0;2e1;, 1;0;0;, 0;1;0;;
  1; 3; 0,1,2;;
  MeshFaceWraps { 1; 0;0;; }
}
)");
  ASSERT_EQ(g.vertices.size(), 3u);
  EXPECT_EQ(g.vertices[0].x, -1.5f);
  // "2e1" in the file is read as 20.
  EXPECT_EQ(g.vertices[0].z, 20.0f);
  EXPECT_EQ(g.indices, (std::vector<std::uint32_t>{0, 1, 2}));
}

TEST(XFile, ShortMaterialListRepeatsItsLastIndex) {
  const MeshGeometry g = Read(R"(
Mesh { 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;;
  3; 3;0,1,2;, 3;0,2,3;, 3;1,2,3;;
  MeshMaterialList { 3; 2; 2, 1;; }
})");
  // Two entries are given for three faces: face 0 gets 2, face 1 gets 1, and face 2 repeats the
  // last entry, 1.
  EXPECT_EQ(g.attributes, (std::vector<std::uint32_t>{1, 1, 2}));
  // Grouping by material puts faces 1 and 2 (material 1) before face 0 (material 2).
  EXPECT_EQ(g.indices, (std::vector<std::uint32_t>{0, 2, 3, 1, 2, 3, 0, 1, 2}));
}

TEST(XFile, MeshesMergeWithShiftedIndicesAndMaterials) {
  // Two materials, then a mesh without a material list (one subset), then one material.
  const MeshGeometry g = Read(R"(
Mesh a { 3; 0;0;0;, 1;0;0;, 0;1;0;; 2; 3;0,1,2;, 3;2,1,0;;
  MeshMaterialList { 2; 2; 1, 0;; } }
Mesh b { 3; 0;0;1;, 1;0;1;, 0;1;1;; 1; 3;0,1,2;; }
Mesh c { 3; 0;0;2;, 1;0;2;, 0;1;2;; 1; 3;0,2,1;;
  MeshMaterialList { 1; 1; 0;; } }
)");
  // Mesh b's indices shift by 3 and mesh c's by 6, the sizes of the vertex lists before them.
  ASSERT_EQ(g.vertices.size(), 9u);
  EXPECT_EQ(g.vertices[3].z, 1.0f);
  EXPECT_EQ(g.vertices[6].z, 2.0f);
  EXPECT_EQ(g.materialCount, 4u);
  // A's materials keep 0 and 1, b's single implicit subset becomes 2, and c's material 0 becomes
  // 3.
  EXPECT_EQ(g.attributes, (std::vector<std::uint32_t>{0, 1, 2, 3}));
  // A's face with material 0 is its second face (2, 1, 0), so it comes first; c's face (0, 2, 1)
  // shifted by 6 becomes 6, 8, 7.
  EXPECT_EQ(g.indices, (std::vector<std::uint32_t>{2, 1, 0, 0, 1, 2, 3, 4, 5, 6, 8, 7}));
}

TEST(XFile, FrameTransformsApplyInnermostFirstAndOnlyToLaterMeshes) {
  const std::string triangle = "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }\n";
  const std::string translate2 = "FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,2,1;; }\n";
  const std::string translate3 = "FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,3,1;; }\n";
  // Within one frame: before any matrix, after the first, after both.
  MeshGeometry g = Read("Frame { " + triangle + translate2 + triangle + translate3 + triangle + "}");
  ASSERT_EQ(g.vertices.size(), 9u);
  EXPECT_EQ(g.vertices[0].z, 0.0f);
  EXPECT_EQ(g.vertices[3].z, 2.0f);
  EXPECT_EQ(g.vertices[6].z, 5.0f);

  // Nested: move by (1, 0, 0) inside, quarter turn about z outside: (0,0,0) ends at (0,1,0).
  g = Read(R"(
Frame outer {
  FrameTransformMatrix { 0,1,0,0, -1,0,0,0, 0,0,1,0, 0,0,0,1;; }
  Frame inner {
    FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 1,0,0,1;; }
    Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;
      MeshNormals { 1; 1;0;0;; 1; 3;0,0,0;; } }
  }
})");
  ASSERT_EQ(g.vertices.size(), 3u);
  EXPECT_NEAR(g.vertices[0].x, 0.0f, 1e-6f);
  EXPECT_NEAR(g.vertices[0].y, 1.0f, 1e-6f);
  EXPECT_NEAR(g.vertices[1].y, 2.0f, 1e-6f);
  // The normal turns with the frames (translation does not move it).
  EXPECT_NEAR(g.vertices[0].nx, 0.0f, 1e-6f);
  EXPECT_NEAR(g.vertices[0].ny, 1.0f, 1e-6f);
}

TEST(XFile, ReferencedMeshIsPlacedInItsFrame) {
  const MeshGeometry g = Read(R"(
Mesh tri { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }
Frame { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,7,1;; } { tri } }
)");
  // The top-level mesh is read once without a transform, and the reference inside the frame adds a
  // second copy, moved by 7 along z.
  ASSERT_EQ(g.vertices.size(), 6u);
  EXPECT_EQ(g.vertices[0].z, 0.0f);
  EXPECT_EQ(g.vertices[3].z, 7.0f);
}

TEST(XFile, CornersWithDifferentNormalsSplitTheirVertex) {
  // Two triangles share positions 1 and 2. Position 2 gets normals 0 and 2, equal by value
  // once normalised, so it stays one vertex; position 1 gets two directions and is split.
  // Position 4 is never used.
  const MeshGeometry g = Read(R"(
Mesh {
  5; 0;0;0;, 1;0;0;, 0;1;0;, 1;1;0;, 9;9;9;;
  2; 3; 0,1,2;, 3; 2,1,3;;
  MeshNormals { 3; 0;0;2;, 1;0;0;, 0;0;3;;
                2; 3; 0,0,0;, 3; 2,1,1;; }
  MeshTextureCoords { 5; 0;0;, 1;0.25;, 0;1;, 1;1;, 0.5;0.5;; }
})");
  // Normals 0 and 2 are (0,0,2) and (0,0,3) and both normalise to (0,0,1); face 1 gives position 1
  // the normal (1,0,0) against face 0's (0,0,1), so that corner moves to a new vertex 5.
  ASSERT_EQ(g.vertices.size(), 6u);  // the copy of position 1 is appended
  EXPECT_EQ(g.indices, (std::vector<std::uint32_t>{0, 1, 2, 2, 5, 3}));
  const auto normal = [&](std::size_t i) {
    return std::vector<float>{g.vertices[i].nx, g.vertices[i].ny, g.vertices[i].nz};
  };
  for (std::size_t i : {0, 1, 2}) EXPECT_EQ(normal(i), (std::vector<float>{0, 0, 1})) << i;
  EXPECT_EQ(normal(5), (std::vector<float>{1, 0, 0}));
  EXPECT_EQ(normal(3), (std::vector<float>{1, 0, 0}));
  // The unused position 4 stays in the list with a zero normal.
  EXPECT_EQ(normal(4), (std::vector<float>{0, 0, 0}));
  // The copy keeps the position and texture coordinate of position 1.
  EXPECT_EQ(g.vertices[5].x, 1.0f);
  EXPECT_EQ(g.vertices[5].y, 0.0f);
  EXPECT_EQ(g.vertices[5].u, 1.0f);
  EXPECT_EQ(g.vertices[5].v, 0.25f);
}

TEST(XFile, MalformedFilesFailWithAReason) {
  const std::string head = "xof 0302txt 0032\n";
  const std::string tri = "3; 0;0;0;, 1;0;0;, 0;1;0;;";
  std::string deepFrames;
  for (int i = 0; i < 100; ++i) deepFrames += "Frame { ";
  struct Case {
    std::string file;
    const char* reason;  // a word the message must contain
  };
  // The header must carry "xof", a version of 0302 or 0303, format txt or bin (tzip is refused as
  // compressed) and a float size of 0032 or 0064.
  const Case cases[] = {
      {"", "xof"},
      {"xof 0302txt", "xof"},
      {"xyz 0302txt 0032\nMesh {}", "xof"},
      {"xof 0201txt 0032\n", "version"},
      {"xof 0302txt 0016\n", "float size"},
      {"xof 0302tzip0032\n", "compressed"},
      {"xof 0302abc 0032\n", "format"},
      {head + "Mesh { " + tri + " 1; 2; 0,1;; }", "fewer than 3"},
      {head + "Mesh { " + tri + " 1; 3; 0,1,3;; }", "index 3"},
      {head + "Mesh { " + tri + " 1; 3; 0,1,2;; MeshMaterialList { 1; 1; 1;; } }", "material 1"},
      {head + "Mesh { " + tri + " 1; 3; 0,1,2;; MeshMaterialList { 1; 2; 0,0;; } }", "entries"},
      {head + "Mesh { " + tri + " 1; 3; 0,1,2;; MeshTextureCoords { 2; 0;0;, 1;1;; } }", "vertices"},
      {head + "Mesh { " + tri + " 1; 3; 0,1,2;; MeshNormals { 1; 0;0;1;; 1; 4; 0,0,0,0;; } }",
       "corner"},
      {head + "Mesh { " + tri + " 1; 3; 0,1,2;; MeshNormals { 1; 0;0;1;; 1; 3; 0,0,1;; } }",
       "index 1"},
      {head + "Mesh { 3; 0;0;0;, 1;x;0;, 0;1;0;; 1; 3;0,1,2;; }", "number"},
      {head + "Mesh { 99999999999; }", "too large"},
      {head + "Mesh { 1; 1.2.3; }", "malformed number"},
      {head + "Mesh { " + tri + " 1; 3; 0,1,2;; } \"open", "unterminated"},
      {head + "Mesh { " + tri + " 1; 3; 0,1,2;; } @", "unexpected character"},
      {head + std::string(100, '{'), "unexpected"},
      {head + "Mesh { " + tri, "integer"},
      {head + deepFrames, "nested"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.substr(0, 80));
    // Error runs a second time only to print the message when the expected word is missing.
    EXPECT_NE(Error(c.file).find(c.reason), std::string::npos) << Error(c.file);
  }
}

TEST(XFile, FileWithoutFacesOrMeshesLoadsNothing) {
  // A file that is well formed but has nothing to draw reports NoMesh rather than Malformed,
  // whether it has no Mesh or a Mesh with zero vertices and faces.
  Error("xof 0302txt 0032\nHeader { 1; 0; 1; }\nFrame { }\n", ReadStatus::NoMesh);
  Error("xof 0302txt 0032\nMesh { 0;; 0;; }\n", ReadStatus::NoMesh);
}

TEST(XFile, EveryTruncationFailsCleanly) {
  const std::string file = std::string("xof 0303txt 0032\n") + kShapes;
  const std::size_t lastBrace = file.rfind('}');
  // Each prefix, from the empty file up to but excluding the last closing brace, must fail, so the
  // mesh is never complete.
  for (std::size_t n = 0; n <= lastBrace; ++n) {
    MeshGeometry g;
    std::string error;
    EXPECT_NE(xfile::ReadXFile(Bytes(file.substr(0, n)), g, error), ReadStatus::Ok) << n;
  }
}

// Writes the token stream of a binary .x file.
class BinaryWriter {
 public:
  explicit BinaryWriter(bool doubles) : doubles_(doubles) {
    // The 16-byte header; 0064 declares 64-bit floats, which Floats then writes.
    out_ = doubles ? "xof 0302bin 0064" : "xof 0302bin 0032";
  }
  // Values are appended as the raw bytes of the value in host byte order.
  BinaryWriter& Token(std::uint16_t code) {
    out_.append(reinterpret_cast<const char*>(&code), 2);
    return *this;
  }
  BinaryWriter& Dword(std::uint32_t v) {
    out_.append(reinterpret_cast<const char*>(&v), 4);
    return *this;
  }
  // A name is the code 1, its length as a DWORD, then its bytes with no terminator.
  BinaryWriter& Name(const std::string& s) {
    Token(1).Dword(static_cast<std::uint32_t>(s.size()));
    out_ += s;
    return *this;
  }
  // After the string's bytes comes the code 20, optionally followed by a zero word, which gives
  // the two terminator widths the reader must accept.
  BinaryWriter& String(const std::string& s, bool dwordTerminator) {
    Token(2).Dword(static_cast<std::uint32_t>(s.size()));
    out_ += s;
    Token(20);
    if (dwordTerminator) Token(0);
    return *this;
  }
  // A list carries its element count first, so an empty list is just the code and a zero count.
  BinaryWriter& Ints(std::initializer_list<std::uint32_t> v) {
    Token(6).Dword(static_cast<std::uint32_t>(v.size()));
    for (std::uint32_t x : v) Dword(x);
    return *this;
  }
  // The element width follows the header's float size: 8 bytes when `doubles_` is set, otherwise
  // values are narrowed to float.
  BinaryWriter& Floats(std::initializer_list<double> v) {
    Token(7).Dword(static_cast<std::uint32_t>(v.size()));
    for (double x : v) {
      if (doubles_) {
        out_.append(reinterpret_cast<const char*>(&x), 8);
      } else {
        const float f = static_cast<float>(x);
        out_.append(reinterpret_cast<const char*>(&f), 4);
      }
    }
    return *this;
  }
  BinaryWriter& Open() { return Token(10); }
  BinaryWriter& Close() { return Token(11); }
  const std::string& bytes() const { return out_; }

 private:
  bool doubles_;
  std::string out_;
};

// The same content as kBinaryAsText: a template declaration, a framed mesh with a material
// list (one material with a texture name), normals that split a vertex, texture coordinates.
std::string BinaryFile(bool doubles, bool dwordStringTerminator) {
  BinaryWriter w(doubles);
  // These tokens write the template declaration described above, with four DWORDs for its GUID.
  w.Token(31).Name("Custom").Open().Token(5);
  for (int i = 0; i < 4; ++i) w.Dword(0x12345678);
  w.Token(41).Name("value").Token(20).Token(14).Token(18).Token(18).Token(18).Token(15).Close();
  w.Name("Frame").Name("root").Open();
  w.Name("FrameTransformMatrix").Open()
      .Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 3, 1}).Close();
  w.Name("Mesh").Open().Ints({4}).Floats({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
  // The face list spans three integer lists, one of them empty, and the reader must join
  // consecutive lists into one sequence: 2 faces, (0,1,2) and (0,2,3).
  w.Ints({2, 3, 0, 1, 2}).Ints({}).Ints({3, 0, 2, 3});
  w.Name("MeshNormals").Open().Ints({2}).Floats({0, 0, 1, 0, 0, -1})
      .Ints({2, 3, 0, 0, 0, 3, 1, 1, 1}).Close();
  w.Name("MeshTextureCoords").Open().Ints({4}).Floats({0, 0, 1, 0, 1, 1, 0, 1}).Close();
  w.Name("MeshMaterialList").Open().Ints({2, 2, 1, 0});
  w.Name("Material").Open().Floats({1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0});
  w.Name("TextureFilename").Open().String("a.jpg", dwordStringTerminator).Close();
  // These close Material and MeshMaterialList; the next line closes Mesh and then Frame, so the
  // frame's brace is the last byte of the file.
  w.Close().Close();
  w.Close().Close();
  return w.bytes();
}

// Holds the same data as text, without the template, which the text reader skips anyway.
const char* kBinaryAsText = R"(
Frame root {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,3,1;; }
  Mesh { 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;;
    2; 3;0,1,2;, 3;0,2,3;;
    MeshNormals { 2; 0;0;1;, 0;0;-1;; 2; 3;0,0,0;, 3;1,1,1;; }
    MeshTextureCoords { 4; 0;0;, 1;0;, 1;1;, 0;1;; }
    MeshMaterialList { 2; 2; 1, 0;; }
  }
})";

void ExpectSameGeometry(const MeshGeometry& a, const MeshGeometry& b) {
  ASSERT_EQ(a.vertices.size(), b.vertices.size());
  // The vertices are compared byte for byte, so floats read as 32- or 64-bit binary must match the
  // text parse exactly.
  EXPECT_EQ(0, std::memcmp(a.vertices.data(), b.vertices.data(),
                           a.vertices.size() * sizeof(D3DMeshVertex)));
  EXPECT_EQ(a.indices, b.indices);
  EXPECT_EQ(a.attributes, b.attributes);
  EXPECT_EQ(a.materialCount, b.materialCount);
}

TEST(XFile, BinaryFilesReadLikeTheirTextForm) {
  const MeshGeometry text = Read(kBinaryAsText);
  // Face 1 gives vertices 0 and 2 the normal (0,0,-1) against face 0's (0,0,1), which adds two
  // copies to the four positions; the frame moves every vertex to z = 3.
  ASSERT_EQ(text.vertices.size(), 6u);  // vertices 0 and 2 split by the second face's normal
  EXPECT_EQ(text.vertices[0].z, 3.0f);
  for (bool doubles : {false, true}) {
    for (bool dwordTerminator : {false, true}) {
      SCOPED_TRACE(doubles ? "64-bit floats" : "32-bit floats");
      SCOPED_TRACE(dwordTerminator ? "DWORD string terminator" : "WORD string terminator");
      MeshGeometry g;
      std::string error;
      ASSERT_EQ(xfile::ReadXFile(Bytes(BinaryFile(doubles, dwordTerminator)), g, error),
                ReadStatus::Ok)
          << error;
      ExpectSameGeometry(g, text);
    }
  }
}

TEST(XFile, EveryBinaryTruncationFailsCleanly) {
  const std::string file = BinaryFile(false, false);
  // Every strict prefix must fail, since the frame's closing brace is the last token.
  for (std::size_t n = 0; n < file.size(); ++n) {  // the frame closes at the very end
    MeshGeometry g;
    std::string error;
    EXPECT_NE(xfile::ReadXFile(Bytes(file.substr(0, n)), g, error), ReadStatus::Ok) << n;
  }
}

TEST(XFile, BinaryRecordsWithImpossibleSizesFail) {
  BinaryWriter hugeList(false);
  // A float list claims 0xFFFFFFFF elements and is followed by no data.
  hugeList.Name("Mesh").Open().Token(7).Dword(0xFFFFFFFFu);
  BinaryWriter hugeName(false);
  // A name claims a length far beyond the bytes that follow.
  hugeName.Token(1).Dword(0x7FFFFFFFu);
  BinaryWriter unknown(false);
  // Code 99 is not a token the writer ever produces, so the reader must reject it.
  unknown.Token(99);
  for (const std::string& file : {hugeList.bytes(), hugeName.bytes(), unknown.bytes()})
    Error(file);
}

}  // namespace
