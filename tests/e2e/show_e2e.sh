#!/usr/bin/env bash
# The show driven as a person would, on a virtual X display: the setup dialog, Enter to
# start, Alt+F4 and the close request ignored, Escape to end; missing content reported
# before the dialog, and a soundtrack that does not decode reported before any window
# shows. Screenshots land in OUT.
# Usage: show_e2e.sh KELVARIN SHOW-DIR OUT-DIR CLOSE-HELPER
# Exit 77 (skipped) where Xvfb or xdotool is missing.
set -u
kelvarin=$1 show=$2 out=$3 close_helper=$4

if [ -z "${KELVARIN_E2E_INNER:-}" ]; then
  command -v xvfb-run >/dev/null && command -v xdotool >/dev/null && command -v Xvfb >/dev/null ||
    { echo "SKIP: Xvfb or xdotool missing"; exit 77; }
  [ -x "$kelvarin" ] || { echo "SKIP: $kelvarin not built"; exit 77; }
  mkdir -p "$out"
  KELVARIN_E2E_INNER=1 exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi

failures=0
fail() { echo "FAIL: $* ($SECONDS s)"; failures=$((failures + 1)); }
pass() { echo "PASS: $* ($SECONDS s)"; }

screenshot() {
  ffmpeg -loglevel error -y -f x11grab -video_size 1280x800 -i "$DISPLAY" -frames:v 1 "$out/$1.png" ||
    echo "note: no screenshot $1"
}

# The visible windows titled exactly $1. Titles are read as window managers read them
# (_NET_WM_NAME first): a search by name alone misses UTF-8 titles.
visible_named() {
  local id
  for id in $(xdotool search --onlyvisible --classname . 2>/dev/null); do
    [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ] && echo "$id"
  done
}

# Waits up to $2 tenths of a second for a visible window titled $1; prints its id.
wait_window() {
  local name=$1 tries=${2:-100} id
  for _ in $(seq "$tries"); do
    id=$(visible_named "$name" | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

press() {  # window, keys...
  local window=$1; shift
  sleep 0.3  # let the window take input first
  xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool key --clearmodifiers "$@"
}

# Waits up to $1 seconds for the show to end; true when it ended with status 0.
wait_exit() {
  for _ in $(seq $(($1 * 10))); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      status=$?
      return $((status != 0))
    fi
    sleep 0.1
  done
  status=timeout
  return 1
}

run_in() {  # folder [program]: starts the show (or a copy of it) there in the background
  # In sanitizer builds the toolkits' own allocations left at exit are not ours to judge
  # here (the unit tests check ours); they must not turn a clean exit into a failure.
  (cd "$1" && SDL_AUDIODRIVER=dummy ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
     exec "${2:-$kelvarin}" 2>"$out/stderr.txt") &
  pid=$!
}

stop() { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# --- Quit in the dialog: nothing else happens.
run_in "$scratch"
if dialog=$(wait_window Kelvarin 300); then
  screenshot e2e-dialog
  press "$dialog" Escape
  wait_exit 5 && pass "Escape in the dialog quits" || { fail "Escape in the dialog: $status"; stop; }
else
  fail "the setup dialog did not appear"; cat "$out/stderr.txt"; stop
fi

# --- SIGTERM with the dialog up ends the program as the signal says (the sound devices the
# dialog lists must not bring a handler that turns it into a quit event nobody reads).
run_in "$scratch"
if dialog=$(wait_window Kelvarin 300); then
  kill -TERM "$pid"
  wait_exit 5
  if [ "$status" = 143 ]; then
    pass "SIGTERM in the dialog ends the program"
  else
    fail "SIGTERM in the dialog: $status"; kill -KILL "$pid"; wait "$pid" 2>/dev/null
  fi
else
  fail "the setup dialog did not appear"; cat "$out/stderr.txt"; stop
fi

# --- No content anywhere: a box names the folders searched, before the setup dialog.
mkdir -p "$scratch/lonely"
cp "$kelvarin" "$scratch/lonely/"
run_in "$scratch" "$scratch/lonely/kelvarin"
if box=$(wait_window Error 100); then
  screenshot e2e-missing-content
  if [ -n "$(visible_named Kelvarin)" ]; then
    fail "the setup dialog showed although the content is missing"
  else
    pass "missing content reported before the setup dialog"
  fi
  press "$box" Return
  wait_exit 5 || [ "$status" = 1 ] || fail "missing content: ended with $status, not 1"
else
  fail "no error box for missing content"; cat "$out/stderr.txt"
fi
stop

# --- A soundtrack that does not decode: "Can't create stream" before any window shows. The
# show takes the first folder holding all three names, so the broken song stands beside a
# copy of the program, with a stand-in archive and mesh folder that are never reached.
mkdir -p "$scratch/broken/3d"
cp "$kelvarin" "$scratch/broken/"
printf 'not a song' >"$scratch/broken/Kelvarin.mp3"
: >"$scratch/broken/data"
run_in "$scratch" "$scratch/broken/kelvarin"
if dialog=$(wait_window Kelvarin 300); then
  press "$dialog" Return
  if box=$(wait_window Error 100); then
    screenshot e2e-broken-song
    if [ -n "$(visible_named ve8vozu)" ]; then
      fail "the show window was visible before the error"
    else
      pass "an undecodable Kelvarin.mp3 reported before any window"
    fi
    press "$box" Return
    wait_exit 5 || fail "did not end after the error box: $status"
  else
    fail "no error box for an undecodable Kelvarin.mp3"
  fi
else
  fail "the setup dialog did not appear"; cat "$out/stderr.txt"
fi
stop

# --- The whole show: Enter starts it; Alt+F4 and close requests do nothing; Escape ends it.
complete=1
for f in Kelvarin.mp3 data 3d; do [ -e "$show/$f" ] || complete=0; done
if [ $complete = 0 ]; then
  echo "SKIP: the show folder $show is not complete; the playing show is not checked"
else
  run_in "$show"
  if dialog=$(wait_window Kelvarin 300); then
    press "$dialog" alt+w  # the Windowed mnemonic
    xdotool key Return
    started=$(date +%s%N)
    if window=$(wait_window ve8vozu 300); then
      sleep 3
      screenshot e2e-show
      press "$window" alt+F4
      "$close_helper" "$window"
      sleep 1
      if kill -0 "$pid" 2>/dev/null; then
        pass "Alt+F4 and the close request leave the show running"
        # Held as a person holds it: a press and release seen in the same frame cancel out,
        # and frames of the software renderer on a busy machine can be long.
        xdotool windowfocus --sync "$window" 2>/dev/null
        xdotool keydown Escape; sleep 0.6; xdotool keyup Escape
        wait_exit 10 && pass "Escape ends the show" || { fail "Escape: $status"; stop; }
      else
        fail "the show ended on Alt+F4 or a close request"
      fi
    else
      fail "the show window did not appear"; cat "$out/stderr.txt"; stop
    fi
  else
    fail "the setup dialog did not appear"; cat "$out/stderr.txt"; stop
  fi
fi

[ $failures = 0 ]
