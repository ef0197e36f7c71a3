#!/bin/sh
# How close the video's pictures are to the frames rendered: one run writes both the MP4
# and the PNG of every frame; the video, decoded back to RGB as its tags say (BT.709,
# video range), is compared with the PNGs by PSNR (each channel and overall), so that a
# change in how frames reach the encoder shows as a change in these figures.
#   bench/capture/video_quality.sh [BUILD_DIR]
# Environment: FROM/TO the SongPos range (default 1300 to 1480), FPS (default 60), and
# OPTIONS for further capture options (e.g. "--band --scale 3").
set -eu
build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d /tmp/kelvarin-quality-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$build/show"
# shellcheck disable=SC2086  # OPTIONS is a list of words
"$build/bin/kelvarin-capture" --from "${FROM:-1300}" --to "${TO:-1480}" --fps "${FPS:-60}" \
  ${OPTIONS:-} --out "$work/video.mp4" --frames "$work/frames" 2>/dev/null
ffmpeg -hide_banner -nostdin -i "$work/video.mp4" -framerate "${FPS:-60}" -start_number 0 \
  -i "$work/frames/frame-%06d.png" \
  -lavfi "[0:v]scale=in_color_matrix=bt709:in_range=tv,format=rgb24[v];[1:v]format=rgb24[f];[v][f]psnr" \
  -f null - 2>&1 | sed -n 's/.*PSNR \(r:.*\)/\1/p'
