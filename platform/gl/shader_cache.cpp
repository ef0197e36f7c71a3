// Compiling and linking the specialised programs. Depends on shader_cache.h.
#include "platform/gl/shader_cache.h"

namespace {

// Returns the shader name on success. On failure it writes the stage and the driver's log into
// `error`, deletes the shader and returns 0, which callers test as failure. The fixed buffer cuts
// the log to 2047 characters. The source is one null-terminated string, so no length array is
// passed.
GLuint Compile(GLenum stage, const std::string& source, std::string& error) {
  const GLuint shader = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  char log[2048] = {};
  glGetShaderInfoLog(shader, sizeof log, nullptr, log);
  error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
  glDeleteShader(shader);
  return 0;
}

}  // namespace

ShaderCache::~ShaderCache() {
  // Only the GL program names need deleting here; the map's unique_ptrs free the structs
  // afterwards.
  for (auto& [key, program] : programs_) glDeleteProgram(program->program);
}

const FixedFunctionProgram* ShaderCache::Get(const ShaderKey& key, std::string& error) {
  // A hit returns the stored pointer. Each program lives in its own heap allocation, which
  // rehashing does not move, so pointers handed out stay valid for the cache's life.
  if (auto found = programs_.find(key); found != programs_.end()) return found->second.get();
  // Both stages get the same prefix. The version lines come first because GLSL requires #version
  // before anything else, and the key's defines follow, so both bodies see the same macros.
  const std::string prefix = std::string(GlslVersionLines(dialect_)) + key.Defines();
  const GLuint vs = Compile(GL_VERTEX_SHADER, prefix + kFixedFunctionVertexBody, error);
  if (!vs) return nullptr;
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, prefix + kFixedFunctionFragmentBody, error);
  // The vertex shader is deleted here so it does not leak; `error` already holds the fragment log.
  if (!fs) {
    glDeleteShader(vs);
    return nullptr;
  }
  auto p = std::make_unique<FixedFunctionProgram>();
  p->program = glCreateProgram();
  glAttachShader(p->program, vs);
  glAttachShader(p->program, fs);
  glLinkProgram(p->program);
  // Deleting after linking only flags the shaders; they are freed with the program, and the linked
  // program keeps working.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(p->program, GL_LINK_STATUS, &ok);
  // A failed link is not cached, so the next Get with this key compiles and fails again.
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p->program, sizeof log, nullptr, log);
    error = std::string("link: ") + log;
    glDeleteProgram(p->program);
    return nullptr;
  }
  ++compiles_;
  const GLuint id = p->program;
  // Names the specialised source does not use, such as lighting uniforms when LIGHTING is 0, come
  // back as -1. GL ignores uniform calls at location -1, so the back end can set every uniform
  // without checking.
  auto at = [id](const std::string& name) { return glGetUniformLocation(id, name.c_str()); };
  p->worldView = at("uWorldView");
  p->projection = at("uProjection");
  p->normalMatrix = at("uNormalMatrix");
  p->pixelOffset = at("uPixelOffset");
  p->textureMatrix = at("uTextureMatrix");
  p->globalAmbient = at("uGlobalAmbient");
  p->materialEmissive = at("uMaterialEmissive");
  p->materialAmbient = at("uMaterialAmbient");
  p->materialDiffuse = at("uMaterialDiffuse");
  p->materialSpecular = at("uMaterialSpecular");
  p->materialPower = at("uMaterialPower");
  // All kMaxLights slots are looked up even when the key has fewer lights; slots past the shader's
  // LIGHT_COUNT get -1.
  for (int i = 0; i < kMaxLights; ++i) {
    const std::string l = "uLights[" + std::to_string(i) + "].";
    p->lights[i] = LightLocations{at(l + "position"), at(l + "direction"), at(l + "diffuse"),
                                  at(l + "ambient"),  at(l + "specular"),  at(l + "range"),
                                  at(l + "attenuation"), at(l + "cosTheta"), at(l + "cosPhi"),
                                  at(l + "falloff")};
  }
  p->texture = at("uTexture");
  p->textureFactor = at("uTextureFactor");
  p->fogColor = at("uFogColor");
  p->fogParams = at("uFogParams");
  p->alphaRef = at("uAlphaRef");
  // glUniform acts on the current program, hence the bind; the sampler is tied to texture unit 0
  // once, here.
  glUseProgram(id);
  if (p->texture >= 0) glUniform1i(p->texture, 0);
  glUseProgram(0);
  const FixedFunctionProgram* result = p.get();
  programs_.emplace(key, std::move(p));
  return result;
}

// The order follows the unordered map, so it is unspecified.
std::vector<ShaderKey> ShaderCache::Keys() const {
  std::vector<ShaderKey> keys;
  for (const auto& [key, program] : programs_) keys.push_back(key);
  return keys;
}

