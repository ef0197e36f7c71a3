#!/usr/bin/env bash
# Checks a built package: check-deb.sh KELVARIN.deb
# lintian must find no errors (its other findings are printed); the package, unpacked into a
# scratch root, must pass check-install.sh there: complete, valid, and running headless from
# an unrelated folder. A package for another architecture runs its programs through
# qemu-user (arm64: qemu-aarch64-static, from qemu-user-static).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
command -v lintian >/dev/null || { echo "check-deb: lintian is missing (scripts/install-deps.sh)" >&2; exit 1; }

findings=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v '^running with root privileges' || true)
[ -z "$findings" ] || printf 'lintian on %s:\n%s\n' "$(basename "$deb")" "$findings"
if grep -q '^E: ' <<<"$findings"; then
  echo "check-deb: lintian found errors" >&2
  exit 1
fi

arch=$(dpkg-deb -f "$deb" Architecture)
if [ "$arch" != "$(dpkg --print-architecture)" ]; then
  cpu=$(dpkg-architecture -a"$arch" -qDEB_HOST_GNU_CPU 2>/dev/null)
  emulator=$(command -v "qemu-$cpu-static" || command -v "qemu-$cpu" || true)
  [ -n "$emulator" ] || { echo "check-deb: no qemu-$cpu to run the $arch programs" >&2; exit 1; }
  export KELVARIN_RUN_WITH=$emulator
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch"
"$here/check-install.sh" "$scratch" /usr
