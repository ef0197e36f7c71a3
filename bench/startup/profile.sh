#!/bin/sh
# Start-up of the show, headless, from process start to the first frames:
#   1. whole-process time of `kelvarin-capture --null --to 0`, best of RUNS runs (wall, and
#      user+sys CPU, which a busy machine disturbs less);
#   2. with valgrind installed, instruction counts per start-up phase under callgrind
#      (noise-free: the same figures on any machine state).
# Usage: profile.sh [BUILD-DIR] [RUNS]   (defaults: build, 10)
set -eu
build="${1:-build}"
runs="${2:-10}"
capture="$build/bin/kelvarin-capture"
show="$build/show"
[ -x "$capture" ] || { echo "no $capture: run make build first" >&2; exit 1; }
[ -d "$show" ] || { echo "no $show: run make show first" >&2; exit 1; }

out=$(mktemp)
trap 'rm -f "$out"' EXIT
best_wall=""
best_cpu=""
i=0
while [ "$i" -lt "$runs" ]; do
  /usr/bin/time -o "$out" -f "%e %U %S" "$capture" --show-dir "$show" --null --to 0 \
    > /dev/null 2>&1
  times=$(tail -n 1 "$out")
  wall=$(echo "$times" | awk '{print $1}')
  cpu=$(echo "$times" | awk '{printf "%.2f", $2 + $3}')
  if [ -z "$best_wall" ] || awk "BEGIN{exit !($wall < $best_wall)}"; then best_wall=$wall; fi
  if [ -z "$best_cpu" ] || awk "BEGIN{exit !($cpu < $best_cpu)}"; then best_cpu=$cpu; fi
  i=$((i + 1))
done
echo "best of $runs runs: ${best_wall} s wall, ${best_cpu} s user+sys"

command -v valgrind > /dev/null || { echo "(valgrind not installed: no phase breakdown)"; exit 0; }
valgrind --tool=callgrind --callgrind-out-file="$out" "$capture" --show-dir "$show" --null \
  --to 0 > /dev/null 2>&1
echo "instructions (millions), inclusive, under callgrind:"
callgrind_annotate --inclusive=yes --threshold=100 "$out" 2> /dev/null | awk '
  function show(label, pattern) {
    for (i = 1; i <= n; ++i)
      if (index(line[i], pattern)) {
        count = line[i]; sub(/^ */, "", count); sub(/ .*/, "", count); gsub(/,/, "", count);
        printf "  %-40s %8.1f\n", label, count / 1e6; return
      }
    printf "  %-40s %8s\n", label, "-"
  }
  { line[++n] = $0 }
  END {
    show("whole process", "PROGRAM TOTALS")
    show("texture bank", ":LoadTextureBank()")
    show("  archive reads", ":ReadArchiveEntry(")
    show("    of which cipher key set-up", ":SetCipherKey(")
    show("  texture creation", ":D3DXCreateTextureFromFileInMemoryEx(")
    show("    of which JPEG decode", ":DecodeJpeg(")
    show("mesh bank", ":LoadMeshBank()")
    show("  .x parsing and geometry", ":xfile::ReadXFile(")
    show("  normals", ":D3DXComputeNormals(")
    show("loading screen", ":ShowLoadingScreen()")
    show("soundtrack opening", ":InitMusic(")
    show("device creation", ":InitDevice(")
    show("frames (main thread)", ":RunFrame()")
    show("dynamic linking", ":_dl_start")
  }'
