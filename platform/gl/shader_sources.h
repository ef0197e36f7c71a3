// The fixed-function shaders' GLSL: one vertex and one fragment source, specialised by the
// #define lines of a ShaderKey (shader_key.h) put after a version line chosen at run time.
// The bodies compile both as GLSL 3.30 core and as GLSL ES 3.00 (WebGL 2): no line
// continuations, no noperspective, no texture swizzles.
// Depends on nothing.
#pragma once

// The first lines of a shader for desktop OpenGL 3.3 core or OpenGL ES 3.0 / WebGL 2.
enum class GlslDialect { Core330, Es300 };
const char* GlslVersionLines(GlslDialect dialect);

extern const char* const kFixedFunctionVertexBody;
extern const char* const kFixedFunctionFragmentBody;
