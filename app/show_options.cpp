/*
 * Turns the show's command line into ShowOptions and gives each renderer choice its printed name.
 * ParseShowOptions walks argv from index 1, pairing each option with the argument after it. The
 * first problem stops the walk and leaves a message. Only when no error was found are the gathered
 * options copied out, so a failed parse returns the defaults.
 */
#include "app/show_options.h"

#include <string_view>

const char* RendererChoiceName(RendererChoice choice) {
  switch (choice) {
    case RendererChoice::Gpu: return "gpu";
    case RendererChoice::Software: return "software";
    case RendererChoice::Auto: break;
  }
  // Auto, and any value outside the enum, fall through to here.
  return "auto";
}

ParsedShowOptions ParseShowOptions(int argc, const char* const* argv) {
  ParsedShowOptions parsed;
  ShowOptions options;
  bool haveRenderer = false, haveMsaa = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Only the first argument after "--" is named in the message; a trailing "--" with nothing
    // after it is accepted.
    if (arg == "--") {
      if (i + 1 < argc) parsed.error = "unexpected argument '" + std::string(argv[i + 1]) + "'";
      break;
    }
    const bool isRenderer = arg == "--renderer", isMsaa = arg == "--msaa";
    if (!isRenderer && !isMsaa) {
      // A lone "-" is too short to count as an option, so it is reported as an argument.
      parsed.error = arg.size() > 1 && arg[0] == '-' ? "unknown option '" + std::string(arg) + "'"
                                                      : "unexpected argument '" + std::string(arg) + "'";
      break;
    }
    if ((isRenderer && haveRenderer) || (isMsaa && haveMsaa)) {
      parsed.error = std::string(arg) + " given twice";
      break;
    }
    if (i + 1 >= argc) {
      parsed.error = std::string(arg) + " needs a value";
      break;
    }
    // Advancing i here means the loop's own step passes over the value.
    const std::string_view value = argv[++i];
    if (isRenderer) {
      haveRenderer = true;
      if (value == "auto") options.renderer = RendererChoice::Auto;
      else if (value == "gpu") options.renderer = RendererChoice::Gpu;
      else if (value == "software") options.renderer = RendererChoice::Software;
      else {
        parsed.error = "--renderer takes auto, gpu or software, not '" + std::string(value) + "'";
        break;
      }
    } else {
      haveMsaa = true;
      int samples = 0;
      // Values are compared as text, so "04" or "+4" is refused; only the exact digits match.
      for (int allowed : {1, 2, 4, 8, 16})
        if (value == std::to_string(allowed)) samples = allowed;
      if (!samples) {
        parsed.error = "--msaa takes 1, 2, 4, 8 or 16, not '" + std::string(value) + "'";
        break;
      }
      options.msaa = samples;
    }
  }
  if (parsed.error.empty()) parsed.options = options;
  return parsed;
}
