#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing the show need.
# The one list of packages: the Makefile, the README and CI all come through here.
# Installs only what is missing, so it is cheap to run before every build.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev          # fuzzing and sanitizer builds
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev                       # window, input, audio output, message boxes
  libgtk-3-dev                      # the setup dialog
  libmpg123-dev                     # MP3 decoding
  libjpeg62-turbo-dev               # JPEG decoding (and encoding, for the content tools)
  libmp3lame-dev                    # MP3 encoding of the soundtrack (content tools)
  libpng-dev                        # screenshots, golden frames, capture
  libegl-dev libgl-dev libopengl-dev  # the GPU back end: OpenGL 3.3 core through EGL or SDL
  libegl-mesa0 libgl1-mesa-dri      # Mesa's drivers (llvmpipe where there is no GPU)
  libfreetype-dev fonts-dejavu-core # lettering of the cards and banners
  ffmpeg                            # video capture
  xvfb xauth xdotool                # end-to-end tests with a real window
  openbox                           # a window manager for the full-screen end-to-end test
  sox                               # test audio for the archive writer's measurements
  desktop-file-utils appstream man-db  # checks of the installed tree (dist/)
  dpkg-dev lintian                  # the Debian package: dpkg-shlibdeps, dpkg-deb, lintian
  # The browser build and its tests: emscripten (its JavaScript optimiser needs acorn),
  # stb_image as the module's JPEG decoder, headless Chromium to drive the page.
  emscripten node-acorn libstb-dev chromium
)
# The page's test driver comes from npm; Debian's npm only where no npm is installed
# (a Node.js from elsewhere brings its own, and Debian's would conflict with it).
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
