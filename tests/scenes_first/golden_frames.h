// Golden frames of the show: the timeline runs from its start on a virtual clock (20
// frames per second, 50 update commands per frame) over the real generated content,
// exactly as the frame loop drives it; chosen frames are rendered by the reference
// rasterizer and compared with stored pictures of the letterbox band by PSNR.
//
// The content is read from the build's show folder (or from $KELVARIN_GOLDEN_SHOW_DIR);
// without it the test is skipped. After a deliberate change, rewrite the stored pictures by
// running the test with KELVARIN_UPDATE_GOLDEN=1, and look at them before committing.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/d3d8/d3d8.h"

struct GoldenFrame {
  std::uint32_t songPos;  // the first frame at or after it is taken
  const char* name;
};

// How the frames are drawn: by default as the stored pictures were, at 1x by the reference
// rasterizer. At a render scale the band is drawn natively at that size and averaged back
// to 640x360 in scale x scale blocks, as the capture's supersampling does.
struct GoldenRender {
  int scale = 1;
  D3DDEVTYPE device = D3DDEVTYPE_REF;
  double minPsnr = 40.0;     // each frame; below it the picture has visibly changed
  double minSetPsnr = 40.0;  // the frames together (their mean squared error)
};

// Runs the show up to `endSongPos` and checks every frame of `frames` against
// tests/fixtures/golden/<set>/NAME.png; a frame that differs is written to
// <build>/golden-<set>-actual/ (golden-<set>-xK-actual/ at render scale K). Only a 1x
// run rewrites the stored pictures.
void CheckGoldenFrames(std::span<const GoldenFrame> frames, std::uint32_t endSongPos,
                       const std::string& set, const GoldenRender& render = {});
