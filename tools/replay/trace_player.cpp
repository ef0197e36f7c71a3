// Trace parsing into a list of device calls, resource loading, and the timed run.
// Depends on trace_player.h, platform/d3d8, platform/d3dx8.
#include "tools/replay/trace_player.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/d3d8/png_io.h"
#include "platform/d3d8/render_backend.h"
#include "platform/d3d8/trace_names.h"
#include "platform/d3dx8/mesh.h"
#include "platform/d3dx8/texture.h"
#include "platform/posix/regular_file.h"

namespace fs = std::filesystem;

namespace {

bool ParseFloat(const std::string& s, float& out) {
  // Without this check, strtof on an empty string stops at its terminator, and the field would be
  // read as 0.
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtof(s.c_str(), &end);
  // The whole field must be a number, so "1.5f" fails; strtof still accepts forms such as "inf",
  // "nan" and hex floats.
  return *end == '\0';
}

// Every field from `first` on as floats; false if any is not a number.
bool Floats(const std::vector<std::string>& f, std::size_t first, std::size_t count, float* out) {
  // The count must reach exactly to the end of the line, so trailing fields are rejected;
  // SetMaterial, for example, needs exactly 18 fields.
  if (f.size() != first + count) return false;
  for (std::size_t i = 0; i < count; ++i)
    if (!ParseFloat(f[first + i], out[i])) return false;
  return true;
}

bool Uints(const std::vector<std::string>& f, std::size_t first, std::size_t count, DWORD* out) {
  // Unlike Floats, this only requires at least first + count fields, so callers check the exact
  // field count themselves.
  if (f.size() < first + count) return false;
  for (std::size_t i = 0; i < count; ++i)
    if (!ParseTraceUint(f[first + i], out[i])) return false;
  return true;
}

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  // Fields are split on any run of whitespace, with no quoting, so a field such as a path cannot
  // contain spaces.
  for (std::string f; in >> f;) fields.push_back(f);
  return fields;
}

// 256u << 20 is 268435456 bytes, i.e. 256 MiB; it applies only to files read through ReadFile,
// which is used for JPEG textures.
constexpr std::uint64_t kMaxPictureBytes = 256u << 20;  // far above any picture a trace names

bool ReadFile(const fs::path& path, std::vector<std::uint8_t>& bytes) {
  return ReadRegularFile(path.c_str(), bytes, kMaxPictureBytes);
}

}  // namespace

// calls_ holds only raw pointers and owns nothing. Each texture and mesh holds one reference,
// released before the device it was created on, and the device is released before d3d_.
TracePlayer::~TracePlayer() {
  calls_.clear();
  for (IDirect3DTexture8* t : textures_) t->Release();
  for (ID3DXMesh* m : meshes_) m->Release();
  if (device_) device_->Release();
  if (d3d_) d3d_->Release();
}

bool TracePlayer::Load(const std::string& tracePath, D3DDEVTYPE type, std::string& error) {
  // Stored for the device line, which ParseLine reaches later.
  type_ = type;
  // A FIFO, folder or device named as the trace is refused before the stream would wait on
  // it or read it forever.
  const int probe = OpenRegularFile(tracePath.c_str());
  if (probe < 0) {
    error = tracePath + ": cannot open the trace: " + OpenFailureReason(errno);
    return false;
  }
  // The probe only vets the path; the stream opens the file again by name.
  close(probe);
  std::ifstream in(tracePath);
  if (!in) {
    error = tracePath + ": cannot open the trace";
    return false;
  }
  // For a bare name such as "t.txt", the parent path is empty, so resource paths are resolved from
  // the working directory.
  const std::string folder = fs::path(tracePath).parent_path().string();
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The header is checked before blank and comment lines are skipped, so nothing may come before
    // it.
    if (number == 1) {
      if (line != "KTRACE 1") {
        error = tracePath + ": not a trace (the first line must be \"KTRACE 1\")";
        return false;
      }
      continue;
    }
    // A comment needs '#' as its very first character; "  # x" is split and fails as the unknown
    // call "#".
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> fields = Split(line);
    // A line holding only whitespace yields no fields.
    if (fields.empty()) continue;
    std::string why;
    if (!ParseLine(fields, folder, why)) {
      // The error reads like "t.txt:12: unknown format in device".
      error = tracePath + ":" + std::to_string(number) + ": " + why;
      return false;
    }
  }
  // This is a file with no lines at all; a file with only the header passes here and fails on the
  // device check.
  if (number == 0) {
    error = tracePath + ": empty trace";
    return false;
  }
  if (!device_) {
    error = tracePath + ": no device line";
    return false;
  }
  return true;
}

// The first field picks the call. Resources are loaded at once and stored under their names. Every
// drawing or state call becomes a closure in calls_, capturing the device and values parsed now.
// Only the device line may come before the device exists.
bool TracePlayer::ParseLine(const std::vector<std::string>& f, const std::string& folder,
                            std::string& error) {
  const std::string& call = f[0];
  // The message is "WHAT in CALL"; the lambda returns false so a branch can end with return
  // bad(...).
  auto bad = [&](const char* what) {
    error = std::string(what) + " in " + call;
    return false;
  };
  if (call == "device") {
    if (device_) return bad("a second device line");
    DWORD size[2];
    // Fields 1 and 2 are the size, and 3 and 4 name the back and depth formats.
    if (f.size() != 5 || !Uints(f, 1, 2, size)) return bad("expected WIDTH HEIGHT BACK DEPTH");
    const DWORD w = size[0], h = size[1];
    const long back = FormatFromName(f[3]), depth = FormatFromName(f[4]);
    // FormatFromName reports an unknown name as a negative value.
    if (back < 0 || depth < 0) return bad("unknown format");
    d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = w, p.BackBufferHeight = h;
    p.BackBufferFormat = static_cast<D3DFORMAT>(back);
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    // A depth format of UNKNOWN turns off the automatic depth buffer.
    p.EnableAutoDepthStencil = depth != D3DFMT_UNKNOWN;
    p.AutoDepthStencilFormat = static_cast<D3DFORMAT>(depth);
    if (FAILED(d3d_->CreateDevice(D3DADAPTER_DEFAULT, type_, nullptr,
                                  D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device_))) {
      // The reason is taken first because bad() overwrites error; it is then appended.
      const std::string why = D3DLastBackendError();
      bad("the device cannot be created");
      if (!why.empty()) error += ": " + why;
      return false;
    }
    // main uses this width to split a readback into rows.
    width_ = static_cast<int>(w);
    // Both buffers start cleared, as the show's start-up leaves them.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | (p.EnableAutoDepthStencil ? D3DCLEAR_ZBUFFER : 0u),
                   0, 1.0f, 0);
    return true;
  }
  if (!device_) return bad("a call before the device line");
  IDirect3DDevice8* d = device_;

  if (call == "texture") {
    if (f.size() != 3) return bad("expected NAME PATH");
    const fs::path path = fs::path(folder) / f[2];
    IDirect3DTexture8* texture = nullptr;
    const std::string ext = path.extension().string();
    if (ext == ".png") {
      std::vector<std::uint32_t> texels;
      int w = 0, h = 0;
      std::string why;
      if (!ReadPng(path.string(), texels, w, h, &why)) return bad(why.c_str());
      // One mip level in A8R8G8B8, in the managed pool.
      if (FAILED(d->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture)))
        return bad("texture cannot be created");
      D3DLOCKED_RECT locked;
      texture->LockRect(0, &locked, nullptr, 0);
      // The copy goes row by row because the locked pitch may exceed w * 4 bytes; row y starts at
      // pBits + y * Pitch.
      for (int y = 0; y < h; ++y)
        std::copy_n(&texels[static_cast<std::size_t>(y) * w], w,
                    reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch));
      texture->UnlockRect(0);
    } else if (ext == ".jpg" || ext == ".jpeg") {
      std::vector<std::uint8_t> bytes;
      if (!ReadFile(path, bytes)) return bad("texture file cannot be read");
      // D3DX takes the size from the file, with one level and linear filtering.
      if (FAILED(D3DXCreateTextureFromFileInMemoryEx(
              d, bytes.data(), static_cast<UINT>(bytes.size()), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0,
              D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_LINEAR, D3DX_FILTER_LINEAR, 0, nullptr,
              nullptr, &texture)))
        return bad("JPEG texture cannot be created");
    } else {
      // The extension test is case-sensitive, so ".PNG" or ".JPG" is refused.
      return bad("texture path must end in .png or .jpg");
    }
    texture->SetTraceName(f[1].c_str());
    // textures_ owns the reference. A name may be declared again; lookups scan from the end, so
    // the latest declaration wins.
    textures_.push_back(texture);
    textureNames_.emplace_back(f[1], texture);
    return true;
  }
  if (call == "mesh") {
    // Either exactly NAME PATH, or those followed by the literal word flip.
    if (f.size() != 3 && !(f.size() == 4 && f[3] == "flip")) return bad("expected NAME PATH [flip]");
    const std::string path = (fs::path(folder) / f[2]).string();
    ID3DXMesh* mesh = nullptr;
    if (FAILED(D3DXLoadMeshFromX(path.c_str(), D3DXMESH_MANAGED, d, nullptr, nullptr, nullptr, &mesh)))
      return bad("the mesh cannot be loaded");
    // Stored at once so the destructor releases the mesh.
    meshes_.push_back(mesh);
    // Normals are recomputed first; with flip, each one is then negated.
    D3DXComputeNormals(mesh);
    if (f.size() == 4) {
      BYTE* data = nullptr;
      if (SUCCEEDED(mesh->LockVertexBuffer(0, &data))) {
        auto* v = reinterpret_cast<D3DMeshVertex*>(data);
        for (DWORD i = 0; i < mesh->GetNumVertices(); ++i) v[i].nx = -v[i].nx, v[i].ny = -v[i].ny, v[i].nz = -v[i].nz;
        mesh->UnlockVertexBuffer();
      }
    }
    // Records the name, the path as written and whether flip was given.
    mesh->TraceSource() = D3DTraceMeshSource{f[1], f[2], f.size() == 4};
    meshNames_.emplace_back(f[1], mesh);
    return true;
  }
  // A frame line must have exactly one argument, but it adds no call; its song position plays no
  // part in the replay.
  if (call == "frame") return f.size() == 2 ? true : bad("expected SONGPOS");
  if (call == "BeginScene" || call == "EndScene") {
    if (f.size() != 1) return bad("no arguments expected");
    const bool begin = call == "BeginScene";
    // false marks an ordinary call; only Present closures return true.
    calls_.push_back([d, begin] { begin ? d->BeginScene() : d->EndScene(); return false; });
    return true;
  }
  if (call == "Present") {
    if (f.size() == 1) {
      // Returning true marks a frame boundary for Run.
      calls_.push_back([d] { d->Present(nullptr, nullptr, nullptr, nullptr); return true; });
      return true;
    }
    DWORD r[4];
    if (f.size() != 5) return bad("expected nothing or L T R B");
    for (int i = 0; i < 4; ++i) {
      float v;
      if (!ParseFloat(f[1 + i], v)) return bad("expected L T R B");
      // Coordinates are truncated toward zero, so "10.7" becomes 10 and "-3.2" becomes -3.
      r[i] = static_cast<DWORD>(static_cast<LONG>(v));
    }
    const RECT rect{static_cast<LONG>(r[0]), static_cast<LONG>(r[1]), static_cast<LONG>(r[2]), static_cast<LONG>(r[3])};
    // The same rectangle serves as both source and destination.
    calls_.push_back([d, rect] { d->Present(&rect, &rect, nullptr, nullptr); return true; });
    return true;
  }
  if (call == "Clear") {
    DWORD flags, color, stencil;
    float z;
    if (f.size() != 5 || !ParseTraceUint(f[1], flags) || !ParseTraceUint(f[2], color) ||
        !ParseFloat(f[3], z) || !ParseTraceUint(f[4], stencil))
      return bad("expected FLAGS COLOR Z STENCIL");
    // A rectangle count of 0 clears the whole target.
    calls_.push_back([d, flags, color, z, stencil] { d->Clear(0, nullptr, flags, color, z, stencil); return false; });
    return true;
  }
  if (call == "SetViewport") {
    DWORD v[4];
    float z[2];
    if (f.size() != 7 || !Uints(f, 1, 4, v) || !Floats(f, 5, 2, z)) return bad("expected X Y W H MINZ MAXZ");
    const D3DVIEWPORT8 vp{v[0], v[1], v[2], v[3], z[0], z[1]};
    calls_.push_back([d, vp] { d->SetViewport(&vp); return false; });
    return true;
  }
  if (call == "SetTransform") {
    // 18 fields: the call, the transform name and 16 matrix entries.
    if (f.size() != 18) return bad("expected NAME and 16 numbers");
    D3DTRANSFORMSTATETYPE t;
    if (f[1] == "VIEW") t = D3DTS_VIEW;
    else if (f[1] == "PROJECTION") t = D3DTS_PROJECTION;
    else if (f[1] == "WORLD") t = D3DTS_WORLD;
    else if (f[1] == "TEXTURE0") t = D3DTS_TEXTURE0;
    else return bad("unknown transform");
    D3DMATRIX m;
    // The 16 entries are read in a row into the matrix, starting at _11: _11 _12 _13 _14, then _21
    // and on to _44.
    if (!Floats(f, 2, 16, &m._11)) return bad("expected 16 numbers");
    calls_.push_back([d, t, m] { d->SetTransform(t, &m); return false; });
    return true;
  }
  if (call == "SetRenderState") {
    DWORD value;
    // The -1 short-circuits the test below, so f[2] is never read when the count is wrong.
    const long state = f.size() == 3 ? RenderStateFromName(f[1]) : -1;
    if (state < 0 || !ParseTraceUint(f[2], value)) return bad("expected NAME VALUE");
    calls_.push_back([d, state, value] { d->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), value); return false; });
    return true;
  }
  if (call == "SetTextureStageState") {
    DWORD stage, value;
    // The same guard: f[1] and f[3] are read only when there are exactly four fields.
    const long state = f.size() == 4 ? StageStateFromName(f[2]) : -1;
    if (state < 0 || !ParseTraceUint(f[1], stage) || !ParseTraceUint(f[3], value)) return bad("expected STAGE NAME VALUE");
    calls_.push_back([d, stage, state, value] {
      d->SetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(state), value);
      return false;
    });
    return true;
  }
  if (call == "SetTexture") {
    DWORD stage;
    if (f.size() != 3 || !ParseTraceUint(f[1], stage)) return bad("expected STAGE NAME");
    IDirect3DTexture8* texture = nullptr;
    // "-" binds no texture to the stage.
    if (f[2] != "-") {
      // The latest declaration of a name holds.
      for (auto it = textureNames_.rbegin(); it != textureNames_.rend() && !texture; ++it)
        if (it->first == f[2]) texture = it->second;
      if (!texture) return bad("texture used before its declaration");
    }
    // The texture is looked up now, so a later declaration under the same name does not change
    // this call.
    calls_.push_back([d, stage, texture] { d->SetTexture(stage, texture); return false; });
    return true;
  }
  if (call == "SetMaterial") {
    float v[17];
    if (!Floats(f, 1, 17, v)) return bad("expected 17 numbers");
    D3DMATERIAL8 m;
    // The order is diffuse, ambient, specular and emissive, each as RGBA, then the power.
    m.Diffuse = {v[0], v[1], v[2], v[3]};
    m.Ambient = {v[4], v[5], v[6], v[7]};
    m.Specular = {v[8], v[9], v[10], v[11]};
    m.Emissive = {v[12], v[13], v[14], v[15]};
    m.Power = v[16];
    calls_.push_back([d, m] { d->SetMaterial(&m); return false; });
    return true;
  }
  if (call == "SetLight") {
    DWORD index, type;
    float v[25];
    // 28 fields: the call, INDEX, TYPE and 25 numbers.
    if (f.size() != 28 || !ParseTraceUint(f[1], index) || !ParseTraceUint(f[2], type) || !Floats(f, 3, 25, v))
      return bad("expected INDEX TYPE and 25 numbers");
    D3DLIGHT8 l;
    // The type number is passed through unchecked.
    l.Type = static_cast<D3DLIGHTTYPE>(type);
    l.Diffuse = {v[0], v[1], v[2], v[3]};
    // Unlike the material, the light lists specular before ambient.
    l.Specular = {v[4], v[5], v[6], v[7]};
    l.Ambient = {v[8], v[9], v[10], v[11]};
    l.Position = {v[12], v[13], v[14]};
    l.Direction = {v[15], v[16], v[17]};
    l.Range = v[18], l.Falloff = v[19];
    l.Attenuation0 = v[20], l.Attenuation1 = v[21], l.Attenuation2 = v[22];
    l.Theta = v[23], l.Phi = v[24];
    calls_.push_back([d, index, l] { d->SetLight(index, &l); return false; });
    return true;
  }
  if (call == "LightEnable") {
    DWORD index, on;
    if (f.size() != 3 || !ParseTraceUint(f[1], index) || !ParseTraceUint(f[2], on)) return bad("expected INDEX 0|1");
    // Any non-zero value enables the light.
    calls_.push_back([d, index, on] { d->LightEnable(index, on ? TRUE : FALSE); return false; });
    return true;
  }
  if (call == "DrawSubset") {
    DWORD subset;
    if (f.size() != 3 || !ParseTraceUint(f[2], subset)) return bad("expected MESH SUBSET");
    ID3DXMesh* mesh = nullptr;
    // The latest declaration of the mesh name holds, as for textures.
    for (auto it = meshNames_.rbegin(); it != meshNames_.rend() && !mesh; ++it)
      if (it->first == f[1]) mesh = it->second;
    if (!mesh) return bad("mesh used before its declaration");
    calls_.push_back([mesh, subset] { mesh->DrawSubset(subset); return false; });
    return true;
  }
  error = "unknown call " + call;
  return false;
}

// Only the time spent running calls is counted. The clock restarts after each Present, so the
// callback's time is left out, and the stretch after the last Present is added at the end.
bool TracePlayer::Run(const PresentCallback& onPresent, double& renderSeconds, int& frames,
                      std::string& error) {
  using Clock = std::chrono::steady_clock;
  renderSeconds = 0.0;
  frames = 0;
  Clock::time_point start = Clock::now();
  for (const auto& call : calls_) {
    if (!call()) continue;
    renderSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    // frames is passed before it is incremented, so the first frame is number 0.
    if (onPresent && !onPresent(frames, device_)) {
      error = "frame " + std::to_string(frames) + " could not be written";
      return false;
    }
    ++frames;
    start = Clock::now();
  }
  // Calls after the last Present count toward the time but not as a frame; with no Present, frames
  // stays 0.
  renderSeconds += std::chrono::duration<double>(Clock::now() - start).count();
  return true;
}
