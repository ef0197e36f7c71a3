#!/bin/sh
# Whole-run speed of kelvarin-capture: wall and CPU seconds (user + sys, ffmpeg included)
# of three captures with sound at 60 fps, and each against the running time of what it
# captured (1.0 = as fast as the show runs).
#   bench/capture/capture_speed.sh [BUILD_DIR]
# Environment: FROM/TO limit every run to a SongPos range (default: the whole show, 0 to
# 3342, 189.5 s); K4_FROM/K4_TO the range of the 4K run (default 1300 to 1480, 10.2 s),
# whose ratio stands for the whole show; RUNS="sd hd 4k" chooses the runs.
set -eu
build=$(cd "${1:-build}" && pwd)
from=${FROM:-0}
to=${TO:-3342}
work=$(mktemp -d /tmp/kelvarin-speed-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$build/show"

# Seconds of show between two SongPos values (10000 stream bytes each, 176400 a second).
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 3342) b = 3342; printf "%.1f", (b - a + 1) * 10000 / 176400 }'; }

run() {
  name=$1 first=$2 last=$3
  shift 3
  out="$work/$name.mp4"
  /usr/bin/time -o "$work/$name.time" -f '%e %U %S %M' "$build/bin/kelvarin-capture" \
    --from "$first" --to "$last" --out "$out" "$@" 2>"$work/$name.log"
  times=$(tail -1 "$work/$name.time")
  show=$(seconds "$first" "$last")
  echo "$times" | awk -v n="$name" -v s="$show" -v mb="$(($(stat -c %s "$out") / 1000000))" '{
    printf "%-4s show %6.1f s  wall %7.1f s  cpu %7.1f s (user %.1f sys %.1f)  wall/show %.2f  %d MB  peak %d MB\n",
      n, s, $1, $2 + $3, $2, $3, $1 / s, mb, $4 / 1024 }'
}

echo "kelvarin-capture $(git -C "$build/.." rev-parse --short HEAD 2>/dev/null || echo '?'), $(nproc) cores"
for r in ${RUNS:-sd hd 4k}; do
  case $r in
    sd) run sd "$from" "$to" ;;
    hd) run hd "$from" "$to" --band --scale 3 ;;
    4k) run 4k "${K4_FROM:-1300}" "${K4_TO:-1480}" --band --scale 6 ;;
  esac
done
