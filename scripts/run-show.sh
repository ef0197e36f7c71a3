#!/usr/bin/env bash
# Plays the built show from its folder, or says what is missing. Where no display exists,
# it says so and, once the capture program is built, renders the show to a video instead.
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

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display here: the show needs a screen to play on." >&2
  capture="$build/bin/kelvarin-capture"
  if [ -x "$capture" ]; then
    video="$(cd "$build" && pwd)/kelvarin.mp4"
    echo "Rendering it to a video instead: $video" >&2
    "$capture" --show-dir "$show" --out "$video"
    echo "The show is in $video" >&2
    exit 0
  fi
  echo "Run it on a desktop, or under a virtual display: xvfb-run -a $0 $build" >&2
  exit 1
fi

cd "$show"
exec ./kelvarin
