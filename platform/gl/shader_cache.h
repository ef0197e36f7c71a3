// Compiled fixed-function programs, one per ShaderKey, made once and kept for the
// context's life; with the uniform locations the back end sets per draw.
// Depends on gl_api.h, shader_key.h and shader_sources.h.
// Limits: the context current when a program is made must be current whenever it is used.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gl/gl_api.h"
#include "platform/gl/shader_key.h"
#include "platform/gl/shader_sources.h"

struct LightLocations {
  GLint position, direction, diffuse, ambient, specular, range, attenuation, cosTheta, cosPhi, falloff;
};

struct FixedFunctionProgram {
  GLuint program = 0;
  GLint worldView, projection, normalMatrix, pixelOffset, textureMatrix;
  GLint globalAmbient, materialEmissive, materialAmbient, materialDiffuse, materialSpecular, materialPower;
  LightLocations lights[kMaxLights];
  GLint texture, textureFactor, fogColor, fogParams, alphaRef;
};

class ShaderCache {
 public:
  explicit ShaderCache(GlslDialect dialect) : dialect_(dialect) {}
  ~ShaderCache();
  ShaderCache(const ShaderCache&) = delete;
  ShaderCache& operator=(const ShaderCache&) = delete;

  // The program of `key`, compiled now if it is new; null (with the driver's log in
  // `error`) when it does not compile, which is a fault of ours, not of the input.
  const FixedFunctionProgram* Get(const ShaderKey& key, std::string& error);
  std::vector<ShaderKey> Keys() const;
  int compiles() const { return compiles_; }

 private:
  GlslDialect dialect_;
  std::unordered_map<ShaderKey, std::unique_ptr<FixedFunctionProgram>, ShaderKeyHash> programs_;
  int compiles_ = 0;
};
