#!/bin/sh
# Compressed sizes of kelvarin-arc a against gzip -9 on the files given, one table row per
# file: bytes, gzip -9, levels 1, 3 and 5 (automatic multimedia choice), level 5 without
# multimedia, and the time of level 5. Usage: ratio.sh KELVARIN-ARC FILE...
set -eu
arc="$1"
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '| file | bytes | gzip -9 | m1 | m3 | m5 | m5 -mm- | m5 time |\n|---|---|---|---|---|---|---|---|\n'
for file in "$@"; do
  size=$(wc -c < "$file")
  gz=$(gzip -9 -c "$file" | wc -c)
  row="| $(basename "$file") | $size | $gz"
  for options in -m1 -m3 -m5 "-m5 -mm-"; do
    start=$(date +%s.%N)
    # shellcheck disable=SC2086
    "$arc" a $options "$work/out.rar" "$file" > /dev/null
    end=$(date +%s.%N)
    packed=$(wc -c < "$work/out.rar")
    row="$row | $packed ($(echo "scale=3; $packed / $gz" | bc))"
    [ "$options" = "-m5" ] && seconds=$(echo "$end - $start" | bc)
  done
  echo "$row | ${seconds}s |"
done
