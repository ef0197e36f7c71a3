// D3DX: the utility layer the show uses beside the device: vector and matrix math, the
// matrix stack, meshes from .x files with computed normals, and textures from JPEG.
// Include this one header; it brings in platform/d3d8/d3d8.h.
#pragma once

#include "platform/d3dx8/matrix_stack.h"
#include "platform/d3dx8/mesh.h"
#include "platform/d3dx8/texture.h"
#include "platform/d3dx8/vector_math.h"
