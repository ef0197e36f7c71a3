#!/usr/bin/env bash
# Checks an installed or unpacked tree:
#   check-install.sh ROOT [PREFIX]   ROOT is where the tree was laid out (an install prefix,
#                                    or the root a package was unpacked into) and PREFIX the
#                                    prefix inside it (default: none, ROOT is the prefix)
#   check-install.sh --build BUILD   installs BUILD into a scratch prefix first
# The layout, the desktop entry, the AppStream metadata, the icons and the manual pages are
# validated, then the show runs headless from an unrelated folder through the capture
# program, and the show itself, copied away from its content, must say where it looked.
# KELVARIN_RUN_WITH, when set, is the command that runs the programs (an emulator such as
# qemu-aarch64-static for another architecture's tree).
set -euo pipefail
scratch=$(cd "$(mktemp -d)" && pwd -P)
trap 'rm -rf "$scratch"' EXIT
if [ "$1" = "--build" ]; then
  cmake --install "$2" --prefix "$scratch/prefix" >/dev/null
  prefix="$scratch/prefix"
else
  prefix="$1${2:-}"
fi
run=(${KELVARIN_RUN_WITH:-})
failures=0
fail() { echo "check-install: $*" >&2; failures=$((failures + 1)); }

for tool in desktop-file-validate appstreamcli man; do
  command -v "$tool" >/dev/null || { echo "check-install: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done

programs=(kelvarin kelvarin-capture kelvarin-replay kelvarin-arc kelvarin-music kelvarin-textures
          kelvarin-meshes kelvarin-preview)
for program in "${programs[@]}"; do
  [ -x "$prefix/bin/$program" ] || fail "no program bin/$program"
  page=$(ls "$prefix/share/man/man"*/"$program".[16]* 2>/dev/null | head -1)
  if [ -z "$page" ]; then
    fail "no manual page for $program"
    continue
  fi
  # man's own checks: groff warnings and unknown characters show up on standard error.
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page: $warnings"
done
for content in Kelvarin.mp3 data 3d; do
  [ -e "$prefix/share/kelvarin/$content" ] || fail "no share/kelvarin/$content"
done

app_id=org.kelvarin.Kelvarin
desktop="$prefix/share/applications/$app_id.desktop"
if [ -f "$desktop" ]; then
  desktop-file-validate "$desktop" || fail "$desktop is not clean"
else
  fail "no desktop entry $desktop"
fi
metainfo="$prefix/share/metainfo/$app_id.metainfo.xml"
if [ -f "$metainfo" ]; then
  appstreamcli validate --no-net "$metainfo" >/dev/null || { appstreamcli validate --no-net "$metainfo" >&2 || true; fail "$metainfo is not clean"; }
else
  fail "no AppStream metadata $metainfo"
fi
for size in 48 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
  if [ ! -f "$icon" ]; then
    fail "no icon $icon"
    continue
  fi
  # A PNG's width and height are the big-endian words at bytes 16 and 20.
  read -r width height < <(od -An -tu1 -j16 -N8 "$icon" |
    awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')
  [ "$width $height" = "$size $size" ] || fail "$icon is ${width}x$height, not ${size}x$size"
done

mkdir -p "$scratch/elsewhere" "$scratch/lonely/bin"

# The capture program finds the content from its own place and writes where it was started
# (one run for both: under an emulator each run costs a minute or more).
if (cd "$scratch/elsewhere" &&
    "${run[@]}" "$prefix/bin/kelvarin-capture" --null --to 100 --at 100 --png still >capture.log 2>&1); then
  [ -s "$scratch/elsewhere/still-100.png" ] || fail "the still did not land in the folder the capture was started in"
else
  cat "$scratch/elsewhere/capture.log" >&2
  fail "kelvarin-capture --null --to 100 --at 100 --png still failed when run from an unrelated folder"
fi

# Away from its content the show names the folders it searched and ends with status 1. In
# sanitizer builds the toolkit's own allocations left at exit are not ours to judge here.
cp "$prefix/bin/kelvarin" "$scratch/lonely/bin/"
status=0
message=$(cd "$scratch/elsewhere" &&
  env -u DISPLAY -u WAYLAND_DISPLAY ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    "${run[@]}" "$scratch/lonely/bin/kelvarin" 2>&1) || status=$?
[ "$status" -eq 1 ] || fail "the show without content ended with status $status, not 1"
for searched in "$scratch/elsewhere" "$scratch/lonely/bin" "$scratch/lonely/share/kelvarin"; do
  case "$message" in
    *"$searched"*) ;;
    *) fail "the show's message does not name $searched: $message" ;;
  esac
done

if [ "$failures" -gt 0 ]; then
  echo "check-install: $failures problem(s) in $prefix" >&2
  exit 1
fi
echo "check-install: $prefix is complete and runs from anywhere"
