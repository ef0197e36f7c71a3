#!/usr/bin/env bash
# The GPU back end on the nested-spheres trace (SongPos 1300..1420 at 60 frames per
# second of song time) beside the fast software rasterizer, at 1x and at render scale 3:
# frames per second of the rendering (best of RUNS; the GPU's until its last frame is
# finished), then the GPU back end's own counters per frame (draws, program and state
# changes, bytes streamed, uploads and compiles after the first frame) and, with perf,
# where the processor time of the run goes (our program's own code against the GL
# driver's, by thread and library).
# Usage: bench/gpu/gpu_rates.sh [BUILD_DIR] [TRACE_DIR]
# BUILD_DIR defaults to build (it needs build/show, made by `make build`).
# Environment: RUNS (default 3), MSAA (default 1), SHOW (the show folder, default
# BUILD_DIR/show).
set -euo pipefail

build=${1:-build}
traces=${2:-$build/gpu-traces}
runs=${RUNS:-3}
msaa=${MSAA:-1}
capture=$(realpath "$build/bin/kelvarin-capture")
replay=$(realpath "$build/bin/kelvarin-replay")
show=$(realpath "${SHOW:-$build/show}")
[[ -x $capture && -x $replay && -d $show ]] || { echo "build $build first (make build)" >&2; exit 1; }
mkdir -p "$traces"
trace="$traces/nested-spheres.trace"
if [[ ! -s $trace ]]; then
  "$capture" --show-dir "$show" --fps 60 --from 1300 --to 1420 --trace "$trace" >/dev/null 2>&1
fi

# The best (highest) frames-per-second figure of $runs runs of a replay.
best_rate() {
  local best=0 rate
  for ((i = 0; i < runs; ++i)); do
    rate=$("$replay" "$trace" "$@" 2>/dev/null | sed -n 's/.* \([0-9.]*\) frames per second$/\1/p' | tail -1)
    best=$(awk -v a="$best" -v b="${rate:-0}" 'BEGIN { print (b > a ? b : a) }')
  done
  echo "$best"
}

echo "nested spheres, SongPos 1300..1420 ($(grep -c '^Present' "$trace") frames), load average $(cut -d' ' -f1 /proc/loadavg)"
printf '%-34s%10s%10s\n' "frames per second, best of $runs" "1x" "scale 3"
printf '%-34s%10s%10s\n' "GPU back end (msaa $msaa)" "$(best_rate --device gpu --msaa "$msaa")" \
  "$(best_rate --device gpu --msaa "$msaa" --scale 3)"
printf '%-34s%10s%10s\n' "fast software rasterizer" "$(best_rate --device hal)" "$(best_rate --device hal --scale 3)"
echo
KELVARIN_GPU_COUNTERS=1 "$replay" "$trace" --device gpu --msaa "$msaa" 2>&1 >/dev/null | grep '^GPU back end'

if command -v perf >/dev/null; then
  data=$(mktemp)
  perf record -q -o "$data" -F 999 "$replay" "$trace" --device gpu --msaa "$msaa" >/dev/null 2>&1
  echo
  echo "processor time by thread and library (GPU back end, 1x):"
  perf report -i "$data" --sort comm,dso --stdio 2>/dev/null | grep -v '^#' | grep -v '^$' | head -12
  echo "the main thread's own code, by function:"
  perf report -i "$data" --comm kelvarin-replay --dsos kelvarin-replay --sort sym --stdio 2>/dev/null |
    grep -v '^#' | grep -v '^$' | head -8
  rm -f "$data"
fi
