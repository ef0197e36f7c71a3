#!/usr/bin/env bash
# The arm64 build, made and checked on this machine: cross-compiles everything into
# ARM64_BUILD with Debian's aarch64-linux-gnu compilers, runs its tests under qemu-user, and
# captures a stretch of the show (SongPos 1300-1330 at 10 frames a second, PNG frames) on
# both builds, which must give the same bytes. The show's content comes from the host build
# (its generators are run on arm64 too, and their output compared with the host's).
# Usage: scripts/cross-arm64.sh [HOST_BUILD [ARM64_BUILD]]; CMAKE_FLAGS and JOBS as in the Makefile.
set -euo pipefail
cd "$(dirname "$0")/.."
host=${1:-build}
arm=${2:-build-arm64}
jobs=${JOBS:-$(nproc)}

./scripts/install-arm64-deps.sh

# shellcheck disable=SC2086  # CMAKE_FLAGS is a list of flags, as in the Makefile
cmake -S . -B "$arm" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-aarch64-linux-gnu.cmake \
  -DKELVARIN_CONTENT=OFF ${CMAKE_FLAGS:-} >/dev/null
cmake --build "$arm" -j "$jobs"
qemu=$(sed -n 's/^KELVARIN_QEMU_AARCH64:FILEPATH=//p' "$arm/CMakeCache.txt")

# The host's content and capture program (all built already after `make test`).
cmake --build "$host" -j "$jobs" --target show kelvarin-capture kelvarin-meshes kelvarin-textures
cp -a "$host/show/Kelvarin.mp3" "$host/show/data" "$host/show/3d" "$arm/show/"

# Every test that runs through the emulator. Left out: the end-to-end tests that need a
# display, and the tests that start the built programs themselves (they would need the
# kernel to hand arm64 programs to qemu, which containers often do not allow); the capture
# program is run on arm64 below. Also left out, for time: the golden frames and the whole
# show's rate (the capture below compares frames byte for byte, which says more), and the
# GPU back end's tests (an emulated OpenGL driver proves nothing about arm64 GPUs).
echo "arm64 tests under qemu:"
(cd "$arm" && ctest --output-on-failure -j "$jobs" \
   -E '^(e2e_show|e2e_fullscreen|arc_tool|archive_writer_tool|program_conventions|present_paced_software_renderer|install_tree|CaptureRun\..*|CaptureSignals\..*|GoldenFrames.*|WholeShowRate\..*|SharedEdges\..*|FractionalScale\..*|GlslEs\..*|Cases/FeatureAgreement\..*|ShowFrames\..*)$')

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The generators on arm64: the same meshes and pictures, byte for byte.
"$qemu" "$arm/bin/kelvarin-meshes" "$scratch/3d" >/dev/null
diff -r "$host/show/3d" "$scratch/3d"
fonts=$(sed -n 's/^KELVARIN_FONT_DIR:[A-Z]*=//p' "$host/CMakeCache.txt")
"$qemu" "$arm/bin/kelvarin-textures" "$fonts" "$scratch/textures" >/dev/null
diff -r "$host/tools/content/textures" "$scratch/textures"
echo "arm64 generators: meshes and pictures identical to the host's"

# The same stretch of the show on both builds.
capture=(--from 1300 --to 1330 --fps 10)
"$host/bin/kelvarin-capture" --show-dir "$host/show" "${capture[@]}" --frames "$scratch/host" 2>/dev/null
"$qemu" "$arm/bin/kelvarin-capture" --show-dir "$arm/show" "${capture[@]}" --frames "$scratch/arm64" 2>/dev/null
frames=$(find "$scratch/host" -name '*.png' | wc -l)
[ "$frames" -gt 0 ] || { echo "the host capture wrote no frames" >&2; exit 1; }
diff -r "$scratch/host" "$scratch/arm64"
echo "arm64 capture: $frames frames identical to the host build's"
