// The recorder a device writes its calls to while a trace runs (see trace.h for the
// public calls). Depends on device_impl.h; writes PNG files through libpng.
#pragma once

#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "platform/d3d8/device_impl.h"
#include "platform/d3d8/png_io.h"
#include "platform/d3d8/trace_names.h"

class TraceRecorder {
 public:
  // `path` empty: record into memory. `device` is the device recorded.
  TraceRecorder(DeviceImpl* device, std::string path, std::FILE* file);
  ~TraceRecorder();

  void Plain(const char* call);
  void Frame(std::uint32_t songPos);
  void Clear(DWORD flags, D3DCOLOR color, float z, DWORD stencil);
  void Present(const RECT* src);
  void Viewport(const D3DVIEWPORT8& vp);
  void Transform(D3DTRANSFORMSTATETYPE t, const D3DMATRIX& m);
  void RenderState(D3DRENDERSTATETYPE s, DWORD value);
  void StageState(D3DTEXTURESTAGESTATETYPE t, DWORD value);
  void Texture(TextureImpl* texture);
  void Material(const D3DMATERIAL8& m);
  void Light(DWORD index, const D3DLIGHT8& light);
  void LightEnable(DWORD index, bool enable);
  void Draw(const D3DTraceMeshSource* source, DWORD subset);

  // Writes the header and the device's complete current state as ordinary calls.
  void Begin();
  // With `on`, every frame line is followed by the complete state, so each frame of the
  // trace replays on its own.
  void SetStateAfterEachFrame(bool on) { stateAfterEachFrame_ = on; }
  std::string TakeText();
  bool ok() const { return ok_; }

 private:
  void Line(const std::string& line);
  void State();
  std::string TextureName(TextureImpl* texture);

  DeviceImpl* device_;
  std::string path_;  // empty: in memory
  std::FILE* file_;
  std::string text_;
  bool ok_ = true;
  bool stateAfterEachFrame_ = false;
  // Texture resources already declared: object -> (name, generation written).
  std::map<const TextureImpl*, std::pair<std::string, unsigned>> textures_;
  std::set<std::string> usedTextureNames_;
  std::map<std::string, std::string> meshes_;  // name -> declaration line written
  int textureFiles_ = 0;
};
