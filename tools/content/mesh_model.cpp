/*
 * Builds and transforms meshes under the row-vector convention, p' = p * M. Matrix products
 * compose left to right. A mesh grows through AddVertex, AddFace and Append, with Append
 * offsetting indices. Transform and Append clear the normals, so ComputeSmoothNormals has to run
 * after the last of them. FlattenMeshFile walks frames depth-first. It moves each mesh into world
 * space, shifts its material indices past those already placed and merges the result into one
 * mesh.
 */
#include "tools/content/mesh_model.h"

#include <cmath>

namespace content {

float Length(Vec3 a) { return std::sqrt(Dot(a, a)); }

Vec3 Normalized(Vec3 a) {
  const float len = Length(a);
  // A zero-length vector would divide by zero, so it comes back as the zero vector.
  return len > 0 ? a * (1.0f / len) : Vec3{};
}

Matrix Matrix::Translation(float x, float y, float z) {
  Matrix r;
  r.m[12] = x;
  r.m[13] = y;
  r.m[14] = z;
  return r;
}

Matrix Matrix::Scaling(float x, float y, float z) {
  Matrix r;
  r.m[0] = x;
  r.m[5] = y;
  r.m[10] = z;
  return r;
}

// With row vectors, RotationX(pi/2) sends (0, 1, 0) to (0, 0, 1): y' = c*y - s*z and z' = s*y +
// c*z.
Matrix Matrix::RotationX(float a) {
  Matrix r;
  const float c = std::cos(a), s = std::sin(a);
  r.m[5] = c;
  r.m[6] = s;
  r.m[9] = -s;
  r.m[10] = c;
  return r;
}

Matrix Matrix::RotationY(float a) {
  Matrix r;
  const float c = std::cos(a), s = std::sin(a);
  r.m[0] = c;
  r.m[2] = -s;
  r.m[8] = s;
  r.m[10] = c;
  return r;
}

Matrix Matrix::RotationZ(float a) {
  Matrix r;
  const float c = std::cos(a), s = std::sin(a);
  r.m[0] = c;
  r.m[1] = s;
  r.m[4] = -s;
  r.m[5] = c;
  return r;
}

// Computes r = this * b. Since points multiply on the left, p * (A * B) applies A first and B
// second.
Matrix Matrix::operator*(const Matrix& b) const {
  Matrix r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += m[i * 4 + k] * b.m[k * 4 + j];
      r.m[i * 4 + j] = sum;
    }
  }
  return r;
}

Vec3 Matrix::TransformPoint(Vec3 p) const {
  const float x = p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12];
  const float y = p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13];
  const float z = p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14];
  const float w = p.x * m[3] + p.y * m[7] + p.z * m[11] + m[15];
  // For the affine matrices built here, w is 1 and the divide changes nothing.
  return {x / w, y / w, z / w};
}

std::uint32_t Mesh::AddVertex(Vec3 p, Vec2 uv) {
  positions.push_back(p);
  uvs.push_back(uv);
  return static_cast<std::uint32_t>(positions.size() - 1);
}

void Mesh::AddFace(std::initializer_list<std::uint32_t> corners, std::uint32_t material) {
  faces.push_back(Face{std::vector<std::uint32_t>(corners), material});
}

void Mesh::Append(const Mesh& other) {
  // Indices of the appended faces are offset by the existing vertex count: appending to a mesh of
  // 10 vertices turns index 0 into 10.
  const auto base = static_cast<std::uint32_t>(positions.size());
  positions.insert(positions.end(), other.positions.begin(), other.positions.end());
  uvs.insert(uvs.end(), other.uvs.begin(), other.uvs.end());
  for (Face f : other.faces) {
    for (auto& i : f.indices) i += base;
    faces.push_back(std::move(f));
  }
  // Normals are cleared because they no longer match the vertices and have to be recomputed.
  normals.clear();
}

void Mesh::Transform(const Matrix& m) {
  for (auto& p : positions) p = m.TransformPoint(p);
  normals.clear();
}

void ComputeSmoothNormals(Mesh& mesh) {
  std::vector<Vec3> sums(mesh.positions.size());
  for (const Face& f : mesh.faces) {
    // Fan triangulation, as the loader splits faces of more than three corners.
    for (std::size_t k = 1; k + 1 < f.indices.size(); ++k) {
      const Vec3 p0 = mesh.positions[f.indices[0]];
      const Vec3 p1 = mesh.positions[f.indices[k]];
      const Vec3 p2 = mesh.positions[f.indices[k + 1]];
      // The unnormalised cross product has a length of twice the triangle's area, so larger faces
      // weigh more in the sum.
      const Vec3 n = Cross(p1 - p0, p2 - p0);
      sums[f.indices[0]] = sums[f.indices[0]] + n;
      sums[f.indices[k]] = sums[f.indices[k]] + n;
      sums[f.indices[k + 1]] = sums[f.indices[k + 1]] + n;
    }
  }
  mesh.normals.resize(sums.size());
  for (std::size_t i = 0; i < sums.size(); ++i) {
    // Vertices with no face, or only degenerate faces, get a zero normal rather than dividing by
    // zero.
    mesh.normals[i] = Dot(sums[i], sums[i]) > 1e-10f ? Normalized(sums[i]) : Vec3{};
  }
}

namespace {

void FlattenFrame(const Frame& frame, const Matrix& outer, Mesh& out,
                  std::uint32_t& materialBase) {
  // Row vectors: the frame's own matrix applies before those of the frames around it.
  const Matrix world = frame.transform * outer;
  for (const Mesh& mesh : frame.meshes) {
    Mesh moved = mesh;
    moved.Transform(world);
    // Shifts this mesh's materials past those placed so far: if the first mesh has materialCount
    // 2, the second mesh's material 0 becomes 2.
    for (Face& f : moved.faces) f.material += materialBase;
    materialBase += mesh.materialCount;
    out.Append(moved);
  }
  // Children come after the frame's own meshes, depth-first, which sets the order of vertices and
  // materials in the merged mesh.
  for (const Frame& child : frame.children) FlattenFrame(child, world, out, materialBase);
}

}  // namespace

Mesh FlattenMeshFile(const MeshFile& file) {
  Mesh out;
  out.name = file.name;
  std::uint32_t materialBase = 0;
  for (const Frame& frame : file.frames) FlattenFrame(frame, Matrix{}, out, materialBase);
  // The merged mesh's material count is the total of all its meshes' materialCount values.
  out.materialCount = materialBase;
  return out;
}

}  // namespace content
