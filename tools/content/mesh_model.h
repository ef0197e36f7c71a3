// The in-memory form of a generated `.x` file: frames with transforms holding meshes.
// Every mesh carries one position, one normal and one texture coordinate per vertex and
// a material index per face; the writer turns it into text `.x` and the tests measure it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace content {

struct Vec3 {
  float x = 0, y = 0, z = 0;
};
struct Vec2 {
  float u = 0, v = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Length(Vec3 a);
Vec3 Normalized(Vec3 a);  // the zero vector stays zero

// Row-vector 4x4 matrix as Direct3D stores it: p' = p * M, translation in the last row.
struct Matrix {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  static Matrix Translation(float x, float y, float z);
  static Matrix Scaling(float x, float y, float z);
  static Matrix RotationX(float a);
  static Matrix RotationY(float a);
  static Matrix RotationZ(float a);
  Matrix operator*(const Matrix& b) const;  // apply *this first, then b
  Vec3 TransformPoint(Vec3 p) const;        // with the divide by w
};

struct Face {
  std::vector<std::uint32_t> indices;  // 3 or 4 corners, clockwise seen from the front
  std::uint32_t material = 0;
};

struct Mesh {
  std::string name;
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;  // filled by ComputeSmoothNormals before writing
  std::vector<Vec2> uvs;
  std::vector<Face> faces;
  std::uint32_t materialCount = 1;

  std::uint32_t AddVertex(Vec3 p, Vec2 uv);
  void AddFace(std::initializer_list<std::uint32_t> corners, std::uint32_t material);
  // Appends another mesh's vertices and faces; its material indices are kept.
  void Append(const Mesh& other);
  // Moves every position through a matrix (normals are recomputed afterwards anyway).
  void Transform(const Matrix& m);
};

// Area-weighted sum of the face normals of every face that uses an index, normalised:
// the same rule the mesh bank applies after loading, so the file agrees with the show.
void ComputeSmoothNormals(Mesh& mesh);

struct Frame {
  std::string name;
  Matrix transform;
  std::vector<Mesh> meshes;
  std::vector<Frame> children;
};

// One `.x` file: top-level frames in order. A file's meshes merge in file order, each
// one's materials following those of the meshes before it.
struct MeshFile {
  std::string name;  // file name inside 3d/, e.g. "tube.x"
  std::vector<Frame> frames;
};

// The meshes of a file as the loader sees them: every mesh moved into world space by its
// frames (innermost transform first), merged, material indices shifted.
Mesh FlattenMeshFile(const MeshFile& file);

}  // namespace content
