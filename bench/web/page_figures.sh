#!/usr/bin/env bash
# The browser build's figures: module and script size gzipped, then the page in headless
# Chromium with WebGL 2 and without it (the software fallback): time from RUN to the first
# frame, frame rate, memory. Usage: bench/web/page_figures.sh [BUILD] [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
site=$(cd "${1:-build}/web" && pwd)
seconds=${2:-15}
tests=$root/tests/web
[ -d "$tests/node_modules/playwright-core" ] ||
  (cd "$tests" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)

for f in kelvarin.wasm kelvarin.js; do
  printf '%-14s %8d bytes, %8d gzipped (-9)\n' "$f" "$(stat -c %s "$site/$f")" "$(gzip -9 -c "$site/$f" | wc -c)"
done

log=$(mktemp)
python3 -u "$root/scripts/serve-web.py" --dir "$site" --port 0 --quiet > "$log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; rm -f "$log"' EXIT
for _ in $(seq 50); do grep -q "^Serving" "$log" && break; sleep 0.1; done
url=$(sed -n 's/^Serving .* at \(http[^ ]*\) .*/\1/p' "$log")

echo "-- WebGL 2 allowed"
NODE_PATH=$tests/node_modules node "$here/page_figures.js" "$url" "$seconds"
echo "-- WebGL disabled (software fallback)"
NODE_PATH=$tests/node_modules node "$here/page_figures.js" "$url" "$seconds" --no-webgl
