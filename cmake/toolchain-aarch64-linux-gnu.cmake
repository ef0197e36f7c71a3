# Cross build for 64-bit ARM Linux with Debian's aarch64-linux-gnu compilers, against the
# arm64 development packages installed side by side with the host's (multiarch; see
# scripts/install-cross-deps.sh). Programs built here run on this machine through
# qemu-user: CTest, test discovery and the build's own custom commands go through the
# emulator below.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
# The arm64 packages' .pc files, and nothing of the host's.
set(PKG_CONFIG_EXECUTABLE /usr/bin/aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for arm64")
# The arm64 C library is installed through multiarch too, so the emulator finds the
# program interpreter and the libraries where an arm64 system keeps them.
find_program(KELVARIN_QEMU_AARCH64 NAMES qemu-aarch64-static qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${KELVARIN_QEMU_AARCH64})
