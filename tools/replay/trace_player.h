// Plays a call trace ("KTRACE 1") back on a fresh device of either rasterizer.
// Depends on platform/d3d8 (device, names, PNG) and platform/d3dx8 (meshes from .x files,
// textures from JPEG, loaded as the show's banks load them).
// A malformed trace fails with the line number and what was wrong; nothing is drawn then.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d8/d3d8.h"

struct ID3DXMesh;

class TracePlayer {
 public:
  TracePlayer() = default;
  ~TracePlayer();
  TracePlayer(const TracePlayer&) = delete;
  TracePlayer& operator=(const TracePlayer&) = delete;

  // Reads the trace, creates the device of `type` and loads every resource. Resource
  // paths are relative to the trace file's folder.
  bool Load(const std::string& tracePath, D3DDEVTYPE type, std::string& error);

  // Runs every call. At each Present, `onPresent` (when set) receives the frame number
  // (from 0) and the device; the time it takes is not counted in `renderSeconds`.
  using PresentCallback = std::function<bool(int frame, IDirect3DDevice8* device)>;
  bool Run(const PresentCallback& onPresent, double& renderSeconds, int& frames,
           std::string& error);

  IDirect3DDevice8* device() const { return device_; }
  int width() const { return width_; }  // of the back buffer

 private:
  bool ParseLine(const std::vector<std::string>& fields, const std::string& folder,
                 std::string& error);

  IDirect3D8* d3d_ = nullptr;
  IDirect3DDevice8* device_ = nullptr;
  D3DDEVTYPE type_ = D3DDEVTYPE_HAL;
  int width_ = 0;
  std::vector<IDirect3DTexture8*> textures_;
  std::vector<ID3DXMesh*> meshes_;
  std::vector<std::pair<std::string, IDirect3DTexture8*>> textureNames_;
  std::vector<std::pair<std::string, ID3DXMesh*>> meshNames_;
  // A call, or the Present marker (returns true for Present).
  std::vector<std::function<bool()>> calls_;
};
