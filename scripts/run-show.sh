#!/usr/bin/env bash
# Plays the built show from its folder, or says what is missing.
set -euo pipefail
build=${1:-build}
show="$build/show"
missing=()
for f in kelvarin Kelvarin.mp3 data 3d; do
  [ -e "$show/$f" ] || missing+=("$f")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "The show folder $show is not complete yet; missing: ${missing[*]}" >&2
  exit 1
fi
cd "$show"
exec ./kelvarin
