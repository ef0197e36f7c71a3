#!/usr/bin/env bash
# Checks a built package: check-deb.sh KELVARIN.deb
# lintian must find no errors (its other findings are printed); the package, unpacked into a
# scratch root, must pass check-install.sh there: complete, valid, and running headless from
# an unrelated folder. The programs must be able to run here, so the package's
# architecture is this machine's (or one that runs here through binfmt and qemu-user).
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

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch"
"$here/check-install.sh" "$scratch" /usr
