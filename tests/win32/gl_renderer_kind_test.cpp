// Which OpenGL renderer strings mean the CPU does the drawing.
#include "platform/win32/gl_renderer_kind.h"

#include <gtest/gtest.h>

namespace {

// Each case pairs a renderer string with the answer IsSoftwareGlRenderer must give. An empty or
// null string counts as software. A zink or virgl layer is judged by the driver named inside it:
// zink over llvmpipe is software, virgl over an Intel chip is not.
TEST(GlRendererKind, CpuDriversAndUnknownAreSoftware) {
  struct Case {
    const char* renderer;
    bool software;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Mesa DRI swrast", true},
      {"Software Rasterizer", true},
      {"zink (LLVMPIPE (LLVM 15.0.6, 256 bits))", true},
      {"", true},
      {nullptr, true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
      {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
      {"virgl (Intel(R) UHD Graphics 620)", false},
  };
  // The streamed name labels a failing case. A null renderer is printed as "(null)" because
  // streaming a null char pointer is undefined.
  for (const Case& c : cases)
    EXPECT_EQ(IsSoftwareGlRenderer(c.renderer), c.software) << (c.renderer ? c.renderer : "(null)");
}

}  // namespace
