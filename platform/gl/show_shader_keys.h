// The shader keys (ShaderKey::ToText) of every state combination the show draws with,
// compiled while the loading picture shows. Written from a run of the whole show with
// KELVARIN_SHADER_LIST (gl_backend.h); a key missing here is compiled when first met.
#pragma once

#include <span>

extern const std::span<const char* const> kShowShaderKeys;
