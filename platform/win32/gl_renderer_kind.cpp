/*
 * Lower-cases the renderer string and looks for any CPU driver name inside it, so longer renderer
 * strings that mention one still count as software.
 */
#include "platform/win32/gl_renderer_kind.h"

#include <algorithm>
#include <cctype>
#include <string>

bool IsSoftwareGlRenderer(const char* renderer) {
  if (!renderer || !*renderer) return true;
  std::string name(renderer);
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* cpuDriver : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
    if (name.find(cpuDriver) != std::string::npos) return true;
  return false;
}
