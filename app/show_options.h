// The show's command line: which renderer draws the HAL device's frames and how much
// multisampling the GPU path uses. Depends on nothing.
#pragma once

#include <string>

enum class RendererChoice {
  Auto,      // the GPU where it is a graphics processor, else the fast software rasterizer
  Gpu,       // the GPU path even on a software OpenGL
  Software,  // the fast software rasterizer
};

struct ShowOptions {
  RendererChoice renderer = RendererChoice::Auto;
  int msaa = 4;  // samples a pixel on the GPU path (1: off), at most what the GPU offers
};

// The options, or an error message (then `options` holds the defaults).
struct ParsedShowOptions {
  ShowOptions options;
  std::string error;
};

// Reads --renderer auto|gpu|software and --msaa 1|2|4|8|16, each at most once; "--" ends
// the options and nothing may follow it (the show takes no operands).
ParsedShowOptions ParseShowOptions(int argc, const char* const* argv);

// "auto", "gpu" or "software".
const char* RendererChoiceName(RendererChoice choice);
