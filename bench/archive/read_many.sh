#!/usr/bin/env bash
# Whole processes: runs `kelvarin-arc t` once per archive over COUNT copies of one archive
# and prints the wall, user and system time of the whole loop (the best of ROUNDS rounds by
# user + system time, as a shared machine makes wall time noisy).
#   bench/archive/read_many.sh build/bin/kelvarin-arc tests/fixtures/rar/unrarkit_Folder_Archive.rar 60
#   bench/archive/read_many.sh build/bin/kelvarin-arc tests/fixtures/rar/zxtune_mm.rar 200
set -euo pipefail
tool=${1:?usage: read_many.sh TOOL ARCHIVE [COUNT] [ROUNDS]}
archive=${2:?usage: read_many.sh TOOL ARCHIVE [COUNT] [ROUNDS]}
count=${3:-60}
rounds=${4:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for i in $(seq 1 "$count"); do cp "$archive" "$work/a$i.rar"; done
"$tool" t "$work/a1.rar" >/dev/null  # the tool and the copies are in the page cache now

best=""
TIMEFORMAT='%R %U %S'
for round in $(seq 1 "$rounds"); do
  { time (for f in "$work"/*.rar; do "$tool" t "$f" >/dev/null; done) ; } 2>"$work/time"
  read -r wall user sys <"$work/time"
  line=$(awk -v w="$wall" -v u="$user" -v s="$sys" 'BEGIN { printf "%.3f %.3f s wall %.3f s user %.3f s sys", u + s, w, u, s }')
  if [ -z "$best" ] || awk -v a="${line%% *}" -v b="${best%% *}" 'BEGIN { exit !(a < b) }'; then best=$line; fi
done
echo "$(basename "$archive") x $count: ${best#* } (best of $rounds by user + sys)"
