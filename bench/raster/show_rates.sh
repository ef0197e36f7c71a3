#!/usr/bin/env bash
# Wall-clock rates of the fast rasterizer on the show itself, for a quiet machine:
#   - each of the show's twelve sections, recorded once as a call trace and replayed with
#     one and with two rasterizer threads (frames per second of the rendering alone);
#   - the whole show headless (`kelvarin-capture --null`) with one and with two threads;
#   - optionally a given trace (e.g. the nested spheres, SongPos 1300..1420 at 60 fps).
# Each figure is the best of RUNS runs. Usage:
#   bench/raster/show_rates.sh [BUILD_DIR] [TRACE_DIR] [EXTRA_TRACE...]
# BUILD_DIR defaults to build (it needs build/show, made by `make build`); the section
# traces are recorded into TRACE_DIR (default BUILD_DIR/section-traces) at FPS frames per
# second of song time (default 20) the first time and reused afterwards.
# Environment: RUNS (default 3), FPS (default 20), THREADS (default "1 2").
set -euo pipefail

build=${1:-build}
traces=${2:-$build/section-traces}
shift $(( $# < 2 ? $# : 2 ))
runs=${RUNS:-3}
fps=${FPS:-20}
threads=${THREADS:-"1 2"}
capture=$(realpath "$build/bin/kelvarin-capture")
replay=$(realpath "$build/bin/kelvarin-replay")
show=$(realpath "$build/show")
[[ -x $capture && -x $replay && -d $show ]] || { echo "build $build first (make build)" >&2; exit 1; }
mkdir -p "$traces"

# name first-SongPos last-SongPos: the show's sections as its timeline cuts them.
sections=(
  "spotlit-sphere-layers 0 299"
  "banners-over-spheres 300 515"
  "tunnel-and-source 516 1034"
  "ring-column-glowing-sphere 1035 1299"
  "nested-glowing-spheres 1300 1599"
  "cyborg-under-lights 1600 1749"
  "spinning-shape 1750 1899"
  "cyborg-under-lights-2 1900 2249"
  "spotlit-model 2250 2399"
  "closing-carousel 2400 2599"
  "model-trio 2600 2799"
  "closing-carousel-end 2800 3342"
)

# The best (highest) frames-per-second figure of $runs runs of a command printing "... N frames per second"
# (its progress display on stderr is dropped; a run that fails counts as 0).
best_rate() {
  local best=0 rate
  for ((i = 0; i < runs; ++i)); do
    rate=$("$@" 2>/dev/null | sed -n 's/.* \([0-9.]*\) frames per second$/\1/p' | tail -1)
    best=$(awk -v a="$best" -v b="${rate:-0}" 'BEGIN { print (b > a ? b : a) }')
  done
  echo "$best"
}

printf '%-28s' "section (fps, best of $runs)"
for t in $threads; do printf '%12s' "$t thread(s)"; done
echo
for entry in "${sections[@]}"; do
  read -r name from to <<<"$entry"
  trace="$traces/$name.trace"
  if [[ ! -s $trace ]]; then
    (cd "$show" && "$capture" --show-dir . --fps "$fps" --from "$from" --to "$to" --trace "$(realpath "$traces")/$name.trace" >/dev/null)
  fi
  printf '%-28s' "$name"
  for t in $threads; do printf '%12s' "$(best_rate "$replay" "$trace" --device hal --threads "$t")"; done
  echo
done
for trace in "$@"; do
  printf '%-28s' "$(basename "$trace")"
  for t in $threads; do printf '%12s' "$(best_rate "$replay" "$trace" --device hal --threads "$t")"; done
  echo
done
printf '%-28s' "whole show, capture --null"
for t in $threads; do
  printf '%12s' "$(cd "$show" && export KELVARIN_RASTER_THREADS=$t && best_rate "$capture" --show-dir . --null)"
done
echo
