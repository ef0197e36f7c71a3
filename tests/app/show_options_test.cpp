// The show's command line: every accepted form and every refusal, each with its message.
#include "app/show_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Takes the vector by value and puts a program name first as argv[0], so each case lists only the
// arguments after it.
ParsedShowOptions Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "kelvarin");
  return ParseShowOptions(static_cast<int>(args.size()), args.data());
}

TEST(ShowOptions, AcceptsEachRendererAndSampleCount) {
  struct Case {
    std::vector<const char*> args;
    RendererChoice renderer;
    int msaa;
  } cases[] = {
      {{}, RendererChoice::Auto, 4},
      {{"--renderer", "gpu"}, RendererChoice::Gpu, 4},
      {{"--renderer", "software", "--msaa", "1"}, RendererChoice::Software, 1},
      {{"--msaa", "16", "--renderer", "auto"}, RendererChoice::Auto, 16},
      {{"--msaa", "2", "--"}, RendererChoice::Auto, 2},
  };
  // Options may come in any order. Absent options keep Auto and 4, and a lone "--" ends the
  // options without error.
  for (const Case& c : cases) {
    ParsedShowOptions parsed = Parse(c.args);
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.renderer, c.renderer);
    EXPECT_EQ(parsed.options.msaa, c.msaa);
  }
}

TEST(ShowOptions, RefusesWithAMessageAndKeepsTheDefaults) {
  struct Case {
    std::vector<const char*> args;
    const char* error;
  } cases[] = {
      {{"--renderer"}, "--renderer needs a value"},
      {{"--renderer", "GPU"}, "--renderer takes auto, gpu or software, not 'GPU'"},
      {{"--msaa", "3"}, "--msaa takes 1, 2, 4, 8 or 16, not '3'"},
      {{"--msaa", "04"}, "--msaa takes 1, 2, 4, 8 or 16, not '04'"},
      {{"--msaa", ""}, "--msaa takes 1, 2, 4, 8 or 16, not ''"},
      {{"--renderer", "gpu", "--renderer", "software"}, "--renderer given twice"},
      {{"--fullscreen"}, "unknown option '--fullscreen'"},
      {{"show.dat"}, "unexpected argument 'show.dat'"},
      {{"--", "--msaa"}, "unexpected argument '--msaa'"},
  };
  // Values are matched exactly, so "GPU" and "04" are refused, as are an empty value, a repeated
  // option and any word after "--". On every error both options stay at Auto and 4.
  for (const Case& c : cases) {
    ParsedShowOptions parsed = Parse(c.args);
    EXPECT_EQ(parsed.error, c.error);
    EXPECT_EQ(parsed.options.renderer, RendererChoice::Auto);
    EXPECT_EQ(parsed.options.msaa, 4);
  }
}

}  // namespace
