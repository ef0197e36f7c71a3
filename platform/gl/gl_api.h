// The OpenGL declarations the GPU back end uses: the core-profile header with prototypes,
// resolved by the GL dispatch library (libOpenGL) for whichever context is current, made
// by EGL or by SDL. Only calls that OpenGL ES 3.0 also has are used.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
