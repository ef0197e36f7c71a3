// Telling a software OpenGL from a graphics processor by the driver's renderer string
// (GL_RENDERER): where OpenGL runs on the CPU, the show's own software paths are faster
// than handing pixels to it. Depends on nothing.
#pragma once

// True for Mesa's CPU drivers (llvmpipe, softpipe, the classic swrast, and layers over
// them) and for a missing or empty string (nothing is known about the driver).
bool IsSoftwareGlRenderer(const char* renderer);
