#!/usr/bin/env bash
# The show's own frame statistics (KELVARIN_STATS=1) full screen on a virtual X display of
# a given size, the setup dialog answered with Return (full screen, the first device),
# for SECONDS of the show or, without SECONDS, the whole of it. A whole-run measurement
# for before-and-after comparisons of presentation; needs Xvfb and xdotool (openbox with
# --wm; ffmpeg for KELVARIN_SCREENSHOT). What follows "--" goes to the show (e.g.
# -- --renderer gpu).
# Usage: show_stats.sh KELVARIN SHOW-DIR [WIDTHxHEIGHT] [SECONDS] [--wm] [-- OPTIONS...]
set -u
wm=""
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --) shift; break ;;
    --wm) wm=openbox ;;
    *) args+=("$1") ;;
  esac
  shift
done
show_options=("$@")
[ ${#args[@]} -ge 2 ] || { sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'; exit 2; }
kelvarin=$(realpath "${args[0]}") show=$(realpath "${args[1]}")
size=${args[2]:-1920x1080} seconds=${args[3]:-}
for tool in Xvfb xdotool $wm; do
  command -v "$tool" >/dev/null || { echo "show_stats: $tool missing" >&2; exit 1; }
done

number=$(mktemp)
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$number" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$number" ] && break; sleep 0.1; done
export DISPLAY=:$(head -n 1 "$number")
rm -f "$number"
cleanup() { kill "$xvfb" ${wm_pid:-} 2>/dev/null; }
trap cleanup EXIT
if [ -n "$wm" ]; then
  "$wm" >/dev/null 2>&1 &
  wm_pid=$!
  sleep 1
fi

out=$(mktemp)
(cd "$show" && SDL_AUDIODRIVER=dummy KELVARIN_STATS=1 exec "$kelvarin" "${show_options[@]}" >"$out") &
pid=$!
dialog=""
for _ in $(seq 300); do
  dialog=$(xdotool search --onlyvisible --name '^Kelvarin$' 2>/dev/null | head -n 1)
  [ -n "$dialog" ] && break
  sleep 0.1
done
[ -n "$dialog" ] || { echo "show_stats: no setup dialog" >&2; kill $pid; exit 1; }
sleep 0.3
xdotool windowfocus --sync "$dialog" 2>/dev/null
xdotool key Return
if [ -n "$seconds" ]; then
  sleep "$seconds"
  # KELVARIN_SCREENSHOT=FILE.png keeps what the screen showed just before the end.
  if [ -n "${KELVARIN_SCREENSHOT:-}" ]; then
    ffmpeg -loglevel error -y -f x11grab -video_size "$size" -i "$DISPLAY" -frames:v 1 \
      "$KELVARIN_SCREENSHOT"
  fi
  window=$(xdotool search --onlyvisible --name '^ve8vozu$' 2>/dev/null | head -n 1)
  [ -n "$window" ] && xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool keydown Escape; sleep 0.6; xdotool keyup Escape
fi
wait $pid
cat "$out"
rm -f "$out"
