#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a fixed time, each from its seed corpus
# (fuzz/<area>/corpus-<target>/), in a scratch copy so the stored corpora stay small.
set -euo pipefail
build=${1:-build-fuzz}
seconds=${2:-60}
status=0
for target in "$build"/bin/fuzz-*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  seeds=$(find fuzz -type d -name "corpus-${name#fuzz-}" | head -n 1)
  work=$(mktemp -d)
  [ -n "$seeds" ] && cp -r "$seeds"/. "$work"/
  echo "== $name for ${seconds}s"
  if ! "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 "$work" 2>"$work.log"; then
    tail -n 60 "$work.log"
    status=1
  else
    grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units|Done)' "$work.log" | tail -n 3 || true
  fi
  rm -rf "$work" "$work.log"
done
exit $status
