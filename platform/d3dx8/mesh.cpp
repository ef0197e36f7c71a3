// The mesh object: vertex and index arrays, and an attribute table built once so that
// drawing a subset is a single call on the device.
#include <algorithm>
#include <new>

#include "platform/d3dx8/mesh_factory.h"

namespace {

class MeshImpl final : public ID3DXMesh {
 public:
  // Takes over the geometry's vertex and index arrays and always sets D3DXMESH_32BIT, matching the
  // 32-bit indices. The attributes are not moved, so the constructor body can still read them.
  MeshImpl(IDirect3DDevice8* device, DWORD options, xfile::MeshGeometry&& geometry,
           D3DTraceMeshSource source)
      : device_(device),
        options_(options | D3DXMESH_32BIT),
        vertices_(std::move(geometry.vertices)),
        indices_(std::move(geometry.indices)),
        source_(std::move(source)) {
    // Runs after all member initialisers, so indices_ is already filled. The device AddRef comes
    // after this step, so a bad_alloc here leaves the device's count untouched.
    BuildAttributeTable(geometry.attributes);
    device_->AddRef();
  }

  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  // Linear search over the table. An absent id yields a start and count of 0, so the device is
  // asked for zero triangles rather than failing.
  HRESULT DrawSubset(DWORD attribId) override {
    const auto range = std::find_if(table_.begin(), table_.end(),
                                    [&](const D3DXATTRIBUTERANGE& r) { return r.AttribId == attribId; });
    const DWORD faceStart = range == table_.end() ? 0 : range->FaceStart;
    const DWORD faceCount = range == table_.end() ? 0 : range->FaceCount;
    // Passes the whole vertex array rather than the range's vertex span. The trace source and
    // attribute id are passed too, so a recording can name the draw.
    return device_->DrawMeshTriangles(vertices_.data(), static_cast<UINT>(vertices_.size()),
                                      indices_.data() + 3 * std::size_t{faceStart}, faceCount,
                                      &source_, attribId);
  }

  DWORD GetNumFaces() override { return static_cast<DWORD>(indices_.size() / 3); }
  DWORD GetNumVertices() override { return static_cast<DWORD>(vertices_.size()); }
  DWORD GetOptions() override { return options_; }

  HRESULT GetDevice(IDirect3DDevice8** device) override {
    if (!device) return D3DERR_INVALIDCALL;
    device_->AddRef();
    *device = device_;
    return S_OK;
  }

  // Returns a pointer straight into the vector and ignores the flags; unlocking does nothing.
  // Neither array is resized after construction, so the pointer stays valid for the mesh's
  // lifetime.
  HRESULT LockVertexBuffer(DWORD, BYTE** data) override {
    if (!data) return D3DERR_INVALIDCALL;
    *data = reinterpret_cast<BYTE*>(vertices_.data());
    return S_OK;
  }
  HRESULT UnlockVertexBuffer() override { return S_OK; }

  HRESULT LockIndexBuffer(DWORD, BYTE** data) override {
    if (!data) return D3DERR_INVALIDCALL;
    *data = reinterpret_cast<BYTE*>(indices_.data());
    return S_OK;
  }
  HRESULT UnlockIndexBuffer() override { return S_OK; }

  // A caller can pass a null `table` to learn the count, then call again with storage of that
  // size.
  HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* size) override {
    if (!size) return D3DERR_INVALIDCALL;
    *size = static_cast<DWORD>(table_.size());
    if (table) std::copy(table_.begin(), table_.end(), table);
    return S_OK;
  }

  D3DTraceMeshSource& TraceSource() override { return source_; }

 private:
  // Drops the device reference taken in the constructor.
  ~MeshImpl() override { device_->Release(); }

  // `attributes` is non-decreasing: one range per run of equal ids.
  void BuildAttributeTable(const std::vector<std::uint32_t>& attributes) {
    // Example: attributes {0,0,1} with faces (0,1,2), (2,1,3), (4,5,6). These give {0, face 0, 2
    // faces, vertex 0, 4 vertices} and {1, face 2, 1 face, vertex 4, 3 vertices}.
    DWORD first = 0, last = 0;  // vertex span of the current range
    for (std::size_t t = 0; t < attributes.size(); ++t) {
      const std::uint32_t* tri = indices_.data() + 3 * t;
      const DWORD lo = std::min({tri[0], tri[1], tri[2]});
      const DWORD hi = std::max({tri[0], tri[1], tri[2]});
      // A new range starts whenever the id changes. Because the attributes are sorted, each id
      // forms exactly one run.
      if (table_.empty() || table_.back().AttribId != attributes[t]) {
        // FaceCount starts at 0 and the shared step below counts this face.
        table_.push_back({attributes[t], static_cast<DWORD>(t), 0, lo, 0});
        first = lo;
        last = hi;
      }
      first = std::min(first, lo);
      last = std::max(last, hi);
      D3DXATTRIBUTERANGE& r = table_.back();
      ++r.FaceCount;
      r.VertexStart = first;
      // The span runs from the lowest to the highest index used, so it can include vertices that
      // no face of the range touches.
      r.VertexCount = last - first + 1;
    }
  }

  IDirect3DDevice8* device_;
  DWORD options_;
  std::vector<D3DMeshVertex> vertices_;
  std::vector<std::uint32_t> indices_;
  std::vector<D3DXATTRIBUTERANGE> table_;
  D3DTraceMeshSource source_;
  ULONG refs_ = 1;
};

}  // namespace

HRESULT CreateMeshFromGeometry(IDirect3DDevice8* device, DWORD options,
                               xfile::MeshGeometry&& geometry, D3DTraceMeshSource source,
                               ID3DXMesh** mesh) {
  // `*mesh` is nulled before any later check, so every failure returns a null mesh.
  if (!device || !mesh) return D3DERR_INVALIDCALL;
  *mesh = nullptr;
  // Drawing and normal computation index the vertices without further checks.
  if (geometry.indices.size() != 3 * geometry.attributes.size() ||
      !std::is_sorted(geometry.attributes.begin(), geometry.attributes.end()))
    return D3DERR_INVALIDCALL;
  // Each index must name an existing vertex. Empty geometry passes and gives a mesh with no faces
  // or subsets.
  for (const std::uint32_t index : geometry.indices)
    if (index >= geometry.vertices.size()) return D3DERR_INVALIDCALL;
  // A bad_alloc from the allocation or from building the attribute table is reported as
  // E_OUTOFMEMORY.
  try {
    *mesh = new MeshImpl(device, options, std::move(geometry), std::move(source));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}
