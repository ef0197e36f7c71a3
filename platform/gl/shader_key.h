// What makes one fixed-function shader differ from another: the states that change code
// (lighting and the type of each enabled light, specular, texture coordinate generation
// and transform, stage 0's operations and arguments, fog, alpha test), read from a state
// snapshot. Its #define lines specialise the shader bodies of shader_sources.h; its text
// form names it in lists of shaders to compile ahead. Depends on platform/raster.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/raster/pipeline_state.h"

struct ShaderKey {
  // Every field a small number; the array is the key's identity.
  enum Field {
    kLighting, kLightCount, kLightTypes0,  // kLightTypes0 + i: type of the i-th enabled light
    kSpecular = kLightTypes0 + kMaxLights, kNormalize, kLocalViewer, kTexGen,
    kTexTransformCount, kTexProjected, kHasTexture, kColorOp, kColorArg0, kColorArg1,
    kColorArg2, kAlphaOp, kAlphaArg0, kAlphaArg1, kAlphaArg2, kFogMode, kWFog, kAlphaTest,
    kAlphaFunc, kFieldCount
  };
  std::array<std::uint8_t, kFieldCount> fields{};

  bool operator==(const ShaderKey&) const = default;
  // Hex text, two digits a field; FromText(ToText()) gives the key back.
  std::string ToText() const;
  static std::optional<ShaderKey> FromText(const std::string& text);
  // The #define lines that specialise the shader bodies.
  std::string Defines() const;
};

struct ShaderKeyHash {
  std::size_t operator()(const ShaderKey& key) const;
};

// The key of a draw with `state` (lights as enabled there, in index order) and with or
// without a texture bound to stage 0.
ShaderKey MakeShaderKey(const PipelineState& state, bool hasTexture);
