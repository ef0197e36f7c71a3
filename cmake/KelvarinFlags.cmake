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
