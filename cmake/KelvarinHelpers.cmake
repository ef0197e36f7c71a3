# Small helpers so that every folder's CMakeLists.txt stays a few lines long.

# Adds each listed folder (relative to the source root) that has a CMakeLists.txt.
function(kelvarin_add_folders)
  foreach(dir IN LISTS ARGN)
    if(EXISTS ${PROJECT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${PROJECT_SOURCE_DIR}/${dir} ${PROJECT_BINARY_DIR}/${dir})
    endif()
  endforeach()
endfunction()

# Adds every immediate child folder of `parent` that has a CMakeLists.txt.
function(kelvarin_add_children parent)
  file(GLOB children LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/${parent}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${child})
      add_subdirectory(${child} ${PROJECT_BINARY_DIR}/${rel})
    endif()
  endforeach()
endfunction()

# kelvarin_library(NAME name [SOURCES ...] [DEPS ...] [PUBLIC_DEPS ...])
# A static library of one folder. Without SOURCES, every *.cpp of the folder is taken.
# The folder itself is the include root of its users (#include "archive/reader.h" style
# headers resolve from the source root, which every target sees).
function(kelvarin_library)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPS;PUBLIC_DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_library(${ARG_NAME} STATIC ${ARG_SOURCES})
  target_include_directories(${ARG_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_DEPS})
endfunction()

# kelvarin_test(NAME name SOURCES ... [LIBS ...])
# One GoogleTest executable; its cases are registered with CTest one by one.
function(kelvarin_test)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_include_directories(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${ARG_NAME} PRIVATE
    KELVARIN_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    KELVARIN_FIXTURE_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
    KELVARIN_BUILD_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${ARG_NAME} DISCOVERY_MODE PRE_TEST
                       WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# kelvarin_tool(NAME name SOURCES ... [LIBS ...]): a program in build/bin/. Every program
# gets the shared command-line conventions (tools/cli: --help, --version).
function(kelvarin_tool)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_include_directories(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} kv_cli)
  set_target_properties(${ARG_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KELVARIN_BIN_DIR})
endfunction()

# kelvarin_fuzzer(NAME name SOURCES ... [LIBS ...]): a libFuzzer target in build/bin/.
function(kelvarin_fuzzer)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_include_directories(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS})
  target_link_options(${ARG_NAME} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${ARG_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KELVARIN_BIN_DIR})
  add_dependencies(fuzzers ${ARG_NAME})
endfunction()

# kelvarin_benchmark(NAME name SOURCES ... [LIBS ...]): a Google Benchmark program in build/bin/,
# with the project's main (tools/cli: Google Benchmark's flags plus --version).
function(kelvarin_benchmark)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_include_directories(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} kv_benchmark_main benchmark::benchmark)
  set_target_properties(${ARG_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KELVARIN_BIN_DIR})
endfunction()
