// A bench for driving one scene procedure as the frame loop does and reading back the
// device calls of each rendered frame from the call trace. Every bank slot holds a small
// stand-in named as the show names it, so the trace shows which picture and mesh is drawn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "scenes/scene_proc.h"

// The calls of one rendered frame, one trace line each, in call order.
struct FrameCalls {
  std::uint32_t songPos = 0;
  std::vector<std::string> lines;

  // Lines starting with `prefix`, in order.
  std::vector<std::string> With(const std::string& prefix) const;
  // Index of the first line starting with `prefix` at or after `from`; -1 when none.
  int Find(const std::string& prefix, int from = 0) const;
  // The numbers of the last line starting with `prefix` before line `index`, after its
  // first `skip` fields; empty when there is none.
  std::vector<float> LastBefore(const std::string& prefix, int index, int skip) const;
  // Values of every D3DRS_TEXTUREFACTOR set, in order.
  std::vector<DWORD> TextureFactors() const;
  // Draw calls as "MESH SUBSET", in order.
  std::vector<std::string> Draws() const;
};

// The numbers after the first `skip` fields of a trace line.
std::vector<float> NumbersOf(const std::string& line, int skip);

// Positions of matrix elements among the 16 numbers of a SetTransform line.
enum MatrixElement {
  k11 = 0, k13 = 2, k22 = 5, k23 = 6, k32 = 9, k33 = 10, k41 = 12, k42 = 13, k43 = 14,
};

// Creates the reference device, the letterbox viewport, the shared matrix stack and the
// stand-in banks, once per process.
void OpenSceneBench();

// `milliseconds` update commands, as the frame loop sends them.
void SendUpdates(SceneProc scene, int milliseconds);

// Sets SongPos and sends one render command, returning the calls it made.
FrameCalls RenderFrame(SceneProc scene, std::uint32_t songPos);

// The record of the last SetLight `index` of a frame (enabling a light never set makes
// the device set a default one first): type, diffuse rgba, specular rgba,
// ambient rgba, position xyz, direction xyz, range, falloff, attenuation 0 1 2, theta, phi.
std::vector<float> LightRecord(const FrameCalls& frame, int index);

// Offsets into a LightRecord.
enum LightField {
  kLightType = 0, kLightDiffuse = 1, kLightSpecular = 5, kLightAmbient = 9,
  kLightPosition = 13, kLightDirection = 16,
};

// One frame of a scripted run: the update commands sent before it, its SongPos, and what
// its calls must show.
struct ScriptedFrame {
  int updatesBefore;
  std::uint32_t songPos;
  void (*check)(const FrameCalls& frame);
};

// Runs the frames in order on `scene` (after one init command), each check traced with its
// SongPos.
void RunScript(SceneProc scene, const std::vector<ScriptedFrame>& script);
