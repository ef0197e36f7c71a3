#!/usr/bin/env bash
# The browser build's tests: lays out the page's sites (the build's page with its content,
# and copies with content missing or damaged), renders the desktop's reference frames with
# kelvarin-capture, serves everything with scripts/serve-web.py and drives the page in
# Debian's headless Chromium (tests/web/page.test.js).
# Usage: tests/web/run.sh [BUILD]   (BUILD: the desktop build folder, default build; the
# page is BUILD/web, made by `make web`)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-build}" && pwd)
site=$build/web
capture=$build/bin/kelvarin-capture

for need in "$site/index.html" "$site/kelvarin.wasm" "$site/data" "$capture"; do
  if [ ! -e "$need" ]; then
    echo "web tests: $need is missing; run \`make web\` first" >&2
    exit 1
  fi
done

# The pinned driver, installed as the lock file says.
if [ ! -d "$here/node_modules/playwright-core" ] ||
   [ "$here/package-lock.json" -nt "$here/node_modules/.package-lock.json" ]; then
  (cd "$here" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
fi

work=$(mktemp -d)
server=""
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# One SongPos in each of the show's scenes.
stills=200,420,550,600,1100,1450,1650,1800,2300,2500,2700,3000

# Sites: links to the build's files, so nothing is copied but what a case changes.
make_site() {
  local name=$1 f
  mkdir -p "$work/$name/3d"
  for f in "$site"/*; do if [ -f "$f" ]; then ln -s "$f" "$work/$name/"; fi; done
  for f in "$site"/3d/*; do ln -s "$f" "$work/$name/3d/"; done
}
make_site full
mkdir -p "$work/full/native"
# The desktop's GPU path renders the reference frames (the page draws with WebGL 2); where
# no OpenGL can be had offscreen, the fast software rasterizer does.
reference=gpu
if ! (cd "$build/show" && "$capture" --device gpu --at "$stills" --png "$work/full/native/at" >/dev/null 2>&1); then
  reference=hal
  echo "web tests: no offscreen OpenGL here; the reference frames come from the fast software rasterizer"
  if ! (cd "$build/show" && "$capture" --device hal --at "$stills" --png "$work/full/native/at" >/dev/null 2>&1); then
    echo "web tests: kelvarin-capture could not render the reference frames" >&2
    exit 1
  fi
fi
make_site nodata
rm "$work/nodata/data"
make_site badmesh
rm "$work/badmesh/3d/cyb.x"
head -c 300 "$site/3d/cyb.x" > "$work/badmesh/3d/cyb.x"   # cut short
make_site badmp3
rm "$work/badmp3/Kelvarin.mp3"
head -c 4096 /dev/urandom > "$work/badmp3/Kelvarin.mp3"   # not an MP3 at all
echo '<!doctype html><title>Kelvarin test sites</title>' > "$work/index.html"

python3 -u "$root/scripts/serve-web.py" --dir "$work" --port 0 --quiet > "$work/server.log" 2>&1 &
server=$!
for _ in $(seq 50); do
  if grep -q "^Serving" "$work/server.log" 2>/dev/null; then break; fi
  sleep 0.1
done
url=$(sed -n 's/^Serving .* at \(http[^ ]*\) .*/\1/p' "$work/server.log")
if [ -z "$url" ]; then
  echo "web tests: the server did not start:" >&2
  cat "$work/server.log" >&2
  exit 1
fi

cd "$here"
KELVARIN_WEB_URL="$url" KELVARIN_STILLS="$stills" KELVARIN_REFERENCE="$reference" node --test --test-reporter=spec ${KELVARIN_WEB_TESTS:+--test-name-pattern="$KELVARIN_WEB_TESTS"} page.test.js
