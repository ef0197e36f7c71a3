// The OpenGL declarations the GPU back end uses: the core-profile header with prototypes,
// resolved by the GL dispatch library (libOpenGL) for whichever context is current, made
// by EGL or by SDL, or WebGL 2 in the browser build. Only calls that OpenGL ES 3.0 also has
// are used.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>  // the browser build: WebGL 2, which is OpenGL ES 3.0
// WebGL 2's copy out of a buffer (it cannot map one), which the ES 3.0 header lacks.
extern "C" void glGetBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, void* data);
#else
#include <GL/glcorearb.h>
#endif
