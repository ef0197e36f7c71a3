# Compiler settings for the whole project.
#
# The show's animation is defined as single-precision steps; fused multiply-adds or
# reassociation would change its numbers, so contraction is off and fast-math is never used.
add_compile_options(-Wall -Wextra -ffp-contract=off -fno-fast-math)

if(KELVARIN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
endif()

if(KELVARIN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KELVARIN_FUZZ needs clang (configure with CXX=clang++ CC=clang)")
  endif()
  # Instrument everything for coverage; fuzz/ adds the libFuzzer main to its targets.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
endif()

# The fast paths that use the target's own instructions: on x86-64 the SSE2 and AVX2 span
# shaders and the decoder's BMI2 and carry-less-multiply paths, on AArch64 the NEON span
# shaders and the CRC32 instructions. Every other target, and any build with
# KELVARIN_SIMD=OFF (so that the tests cover it on x86-64 too), gets the plain paths only:
# span shaders in portable vector code, table-driven CRC-32, the decoder's generic loops.
option(KELVARIN_SIMD "Use the target's vector and CRC instructions where it has them" ON)
set(KELVARIN_SIMD_ARCH plain)
if(KELVARIN_SIMD AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(KELVARIN_SIMD_ARCH x86_64)
  add_compile_definitions(KELVARIN_SIMD_X86_64=1)
elseif(KELVARIN_SIMD AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
  set(KELVARIN_SIMD_ARCH aarch64)
  add_compile_definitions(KELVARIN_SIMD_AARCH64=1)
endif()
message(STATUS "Kelvarin fast paths: ${KELVARIN_SIMD_ARCH}")
