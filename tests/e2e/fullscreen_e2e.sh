#!/usr/bin/env bash
# Full screen on virtual X displays of two sizes, bare (no window manager, as a kiosk) and
# under a window manager, and once on the GPU path (--renderer gpu, on Mesa's llvmpipe):
# the window must cover the screen from its corner, and a screenshot must show the 4:3
# picture at the screen's height and centred. With KELVARIN_STATS=1 the show reports its
# frames at the end, no more than the display shows, and which renderer drew at what size
# (the GPU path at the picture's size on the screen, not 640x480 enlarged).
# Usage: fullscreen_e2e.sh KELVARIN SHOW-DIR OUT-DIR
# Exit 77 (skipped) where Xvfb, xdotool or ffmpeg is missing or the show is not complete.
set -u
kelvarin=$(realpath "$1") show=$(realpath "$2") out=$3

if [ -z "${KELVARIN_E2E_CASE:-}" ]; then
  for tool in Xvfb xdotool ffmpeg; do
    command -v $tool >/dev/null || { echo "SKIP: $tool missing"; exit 77; }
  done
  [ -x "$kelvarin" ] || { echo "SKIP: $kelvarin not built"; exit 77; }
  for f in Kelvarin.mp3 data 3d; do
    [ -e "$show/$f" ] || { echo "SKIP: the show folder $show is not complete"; exit 77; }
  done
  mkdir -p "$out"
  failed=0
  for case in 1024x768:bare:software 1920x1080:bare:auto 1920x1080:openbox:auto \
              1920x1080:bare:gpu; do
    size=${case%%:*} wm=${case#*:} wm=${wm%:*}
    if [ "$wm" != bare ] && ! command -v "$wm" >/dev/null; then
      echo "FAIL: $wm missing (scripts/install-deps.sh installs it)"; failed=1; continue
    fi
    # Xvfb picks a free display itself: other programs on the machine may be starting
    # virtual displays at the same moment.
    number=$(mktemp)
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$number" 2>/dev/null &
    xvfb=$!
    for _ in $(seq 100); do [ -s "$number" ] && break; sleep 0.1; done
    if [ -s "$number" ]; then
      DISPLAY=:$(head -n 1 "$number") KELVARIN_E2E_CASE=$case "$0" "$@" || failed=1
    else
      echo "FAIL: no virtual display of $size"; failed=1
    fi
    kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null
    rm -f "$number"
  done
  exit $failed
fi

IFS=: read -r size wm renderer <<<"$KELVARIN_E2E_CASE"
screen_w=${size%x*} screen_h=${size#*x}
name="fullscreen-$size-$wm-$renderer"
failures=0
fail() { echo "FAIL: $name: $* ($SECONDS s)"; failures=$((failures + 1)); }
pass() { echo "PASS: $name: $* ($SECONDS s)"; }

# The 640x480 picture scaled to the screen's height (or width), centred; the show draws
# in its 640x360 band, which starts 60 picture rows down.
if [ $((screen_w * 480)) -le $((screen_h * 640)) ]; then
  pic_w=$screen_w pic_h=$((screen_w * 480 / 640))
else
  pic_w=$((screen_h * 640 / 480)) pic_h=$screen_h
fi
pic_x=$(((screen_w - pic_w) / 2)) pic_y=$(((screen_h - pic_h) / 2))
band="$pic_w $((pic_h * 360 / 480)) $pic_x $((pic_y + pic_h * 60 / 480))"

visible_named() {
  local id
  for id in $(xdotool search --onlyvisible --classname . 2>/dev/null); do
    [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ] && echo "$id"
  done
}
wait_window() {  # title, tenths of a second; gives up when the show has ended
  local id
  for _ in $(seq "$2"); do
    kill -0 "$pid" 2>/dev/null || return 1
    id=$(visible_named "$1" | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
# Width, height, left and top of what is not black on the screen (ffmpeg's black-border
# detection: a row or column counts when its average is above 24 of 255; it moves an odd
# left or top edge one pixel in).
lit_area() {
  ffmpeg -loglevel error -y -f x11grab -video_size "$size" -i "$DISPLAY" -frames:v 1 \
    "$out/$name.png" || return 1
  ffmpeg -hide_banner -loop 1 -i "$out/$name.png" -frames:v 3 \
    -vf cropdetect=limit=24:round=2:skip=0:reset=0 -f null - 2>&1 |
    grep -o 'crop=[0-9]*:[0-9]*:[0-9]*:[0-9]*' | tail -n 1 | tr 'crop=:' '     ' | xargs
}
near() {  # two lists of numbers, equal within 3
  local a=($1) b=($2) i
  [ ${#a[@]} = ${#b[@]} ] || return 1
  for i in "${!a[@]}"; do
    [ $((a[i] - b[i])) -le 3 ] && [ $((b[i] - a[i])) -le 3 ] || return 1
  done
}

if [ "$wm" != bare ]; then
  "$wm" >/dev/null 2>&1 &
  sleep 1
fi

(cd "$show" && SDL_AUDIODRIVER=dummy KELVARIN_STATS=1 \
   ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
   exec "$kelvarin" --renderer "$renderer" >"$out/$name-stdout.txt" 2>"$out/$name-stderr.txt") &
pid=$!

if ! dialog=$(wait_window Kelvarin 300); then
  fail "the setup dialog did not appear"; cat "$out/$name-stderr.txt"
  kill -0 $pid 2>/dev/null && echo "(the show is still running)"
  for id in $(xdotool search --classname . 2>/dev/null); do
    echo "window $id: '$(xdotool getwindowname "$id" 2>/dev/null)'"
  done
  kill $pid; wait $pid; exit 1
fi
sleep 0.3
xdotool windowfocus --sync "$dialog" 2>/dev/null
xdotool key Return  # full screen is the dialog's first choice
if ! window=$(wait_window ve8vozu 300); then
  fail "the show window did not appear"; cat "$out/$name-stderr.txt"
  kill $pid; wait $pid; exit 1
fi

sleep 2
geometry=$(xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y|WIDTH|HEIGHT)=' | tr '\n' ' ')
eval "$geometry"
if [ "$X $Y $WIDTH $HEIGHT" = "0 0 $screen_w $screen_h" ]; then
  pass "the window covers the screen"
else
  fail "the window is ${WIDTH}x$HEIGHT at +$X+$Y, not the whole ${size} screen"
fi

# The band fills with the tunnel from about 30 s into the song; until then much of it is black.
lit=""
for _ in $(seq 40); do
  lit=$(lit_area) && near "$lit" "$band" && break
  sleep 2
done
if near "$lit" "$band"; then
  pass "the picture is scaled to ${pic_w}x$pic_h and centred (band $lit)"
else
  fail "lit area '$lit' (width height left top), expected the band '$band'"
fi

xdotool windowfocus --sync "$window" 2>/dev/null
xdotool keydown Escape; sleep 0.6; xdotool keyup Escape
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
if kill -0 $pid 2>/dev/null; then
  fail "Escape did not end the show"; kill $pid
fi
wait $pid
status=$?
[ $status = 0 ] || fail "the show ended with status $status"

frames=$(sed -n 's/^frames shown: //p' "$out/$name-stdout.txt")
rate=$(sed -n 's/^average rate: \([0-9]*\).*/\1/p' "$out/$name-stdout.txt")
if [ -n "$frames" ] && [ "$frames" -gt 0 ] && [ -n "$rate" ] && [ "$rate" -le 61 ]; then
  pass "statistics: $frames frames at ${rate} frames/s, no more than the display shows"
else
  fail "statistics missing or above the display's 60 Hz:"; cat "$out/$name-stdout.txt"
fi

drawer=$(sed -n 's/^renderer: //p' "$out/$name-stdout.txt")
case "$renderer" in
  gpu) expected="GPU back end (OpenGL: *) at ${pic_w}x$pic_h, *" ;;
  *) expected="fast software rasterizer at 640x480; *" ;;
esac
# shellcheck disable=SC2053  # the expectation is a pattern
if [[ "$drawer" == $expected ]]; then
  pass "renderer: $drawer"
else
  fail "renderer '$drawer', expected '$expected'"
fi

[ $failures = 0 ]
