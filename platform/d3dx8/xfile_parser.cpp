// Walks the data objects of a .x file and collects its meshes with their frame transforms.
// Numbers are read one at a time with separators skipped, so the many ways writers place
// "," and ";" all read alike; counts bound every array, and every index is checked.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "platform/d3dx8/xfile_lexer.h"
#include "platform/d3dx8/xfile_reader.h"

namespace xfile {
namespace {

// Bounds the mutual recursion of ParseObject and ParseFrame, one level per nested Frame. A
// top-level frame has depth 1, so the 65th nested frame fails.
constexpr int kMaxFrameDepth = 64;
// References can place one mesh many times; this bounds what a small file can expand to.
constexpr std::size_t kMaxPlacedElements = std::size_t{1} << 24;

// Folds only ASCII letters, so "mesh", "Mesh" and "MESH" all match. Strings of different length
// return false before any character is compared.
bool EqualsNoCase(const std::string& a, const char* b) {
  const std::size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    char x = a[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    char y = b[i];
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Recursive-descent reader over one Lexer with at most one token held back. Finished meshes go
// straight into the caller's vector in file order, and the first failure message is kept in
// error_.
class Parser {
 public:
  Parser(Lexer& lexer, std::vector<PlacedMesh>& out) : lexer_(lexer), out_(out) {}

  // Each template is skipped, each named object is parsed with no enclosing frame, and stray
  // separators between objects are dropped. Only the End token ends with success.
  bool ParseFile() {
    for (;;) {
      const Token& t = Peek();
      switch (t.kind) {
        case TokenKind::End: return true;
        case TokenKind::Template:
          if (!SkipTemplate()) return false;
          break;
        case TokenKind::Name:
          if (!ParseObject(nullptr, 0)) return false;
          break;
        case TokenKind::Separator: Take(); break;
        default: return Fail("unexpected " + Describe(t) + " between objects");
      }
    }
  }

  const std::string& error() const { return error_; }

 private:
  // ---- tokens ----
  const Token& Peek() {
    // The lexer is asked once per pending token, so repeated Peek calls return the same token
    // until Take consumes it.
    if (!peeked_) {
      next_ = lexer_.Next();
      peeked_ = true;
    }
    return next_;
  }

  // Clearing peeked_ before moving next_ out means the moved-from token is never returned again;
  // the next Peek refills it from the lexer.
  Token Take() {
    Peek();
    peeked_ = false;
    return std::move(next_);
  }

  static std::string Describe(const Token& t) {
    switch (t.kind) {
      case TokenKind::End: return "end of file";
      case TokenKind::Error: return t.text;
      case TokenKind::Name: return "name '" + t.text + "'";
      case TokenKind::String: return "string";
      case TokenKind::Integer:
      case TokenKind::Float: return "number";
      case TokenKind::Guid: return "GUID";
      case TokenKind::OpenBrace: return "'{'";
      case TokenKind::CloseBrace: return "'}'";
      case TokenKind::Separator: return "separator";
      case TokenKind::Template: return "'template'";
      case TokenKind::Other: return "punctuation";
    }
    return "token";
  }

  // Only the first message is kept, because every caller returns false up the stack. Messages from
  // outer levels would otherwise replace the one that names the root cause.
  bool Fail(std::string why) {
    if (error_.empty()) error_ = std::move(why);
    return false;
  }

  // A lexer error wins over the parser's description of where it happened.
  bool FailAt(const Token& t, const std::string& expected) {
    if (t.kind == TokenKind::Error) return Fail(t.text);
    return Fail("expected " + expected + ", found " + Describe(t));
  }

  void SkipSeparators() {
    while (Peek().kind == TokenKind::Separator) Take();
  }

  // The lexer's shortcut when no token waits in Peek; anything but a well-formed number
  // takes the general way, which reads and reports it.
  bool ReadDword(std::uint32_t& value, const char* what) {
    Number number;
    // The shortcut runs only while nothing is held in next_. Once a token has been peeked, the
    // lexer is already past it, and reading from the lexer would skip that token. A fraction such
    // as 2.5 fails here rather than being truncated.
    if (!peeked_ && lexer_.NextNumber(number)) {
      if (!number.integral) return Fail("expected " + IntegerExpected(what) + ", found number");
      value = number.integer;
      return true;
    }
    // A number the shortcut refused is read again as a token. This lets a value too large for 32
    // bits, or malformed text, surface as the lexer's own error message.
    SkipSeparators();
    const Token t = Take();
    if (t.kind != TokenKind::Integer) return FailAt(t, IntegerExpected(what));
    value = t.integer;
    return true;
  }

  bool ReadFloat(float& value, const char* what) {
    Number number;
    // Integer tokens pass as well as Float tokens; both are read through their real field.
    if (!peeked_ && lexer_.NextNumber(number)) {
      value = static_cast<float>(number.real);
      return true;
    }
    SkipSeparators();
    const Token t = Take();
    if (t.kind != TokenKind::Integer && t.kind != TokenKind::Float)
      return FailAt(t, std::string("a number (") + what + ")");
    value = static_cast<float>(t.real);
    return true;
  }

  static std::string IntegerExpected(const char* what) {
    return std::string("an integer (") + what + ")";
  }

  bool ReadVector(D3DXVECTOR3& v, const char* what) {
    return ReadFloat(v.x, what) && ReadFloat(v.y, what) && ReadFloat(v.z, what);
  }

  // A count read from the file reserves no more than the rest of the input could hold.
  std::size_t Reservable(std::uint32_t count) const {
    return std::min<std::size_t>(count, lexer_.Remaining());
  }

  bool Expect(TokenKind kind, const char* what) {
    const Token t = Take();
    if (t.kind != kind) return FailAt(t, what);
    return true;
  }

  // ---- structure ----
  bool SkipTemplate() {
    Take();  // `template`
    if (!Expect(TokenKind::Name, "a template name")) return false;
    if (!Expect(TokenKind::OpenBrace, "'{' after the template name")) return false;
    return SkipBody();
  }

  // Skips to the '}' closing a body whose '{' has been read.
  bool SkipBody() {
    // depth counts unmatched '{'. For the body "x { y } }", the '{' raises depth to 2, the first
    // '}' lowers it to 1, and the second '}' reaches 0 and returns.
    int depth = 1;
    for (;;) {
      const Token t = Take();
      switch (t.kind) {
        case TokenKind::OpenBrace: ++depth; break;
        case TokenKind::CloseBrace:
          if (--depth == 0) return true;
          break;
        case TokenKind::End: return Fail("file ends inside an object");
        case TokenKind::Error: return Fail(t.text);
        default: break;
      }
    }
  }

  // "Template [name] { [GUID]": leaves the body's first member next.
  bool ReadObjectHead(std::string& templateName, std::string& objectName) {
    // Every caller has peeked a Name here. A second Name before '{' is the optional object name,
    // and a GUID right after '{' is dropped.
    templateName = Take().text;
    if (Peek().kind == TokenKind::Name) objectName = Take().text;
    if (!Expect(TokenKind::OpenBrace, ("'{' to open " + templateName).c_str())) return false;
    if (Peek().kind == TokenKind::Guid) Take();
    return true;
  }

  // A data object at top level (frame null) or inside a frame.
  bool ParseObject(const D3DXMATRIX* frame, int depth) {
    std::string templateName, objectName;
    if (!ReadObjectHead(templateName, objectName)) return false;
    // A named mesh is copied into named_ before it is placed. This lets later references place the
    // same data under their own frame.
    if (EqualsNoCase(templateName, "Mesh")) {
      PlacedMesh placed;
      if (!ParseMesh(placed.mesh)) return false;
      // A later mesh with the same name replaces the earlier one for every reference that follows
      // it.
      if (!objectName.empty()) named_[objectName] = placed.mesh;
      return Place(std::move(placed), frame);
    }
    // Frame bodies raise depth; any other template, including a top-level material, is skipped
    // whole.
    if (EqualsNoCase(templateName, "Frame")) return ParseFrame(frame, depth + 1);
    return SkipBody();
  }

  bool Place(PlacedMesh placed, const D3DXMATRIX* frame) {
    // Positions and corners are counted for every placement, references included. For example,
    // 1000 references to a 20 000-vertex mesh add at least 20 000 000, which passes the 16 777 216
    // (2^24) limit.
    placedElements_ += placed.mesh.positions.size() + placed.mesh.faceCorners.size();
    if (placedElements_ > kMaxPlacedElements) return Fail("the file expands to too many vertices");
    // Without a frame, transformed stays false and transform is not set, so readers must check the
    // flag first.
    if (frame) {
      placed.transformed = true;
      placed.transform = *frame;
    }
    out_.push_back(std::move(placed));
    return true;
  }

  // Within a frame each FrameTransformMatrix applies to the meshes after it; a later one
  // acts as if nested inside the earlier, so it is applied first. The frame's matrix is
  // applied before those of the frames around it.
  bool ParseFrame(const D3DXMATRIX* parent, int depth) {
    if (depth > kMaxFrameDepth) return Fail("frames nested too deeply");
    // world starts as the parent's product. hasTransform is true only if some enclosing frame had
    // a matrix, so a mesh with no matrix anywhere above it is placed untransformed.
    D3DXMATRIX world;
    D3DXMatrixIdentity(&world);
    if (parent) world = *parent;
    bool hasTransform = parent != nullptr;
    for (;;) {
      const Token& t = Peek();
      switch (t.kind) {
        case TokenKind::CloseBrace: Take(); return true;
        case TokenKind::Separator: Take(); break;
        case TokenKind::OpenBrace:
          // A reference places the named mesh with the matrices read so far in this frame; a
          // matrix that comes later does not reach it.
          if (!ParseReference(hasTransform ? &world : nullptr)) return false;
          break;
        case TokenKind::Name:
          if (EqualsNoCase(t.text, "FrameTransformMatrix")) {
            D3DXMATRIX m;
            if (!ParseFrameTransform(m)) return false;
            // With parent product P and matrices A then B in this frame, meshes after A get A*P
            // and meshes after B get B*A*P.
            world = m * world;
            hasTransform = true;
          } else if (!ParseObject(hasTransform ? &world : nullptr, depth)) {
            return false;
          }
          break;
        default: return FailAt(t, "an object or '}' inside a frame");
      }
    }
  }

  bool ParseFrameTransform(D3DXMATRIX& m) {
    std::string templateName, objectName;
    if (!ReadObjectHead(templateName, objectName)) return false;
    // Sixteen floats are read row by row into m.m[r][c]. ReadFloat skips separators, so "1,0,0,0,"
    // and "1;0;0;0;" read alike.
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        if (!ReadFloat(m.m[r][c], "frame matrix")) return false;
    // Trailing ";;" after the last number is dropped before the closing brace is required.
    SkipSeparators();
    return Expect(TokenKind::CloseBrace, "'}' after the frame matrix");
  }

  // "{ name }" inside a frame: a mesh defined earlier is placed here again.
  bool ParseReference(const D3DXMATRIX* frame) {
    Take();  // '{'
    std::string name;
    // Both the name and the GUID are optional. A reference whose name matches no earlier named
    // mesh places nothing and is not an error, so references to other kinds of object pass
    // harmlessly.
    if (Peek().kind == TokenKind::Name) name = Take().text;
    if (Peek().kind == TokenKind::Guid) Take();
    if (!Expect(TokenKind::CloseBrace, "'}' closing a reference")) return false;
    const auto found = named_.find(name);
    if (found != named_.end()) {
      PlacedMesh placed;
      placed.mesh = found->second;
      return Place(std::move(placed), frame);
    }
    return true;
  }

  // ---- Mesh and its children ----
  bool ReadFaces(std::vector<std::uint32_t>& sizes, std::vector<std::uint32_t>& corners,
                 std::uint32_t indexLimit, const char* what) {
    // Serves both Mesh faces and MeshNormals faces. Each face is a corner count n of at least 3
    // followed by n indices, each below indexLimit. For example, "2;3;0,1,2;,4;0,1,2,3;;" gives
    // sizes {3,4} and seven corners.
    std::uint32_t count = 0;
    if (!ReadDword(count, what)) return false;
    sizes.reserve(Reservable(count));
    for (std::uint32_t f = 0; f < count; ++f) {
      std::uint32_t n = 0;
      if (!ReadDword(n, what)) return false;
      // A face of 0, 1 or 2 corners is refused, so every stored face has at least three corners.
      if (n < 3) return Fail(std::string(what) + " " + std::to_string(f) + " has fewer than 3 corners");
      sizes.push_back(n);
      for (std::uint32_t i = 0; i < n; ++i) {
        std::uint32_t index = 0;
        if (!ReadDword(index, what)) return false;
        // With an indexLimit of 0, meaning no vertices or normals, any face fails at its first
        // corner.
        if (index >= indexLimit)
          return Fail(std::string(what) + " " + std::to_string(f) + " uses index " +
                      std::to_string(index) + " of " + std::to_string(indexLimit));
        corners.push_back(index);
      }
    }
    return true;
  }

  // Fixed members are read in order: vertex count, positions, then faces. After that the loop
  // reads child objects until the mesh's '}'.
  bool ParseMesh(MeshObject& mesh) {
    std::uint32_t vertexCount = 0;
    if (!ReadDword(vertexCount, "vertex count")) return false;
    mesh.positions.reserve(Reservable(vertexCount));
    for (std::uint32_t i = 0; i < vertexCount; ++i) {
      D3DXVECTOR3 p;
      if (!ReadVector(p, "vertex")) return false;
      mesh.positions.push_back(p);
    }
    // The vertex count bounds every face index, so later code can index positions with any stored
    // corner.
    if (!ReadFaces(mesh.faceSizes, mesh.faceCorners, vertexCount, "face")) return false;
    for (;;) {
      SkipSeparators();
      const Token& t = Peek();
      if (t.kind == TokenKind::CloseBrace) {
        Take();
        return true;
      }
      if (t.kind == TokenKind::OpenBrace) {  // a reference, e.g. to a material
        Take();
        if (!SkipBody()) return false;
        continue;
      }
      if (t.kind != TokenKind::Name) return FailAt(t, "a child object or '}' in a mesh");
      std::string templateName, objectName;
      if (!ReadObjectHead(templateName, objectName)) return false;
      bool ok = true;
      // A second MeshNormals, MeshTextureCoords or MeshMaterialList replaces the first, because
      // each parser clears its vectors before filling them.
      if (EqualsNoCase(templateName, "MeshNormals")) {
        ok = ParseNormals(mesh);
      } else if (EqualsNoCase(templateName, "MeshTextureCoords")) {
        ok = ParseTexCoords(mesh);
      } else if (EqualsNoCase(templateName, "MeshMaterialList")) {
        ok = ParseMaterialList(mesh);
      } else {
        ok = SkipBody();
      }
      if (!ok) return false;
    }
  }

  // Ends a child object whose members have been read; nested objects (materials) skipped.
  bool FinishChild() {
    for (;;) {
      SkipSeparators();
      const Token t = Take();
      if (t.kind == TokenKind::CloseBrace) return true;
      if (t.kind == TokenKind::OpenBrace) {
        if (!SkipBody()) return false;
      } else if (t.kind == TokenKind::Name) {
        // Takes the optional object name between a nested template name and its '{'.
        if (Peek().kind == TokenKind::Name) Take();
        if (!Expect(TokenKind::OpenBrace, "'{' to open a nested object") || !SkipBody())
          return false;
      } else {
        return FailAt(t, "'}'");
      }
    }
  }

  bool ParseNormals(MeshObject& mesh) {
    std::uint32_t count = 0;
    if (!ReadDword(count, "normal count")) return false;
    mesh.normals.clear();
    mesh.normals.reserve(Reservable(count));
    for (std::uint32_t i = 0; i < count; ++i) {
      D3DXVECTOR3 n;
      if (!ReadVector(n, "normal")) return false;
      // Normals are rescaled to unit length before they are stored.
      D3DXVec3Normalize(&n, &n);
      mesh.normals.push_back(n);
    }
    std::vector<std::uint32_t> sizes;
    mesh.normalCorners.clear();
    // Normal indices are bounded by the normal count, not the vertex count.
    if (!ReadFaces(sizes, mesh.normalCorners, count, "normal face")) return false;
    // The corner counts must match face for face, for example {3,4} against {3,4}. This pairs each
    // position corner with exactly one normal index.
    if (sizes != mesh.faceSizes)
      return Fail("MeshNormals does not give one normal per corner of every face");
    mesh.hasNormals = true;
    return FinishChild();
  }

  bool ParseTexCoords(MeshObject& mesh) {
    std::uint32_t count = 0;
    if (!ReadDword(count, "texture coordinate count")) return false;
    // Texture coordinates belong to positions, not corners, so the count must equal the vertex
    // count exactly.
    if (count != mesh.positions.size())
      return Fail("MeshTextureCoords has " + std::to_string(count) + " entries for " +
                  std::to_string(mesh.positions.size()) + " vertices");
    mesh.texCoords.clear();
    mesh.texCoords.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      std::array<float, 2> uv{};
      if (!ReadFloat(uv[0], "texture coordinate") || !ReadFloat(uv[1], "texture coordinate"))
        return false;
      mesh.texCoords.push_back(uv);
    }
    mesh.hasTexCoords = true;
    return FinishChild();
  }

  // One material index per face. A shorter list gives the remaining faces its last index.
  bool ParseMaterialList(MeshObject& mesh) {
    std::uint32_t materials = 0, count = 0;
    if (!ReadDword(materials, "material count") || !ReadDword(count, "face index count"))
      return false;
    const std::size_t faces = mesh.faceSizes.size();
    if (count > faces)
      return Fail("MeshMaterialList has " + std::to_string(count) + " entries for " +
                  std::to_string(faces) + " faces");
    // Zero entries are accepted only for a mesh without faces, because the fill below needs a last
    // index to copy.
    if (count == 0 && faces > 0) return Fail("MeshMaterialList gives no face a material");
    mesh.faceMaterials.clear();
    mesh.faceMaterials.reserve(faces);
    for (std::uint32_t i = 0; i < count; ++i) {
      std::uint32_t m = 0;
      if (!ReadDword(m, "material index")) return false;
      // A material count of 0 with any entries makes every index fail here.
      if (m >= materials)
        return Fail("face " + std::to_string(i) + " uses material " + std::to_string(m) +
                    " of " + std::to_string(materials));
      mesh.faceMaterials.push_back(m);
    }
    // For example, 6 faces with the 2 entries 0,1 become 0,1,1,1,1,1.
    if (count > 0) mesh.faceMaterials.resize(faces, mesh.faceMaterials.back());
    mesh.materialCount = materials;
    return FinishChild();
  }

  Lexer& lexer_;
  std::vector<PlacedMesh>& out_;
  // next_ is only meaningful while peeked_ is true.
  Token next_;
  bool peeked_ = false;
  std::string error_;
  // Holds copies of named meshes, looked up by references in frames.
  std::map<std::string, MeshObject> named_;
  // Running total over all placements in the file, compared with kMaxPlacedElements.
  std::size_t placedElements_ = 0;
};

}  // namespace

bool ParseXFile(std::span<const std::uint8_t> file, std::vector<PlacedMesh>& meshes,
                std::string& error) {
  meshes.clear();
  // The header is 16 bytes: "xof ", then a 4-byte version, a 4-byte format and a 4-byte float
  // size. Shorter input is refused before any field is read.
  if (file.size() < 16 || std::memcmp(file.data(), "xof ", 4) != 0) {
    error = "not a .x file (no \"xof \" header)";
    return false;
  }
  // Each field is compared as a 4-character string, including the trailing spaces of "txt " and
  // "bin ".
  const std::string version(reinterpret_cast<const char*>(file.data()) + 4, 4);
  const std::string format(reinterpret_cast<const char*>(file.data()) + 8, 4);
  const std::string floatSize(reinterpret_cast<const char*>(file.data()) + 12, 4);
  if (version != "0302" && version != "0303") {
    error = "unsupported .x version \"" + version + "\"";
    return false;
  }
  if (floatSize != "0032" && floatSize != "0064") {
    error = "unsupported float size \"" + floatSize + "\"";
    return false;
  }
  std::unique_ptr<Lexer> lexer;
  const std::span<const std::uint8_t> body = file.subspan(16);
  if (format == "txt ") {
    lexer = MakeTextLexer(body);
  } else if (format == "bin ") {
    // The binary lexer is told whether floats in the body are 8 bytes wide.
    lexer = MakeBinaryLexer(body, floatSize == "0064");
  } else if (format == "tzip" || format == "bzip") {
    error = "compressed .x files are not supported";
    return false;
  } else {
    error = "unknown .x format \"" + format + "\"";
    return false;
  }
  Parser parser(*lexer, meshes);
  if (!parser.ParseFile()) {
    error = parser.error();
    // Clearing on failure means a caller never sees a partial list of meshes.
    meshes.clear();
    return false;
  }
  return true;
}

}  // namespace xfile
