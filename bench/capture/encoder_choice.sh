#!/bin/sh
# Quality per time of x264 presets and CRFs on the show's own pictures: one range of the
# show is captured losslessly, then encoded with each setting; for each the encoder's CPU
# seconds (user + sys), the file size and the PSNR against the lossless pictures.
#   bench/capture/encoder_choice.sh [BUILD_DIR] [FROM] [TO]
set -eu
build=$(cd "${1:-build}" && pwd)
from=${2:-1300}
to=${3:-1480}
work=$(mktemp -d /tmp/kelvarin-encoder-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$build/show"
"$build/bin/kelvarin-capture" --out "$work/lossless.mp4" --crf 0 --preset ultrafast \
  --from "$from" --to "$to" 2>/dev/null
ffmpeg -loglevel error -y -i "$work/lossless.mp4" -an -f rawvideo -pix_fmt yuv420p "$work/src.yuv"
size=$(ffprobe -v error -select_streams v -show_entries stream=width,height -of csv=p=0:s=x \
  "$work/lossless.mp4")
printf '%-10s %4s %9s %9s %8s\n' preset crf cpu_s size_kB psnr_dB
for preset in ${PRESETS:-superfast veryfast faster medium}; do
  for crf in ${CRFS:-18 21}; do
    cpu=$( { /usr/bin/time -f '%U %S' ffmpeg -loglevel error -y -f rawvideo -pix_fmt yuv420p \
      -s "$size" -framerate 60 -i "$work/src.yuv" -c:v libx264 -preset "$preset" -crf "$crf" \
      "$work/out.mp4" ; } 2>&1 | awk '{print $1 + $2}')
    kb=$(( $(stat -c %s "$work/out.mp4") / 1000 ))
    psnr=$(ffmpeg -hide_banner -i "$work/out.mp4" -f rawvideo -pix_fmt yuv420p -s "$size" \
      -framerate 60 -i "$work/src.yuv" -lavfi psnr -f null - 2>&1 |
      sed -n 's/.*average:\([0-9.inf]*\).*/\1/p')
    printf '%-10s %4s %9s %9s %8s\n' "$preset" "$crf" "$cpu" "$kb" "$psnr"
  done
done
