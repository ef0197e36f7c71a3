// The call trace: one line per device call, resources declared before first use, and the
// complete device state written first so that any frame replays on its own.
// Depends on trace_recorder.h, trace.h.
#include <cinttypes>
#include <cstdarg>
#include <filesystem>
#include <map>
#include <memory>

#include "platform/d3d8/trace.h"
#include "platform/d3d8/trace_recorder.h"

namespace fs = std::filesystem;

namespace {

// The attribute lets the compiler check each call's arguments against its format string.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* fmt, ...) {
  char buffer[512];
  va_list args;
  va_start(args, fmt);
  // Output is cut at 511 characters. Callers keep each piece short, for example one float per F
  // call.
  std::vsnprintf(buffer, sizeof buffer, fmt, args);
  va_end(args);
  return buffer;
}

// Floats print so that they read back to the same bits.
std::string F(float v) { return Format(" %.9g", static_cast<double>(v)); }

// Names go in one space-separated field.
std::string Field(std::string s) {
  // An empty name becomes "-", the same marker used for "no texture" and "no mesh", so every line
  // keeps its field count.
  if (s.empty()) return "-";
  for (char& c : s)
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') c = '_';
  return s;
}

// These states carry float bits in a DWORD. Printing them in hex keeps the exact bits for the
// replay.
bool IsFloatRenderState(DWORD s) {
  return s == D3DRS_FOGSTART || s == D3DRS_FOGEND || s == D3DRS_FOGDENSITY;
}
bool IsHexRenderState(DWORD s) {
  return IsFloatRenderState(s) || s == D3DRS_FOGCOLOR || s == D3DRS_TEXTUREFACTOR ||
         s == D3DRS_AMBIENT || s == D3DRS_MULTISAMPLEMASK || s == D3DRS_STENCILMASK ||
         s == D3DRS_STENCILWRITEMASK;
}

std::string TransformName(D3DTRANSFORMSTATETYPE t) {
  switch (t) {
    case D3DTS_VIEW: return "VIEW";
    case D3DTS_PROJECTION: return "PROJECTION";
    case D3DTS_WORLD: return "WORLD";
    case D3DTS_TEXTURE0: return "TEXTURE0";
    // A transform without a name here is written as its number.
    default: return std::to_string(t);
  }
}

// The path of `file` relative to `folder`, with '/' separators.
std::string RelativePath(const std::string& file, const fs::path& folder) {
  std::string p = file;
  // Backslashes become '/' first, so paths written on Windows still split into components.
  for (char& c : p)
    if (c == '\\') c = '/';
  std::error_code ec;
  const fs::path absolute = fs::absolute(fs::path(p), ec);
  // When absolute() fails the path is kept as given. Otherwise both sides are normalised first.
  // For example, file /data/meshes/a.x with folder /data/traces gives ../meshes/a.x.
  fs::path rel = ec ? fs::path(p) : absolute.lexically_normal().lexically_relative(
                                        fs::absolute(folder, ec).lexically_normal());
  // lexically_relative returns empty when no relative path exists, as with different roots. The
  // path then stays as given.
  if (rel.empty()) rel = fs::path(p);
  return Field(rel.generic_string());
}

}  // namespace

// A null file selects memory mode: Line appends to text_ instead of writing.
TraceRecorder::TraceRecorder(DeviceImpl* device, std::string path, std::FILE* file)
    : device_(device), path_(std::move(path)), file_(file) {}

TraceRecorder::~TraceRecorder() {
  if (file_) std::fclose(file_);
}

void TraceRecorder::Line(const std::string& line) {
  if (file_) {
    // A failed write clears ok_ and stays cleared. Later lines are still attempted.
    if (std::fputs(line.c_str(), file_) < 0 || std::fputc('\n', file_) == EOF) ok_ = false;
  } else {
    text_ += line;
    text_ += '\n';
  }
}

std::string TraceRecorder::TakeText() { return std::move(text_); }

void TraceRecorder::Begin() {
  // The size the show asked for: a trace replays the show's calls, whatever the scale it
  // was rendered at.
  const BackendTarget& fb = device_->target();
  Line("KTRACE 1");
  // The size is the caller's, but the formats come from the render target.
  Line("device " + std::to_string(device_->shownWidth()) + " " +
       std::to_string(device_->shownHeight()) + " " +
       FormatName(fb.colorFormat) + " " + FormatName(fb.depthFormat));
  State();
}

void TraceRecorder::State() {
  const PipelineState& s = device_->state();
  Viewport(s.viewport);
  Transform(D3DTS_VIEW, s.view);
  Transform(D3DTS_PROJECTION, s.projection);
  Transform(D3DTS_WORLD, s.world);
  Transform(D3DTS_TEXTURE0, s.texture0);
  // Only render states with a name are written; an index whose name is just its number is skipped.
  // The same rule applies to stage states.
  for (DWORD rs = 0; rs < kRenderStateCount; ++rs)
    if (RenderStateName(rs) != std::to_string(rs)) RenderState(static_cast<D3DRENDERSTATETYPE>(rs), s.renderStates[rs]);
  for (DWORD ts = 0; ts < kStageStateCount; ++ts)
    if (StageStateName(ts) != std::to_string(ts)) StageState(static_cast<D3DTEXTURESTAGESTATETYPE>(ts), s.stage0[ts]);
  Material(s.material);
  for (DWORD i = 0; i < kMaxLights; ++i) {
    D3DLIGHT8 light;
    // Lights that GetLight does not return are skipped, along with their enable flag.
    if (device_->GetLight(i, &light) != D3D_OK) continue;
    Light(i, light);
    LightEnable(i, s.lightEnabled[i]);
  }
  // May declare the bound texture, and write its PNG, before the SetTexture line.
  Texture(device_->boundTexture());
}

void TraceRecorder::Plain(const char* call) { Line(call); }

void TraceRecorder::Frame(std::uint32_t songPos) {
  Line("frame " + std::to_string(songPos));
  // Repeating the full state after each frame marker lets a replay start at any frame.
  if (stateAfterEachFrame_) State();
}

void TraceRecorder::Clear(DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
  // For example, flags 3, colour 0xFF000000, z 1 and stencil 0 give "Clear 3 0xFF000000 1 0".
  Line(Format("Clear %" PRIu32 " 0x%08" PRIX32, flags, color) + F(z) + " " +
       std::to_string(stencil));
}

void TraceRecorder::Present(const RECT* src) {
  // A null source rectangle is recorded as a bare "Present".
  if (!src) return Line("Present");
  Line(Format("Present %" PRId32 " %" PRId32 " %" PRId32 " %" PRId32, src->left, src->top,
              src->right, src->bottom));
}

void TraceRecorder::Viewport(const D3DVIEWPORT8& vp) {
  Line(Format("SetViewport %" PRIu32 " %" PRIu32 " %" PRIu32 " %" PRIu32, vp.X, vp.Y, vp.Width,
              vp.Height) + F(vp.MinZ) + F(vp.MaxZ));
}

void TraceRecorder::Transform(D3DTRANSFORMSTATETYPE t, const D3DMATRIX& m) {
  std::string line = "SetTransform " + TransformName(t);
  // Written row by row: m[0][0] to m[0][3], then the next row, 16 floats in all.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) line += F(m.m[r][c]);
  Line(line);
}

void TraceRecorder::RenderState(D3DRENDERSTATETYPE s, DWORD value) {
  std::string line = "SetRenderState ";
  line += RenderStateName(s);
  line += IsHexRenderState(s) ? Format(" 0x%08" PRIX32, value) : Format(" %" PRIu32, value);
  Line(line);
}

void TraceRecorder::StageState(D3DTEXTURESTAGESTATETYPE t, DWORD value) {
  // Stage states are always recorded for stage 0. These two are written in unpadded hex.
  const bool hex = t == D3DTSS_TEXCOORDINDEX || t == D3DTSS_BORDERCOLOR;
  std::string line = "SetTextureStageState 0 ";
  line += StageStateName(t);
  line += hex ? Format(" 0x%" PRIX32, value) : Format(" %" PRIu32, value);
  Line(line);
}

std::string TraceRecorder::TextureName(TextureImpl* texture) {
  auto found = textures_.find(texture);
  // Nothing is written when the texture was already declared and its generation is unchanged.
  // Textures are keyed by pointer.
  if (found != textures_.end() && found->second.second == texture->generation())
    return found->second.first;
  std::string name = found != textures_.end() ? found->second.first : Field(texture->traceName());
  if (found == textures_.end()) {
    // An unnamed texture becomes textureN, where N counts textures seen so far. A repeated name
    // gets a suffix: two textures named "wall" become "wall" and "wall#2".
    if (name == "-") name = "texture" + std::to_string(textures_.size());
    const std::string base = name;
    for (int n = 2; usedTextureNames_.count(name); ++n) name = base + "#" + std::to_string(n);
    usedTextureNames_.insert(name);
  }
  // The texels as uploaded, beside the trace, so a replay starts from identical texels.
  const fs::path tracePath(path_.empty() ? "trace.ktrace" : path_);
  const std::string file =
      tracePath.stem().string() + "-tex" + std::to_string(textureFiles_++) + ".png";
  if (!path_.empty()) {
    const RasterTexture& t = texture->sampled();
    const fs::path out = tracePath.parent_path() / file;
    // The expanded top level is written with alpha, so a replay samples exactly these texels. A
    // failed write only clears ok_ and the texture line is still emitted.
    if (!WritePng(out.string(), t.texels.data(), t.width, t.height, true, nullptr)) ok_ = false;
  }
  // A texture changed since its last write keeps its name but gets a new file line. The replay
  // therefore picks up the new texels from that point on.
  Line("texture " + name + " " + Field(file));
  textures_[texture] = {name, texture->generation()};
  return name;
}

void TraceRecorder::Texture(TextureImpl* texture) {
  // Always stage 0; a null texture is recorded as "-".
  Line(std::string("SetTexture 0 ") + (texture ? TextureName(texture) : "-"));
}

void TraceRecorder::Material(const D3DMATERIAL8& m) {
  std::string line = "SetMaterial";
  // The order is diffuse, ambient, specular, emissive, each as r g b a, then power.
  for (const D3DCOLORVALUE& c : {m.Diffuse, m.Ambient, m.Specular, m.Emissive})
    line += F(c.r) + F(c.g) + F(c.b) + F(c.a);
  Line(line + F(m.Power));
}

void TraceRecorder::Light(DWORD index, const D3DLIGHT8& l) {
  std::string line = "SetLight " + std::to_string(index) + " " + std::to_string(l.Type);
  for (const D3DCOLORVALUE& c : {l.Diffuse, l.Specular, l.Ambient})
    line += F(c.r) + F(c.g) + F(c.b) + F(c.a);
  line += F(l.Position.x) + F(l.Position.y) + F(l.Position.z);
  line += F(l.Direction.x) + F(l.Direction.y) + F(l.Direction.z);
  line += F(l.Range) + F(l.Falloff) + F(l.Attenuation0) + F(l.Attenuation1) +
          F(l.Attenuation2) + F(l.Theta) + F(l.Phi);
  Line(line);
}

void TraceRecorder::LightEnable(DWORD index, bool enable) {
  Line("LightEnable " + std::to_string(index) + (enable ? " 1" : " 0"));
}

void TraceRecorder::Draw(const D3DTraceMeshSource* source, DWORD subset) {
  std::string name = "-";
  if (source) {
    // The mesh is named by its name, or by its path when the name is empty. A null source draws as
    // "DrawSubset - n" with no declaration.
    name = Field(source->name.empty() ? source->path : source->name);
    const fs::path folder = path_.empty() ? fs::path(".") : fs::path(path_).parent_path();
    // The mesh path is written relative to the trace's folder, or to "." in memory mode, so the
    // trace and its meshes can be moved together.
    std::string declaration = "mesh " + name + " " +
                              RelativePath(source->path, folder.empty() ? fs::path(".") : folder) +
                              (source->flipNormals ? " flip" : "");
    auto found = meshes_.find(name);
    // A mesh is declared again only when the text of its declaration changes. For example, the
    // same name with a different path or flip flag yields a new "mesh" line.
    if (found == meshes_.end() || found->second != declaration) {
      Line(declaration);
      meshes_[name] = declaration;
    }
  }
  Line("DrawSubset " + name + " " + std::to_string(subset));
}

// ---- Public calls ----------------------------------------------------------------------

bool D3DTraceStartFile(IDirect3DDevice8* device, const std::string& path, std::string* error) {
  // The device must be a DeviceImpl: the cast is unchecked. A null device is caught just below.
  auto* d = static_cast<DeviceImpl*>(device);
  // Only one recorder per device: starting a second one fails.
  if (!d || d->trace()) {
    if (error) *error = "no device, or the device is already being traced";
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (!file) {
    if (error) *error = path + ": cannot create the trace file";
    return false;
  }
  auto recorder = std::make_unique<TraceRecorder>(d, path, file);
  // Begin runs before the recorder is attached. This puts the header and the full current state
  // first in the trace, ahead of any call recorded later.
  recorder->Begin();
  d->SetTrace(std::move(recorder));
  return true;
}

bool D3DTraceStartMemory(IDirect3DDevice8* device) {
  auto* d = static_cast<DeviceImpl*>(device);
  if (!d || d->trace()) return false;
  // With no file and an empty path, lines accumulate in memory and no texture PNGs are written.
  // D3DTraceStop later returns the text.
  auto recorder = std::make_unique<TraceRecorder>(d, std::string(), nullptr);
  recorder->Begin();
  d->SetTrace(std::move(recorder));
  return true;
}

void D3DTraceFrame(IDirect3DDevice8* device, std::uint32_t songPos) {
  auto* d = static_cast<DeviceImpl*>(device);
  // Does nothing on a device that is not tracing or whose trace is paused.
  if (d && d->trace()) d->trace()->Frame(songPos);
}

namespace {

// Recordings set aside while paused: the device records nothing meanwhile.
std::map<DeviceImpl*, std::unique_ptr<TraceRecorder>>& PausedTraces() {
  // A function-local static, so the map exists on first use. It is keyed by device pointer,
  // holding recorders detached by pausing.
  static std::map<DeviceImpl*, std::unique_ptr<TraceRecorder>> paused;
  return paused;
}

}  // namespace

void D3DTraceSetPaused(IDirect3DDevice8* device, bool paused) {
  auto* d = static_cast<DeviceImpl*>(device);
  if (!d) return;
  auto& aside = PausedTraces();
  // Pausing detaches the recorder, so d->trace() is null and the device records nothing. Pausing
  // an already paused or untraced device changes nothing.
  if (paused && d->trace()) {
    aside[d] = d->TakeTrace();
  } else if (!paused) {
    auto found = aside.find(d);
    if (found == aside.end()) return;
    // Resuming reattaches the same recorder, which continues its file or text without writing the
    // state again.
    d->SetTrace(std::move(found->second));
    aside.erase(found);
  }
}

void D3DTraceStateAfterEachFrame(IDirect3DDevice8* device, bool on) {
  auto* d = static_cast<DeviceImpl*>(device);
  if (d && d->trace()) d->trace()->SetStateAfterEachFrame(on);
}

std::string D3DTraceStop(IDirect3DDevice8* device) {
  auto* d = static_cast<DeviceImpl*>(device);
  if (!d) return std::string();
  // Resumes first, so a recording that is paused when stopped is still found and ended.
  D3DTraceSetPaused(device, false);
  if (!d->trace()) return std::string();
  std::unique_ptr<TraceRecorder> recorder = d->TakeTrace();
  // A file recorder returns empty text. Destroying the recorder when this function returns closes
  // its file.
  return recorder->TakeText();
}
