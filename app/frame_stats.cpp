/*
 * Turns the timestamps gathered for each frame of a run into a summary and prints it.
 * SummariseFrames derives each frame's time, drawing time and presenting time from its four
 * stamps. It counts the frames slower than one refresh, averages the times and takes a percentile
 * from the sorted frame times. FormatFrameSummary renders the result as text with percentages, and
 * FrameStatsWanted gates the whole collection on an environment variable.
 */
#include "app/frame_stats.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

double Ms(std::uint64_t ns) { return static_cast<double>(ns) / 1e6; }

}  // namespace

FrameSummary SummariseFrames(const std::vector<FrameTiming>& frames, int refreshHz) {
  FrameSummary summary;
  summary.refreshHz = refreshHz;
  if (frames.empty()) return summary;
  std::vector<std::uint64_t> frameNs;
  frameNs.reserve(frames.size());
  // At 60 Hz this is 16666666 ns; a refresh rate of 0 or below gives 0 and switches both
  // slow-frame counts off.
  const std::uint64_t refreshNs =
      refreshHz > 0 ? 1000000000ull / static_cast<unsigned>(refreshHz) : 0;
  std::uint64_t previousShown = frames.front().startNs;
  std::uint64_t drawingNs = 0, presentingNs = 0;
  for (const FrameTiming& frame : frames) {
    // Each std::min clamps the difference to zero, so stamps out of order give 0 instead of
    // wrapping to a huge unsigned value.
    frameNs.push_back(frame.shownNs - std::min(previousShown, frame.shownNs));
    previousShown = frame.shownNs;
    const std::uint64_t drawNs = frame.presentNs - std::min(frame.startNs, frame.presentNs);
    const std::uint64_t handOverNs = frame.shownNs - std::min(frame.presentNs, frame.shownNs);
    // The wait for the refresh is taken out of the hand-over, so vsync alone does not make a frame
    // look slow.
    const std::uint64_t presentNs = handOverNs - std::min(frame.waitNs, handOverNs);
    drawingNs += drawNs;
    presentingNs += presentNs;
    if (!refreshNs) continue;
    if (drawNs > refreshNs) ++summary.overRefresh;
    if (drawNs + presentNs > refreshNs) ++summary.slowFrames;
  }
  summary.drawingMs = Ms(drawingNs) / static_cast<double>(frames.size());
  summary.presentingMs = Ms(presentingNs) / static_cast<double>(frames.size());
  summary.framesShown = frames.size();
  // The span runs from the first frame's start to the last frame's shown moment, matching how the
  // first frame's time is measured.
  std::uint64_t spanNs =
      frames.back().shownNs - std::min(frames.front().startNs, frames.back().shownNs);
  summary.averageFps =
      spanNs ? static_cast<double>(frames.size()) * 1e9 / static_cast<double>(spanNs) : 0;
  std::sort(frameNs.begin(), frameNs.end());
  // The slowest 1 % (at least one frame), told by the fastest among them.
  std::size_t slowest = std::max<std::size_t>(1, frameNs.size() / 100);
  summary.slowestPercentMs = Ms(frameNs[frameNs.size() - slowest]);
  summary.worstMs = Ms(frameNs.back());
  return summary;
}

std::string FormatFrameSummary(const FrameSummary& s) {
  auto share = [&](std::size_t count) {
    // Guards the division when no frames were shown.
    return s.framesShown ? 100.0 * static_cast<double>(count) / static_cast<double>(s.framesShown)
                         : 0.0;
  };
  char text[512];
  std::snprintf(text, sizeof text,
                "frames shown: %zu\n"
                "average rate: %.1f frames/s\n"
                "slowest 1%% of frames: %.1f ms or more\n"
                "worst frame: %.1f ms\n"
                "drawn slower than the display's refresh (%d Hz): %zu (%.1f%%)\n"
                "drawn and presented slower than the refresh (slow frames): %zu (%.1f%%)\n"
                "average frame: drawing %.2f ms, presenting %.2f ms\n",
                s.framesShown, s.averageFps, s.slowestPercentMs, s.worstMs, s.refreshHz,
                s.overRefresh, share(s.overRefresh), s.slowFrames, share(s.slowFrames),
                s.drawingMs, s.presentingMs);
  std::string out = text;
  if (!s.renderer.empty()) out += "renderer: " + s.renderer + "\n";
  return out;
}

bool FrameStatsWanted() {
  const char* value = std::getenv("KELVARIN_STATS");
  // Only exactly "1" enables the statistics; "true" or "yes" do not.
  return value && std::strcmp(value, "1") == 0;
}
