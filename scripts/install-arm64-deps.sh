#!/usr/bin/env bash
# Installs what the arm64 cross build (`make cross-arm64`) needs beyond scripts/install-deps.sh:
# Debian's aarch64-linux-gnu compilers, qemu-user to run the arm64 programs on this machine,
# and the arm64 development packages of every library the build links, side by side with
# the host's (multiarch). The one list of these packages. Installs only what is missing.
#
# Multiarch wants the arm64 and the host copy of each library at the same version: apt may
# bring the host's copies up to the current point release on the way.
set -euo pipefail

host_packages=(
  g++-aarch64-linux-gnu             # the cross compilers
  qemu-user-static                  # runs the arm64 tests and the capture on this machine
)
arm64_packages=(
  libsdl2-dev libgtk-3-dev libmpg123-dev libjpeg62-turbo-dev libmp3lame-dev libpng-dev
  libfreetype-dev libgtest-dev libgmock-dev libbenchmark-dev
  libegl-dev libgl-dev libopengl-dev          # the GPU back end links EGL and OpenGL
)

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive

added_arch=0
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  "${sudo_cmd[@]}" dpkg --add-architecture arm64
  added_arch=1
fi

missing=()
for p in "${host_packages[@]}" "${arm64_packages[@]/%/:arm64}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
[ "$added_arch" -eq 0 ] || echo "arm64 was added to dpkg's architectures for the cross build"
