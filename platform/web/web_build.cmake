# The browser build (emscripten): the show's own code over platform/web/ instead of the
# desktop's platform/win32 and platform/bass, the GPU back end on WebGL 2, the software
# rasterizer (its plain span shaders compiled to WebAssembly SIMD) where WebGL 2 is missing,
# JPEG through stb_image, and the page around it.
# Tools, tests and content generators are not built here: the content is copied from the
# desktop build's show folder (KELVARIN_WEB_CONTENT), which the page fetches.
set(KELVARIN_WEB_CONTENT "" CACHE PATH "The desktop build's show folder (data, 3d/, Kelvarin.mp3)")
set(KELVARIN_WEB_DIR ${CMAKE_BINARY_DIR}/site CACHE PATH "Where the page, module and content go")
set(web_src ${PROJECT_SOURCE_DIR}/platform/web)

add_compile_options(-msimd128
                    "SHELL:-include ${PROJECT_SOURCE_DIR}/platform/web/std_compat.h")

function(kelvarin_web_library name dir)
  cmake_parse_arguments(ARG "" "" "EXCLUDE;EXTRA;DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${PROJECT_SOURCE_DIR}/${dir}/${excluded})
  endforeach()
  add_library(${name} STATIC ${sources} ${ARG_EXTRA})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# The names the layers above link to, filled by the browser's stand-ins over the parts of
# platform/win32 that draw nothing and need neither SDL nor GTK.
set(win32_src ${PROJECT_SOURCE_DIR}/platform/win32)
add_library(kv_win32 STATIC ${web_src}/window.cpp ${web_src}/message_queue.cpp
            ${web_src}/message_box.cpp ${web_src}/dialog.cpp ${web_src}/tick_count.cpp
            ${win32_src}/window_list.cpp ${win32_src}/window_classes.cpp
            ${win32_src}/window_procedures.cpp ${win32_src}/queued_messages.cpp
            ${win32_src}/resource_lookup.cpp ${win32_src}/virtual_tick.cpp
            ${win32_src}/client_picture.cpp)
target_include_directories(kv_win32 PUBLIC ${PROJECT_SOURCE_DIR})
add_library(kv_bass STATIC ${web_src}/web_audio.cpp)
target_include_directories(kv_bass PUBLIC ${PROJECT_SOURCE_DIR})

kelvarin_web_library(kv_archive archive EXCLUDE writer.cpp write_stream.cpp)
# WebAssembly is neither x86 nor AArch64: the plain span shaders, whose portable vector code
# -msimd128 turns into WebAssembly SIMD.
kelvarin_web_library(kv_raster platform/raster EXCLUDE span_avx2.cpp span_sse2.cpp span_neon.cpp)
kelvarin_web_library(kv_d3d8 platform/d3d8 EXCLUDE png_io.cpp
                     EXTRA ${web_src}/png_unavailable.cpp DEPS kv_raster kv_win32)
kelvarin_web_library(kv_gl platform/gl EXCLUDE egl_offscreen.cpp DEPS kv_d3d8 kv_raster)
# Of the POSIX services, reading only regular files (the meshes); the page has no signals.
kelvarin_web_library(kv_posix platform/posix EXCLUDE stop_signals.cpp)
kelvarin_web_library(kv_d3dx8 platform/d3dx8 EXCLUDE jpeg_decode.cpp
                     EXTRA ${web_src}/jpeg_decode_stb.cpp DEPS kv_d3d8 kv_posix)
# stb_image from Debian's libstb-dev, as source: only its own folder, not the system's
# headers, joins the include path.
find_path(KELVARIN_STB_DIR stb_image.h PATHS /usr/include/stb NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set_source_files_properties(${web_src}/jpeg_decode_stb.cpp PROPERTIES
                            INCLUDE_DIRECTORIES ${KELVARIN_STB_DIR})
kelvarin_web_library(kv_res res DEPS kv_win32)
kelvarin_web_library(kv_gfx gfx DEPS kv_win32)
kelvarin_web_library(kv_app app EXCLUDE main.cpp DEPS kv_gfx kv_bass kv_win32 kv_res)
kelvarin_web_library(kv_audio audio DEPS kv_bass kv_win32 kv_app)
kelvarin_web_library(kv_assets assets DEPS kv_archive kv_d3dx8 kv_gfx)
kelvarin_web_library(kv_scenes scenes DEPS kv_assets kv_gfx kv_audio kv_d3dx8 kv_d3d8)

add_executable(kelvarin ${web_src}/web_main.cpp ${web_src}/webgl_output.cpp
               ${PROJECT_SOURCE_DIR}/tools/capture/virtual_clock.cpp)
target_include_directories(kelvarin PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(kelvarin PRIVATE kv_app kv_scenes kv_assets kv_audio kv_gfx kv_d3dx8
                      kv_gl kv_d3d8 kv_raster kv_archive kv_res kv_bass kv_win32 kv_posix)
set_target_properties(kelvarin PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KELVARIN_WEB_DIR})
target_link_options(kelvarin PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sMAXIMUM_MEMORY=1GB
  # Integer resource ids travel in name pointers: nothing of ours may sit below 64 KiB
  # (the platform never maps its first 64 KiB; WebAssembly's static data starts at 1 KiB).
  -sGLOBAL_BASE=65536
  -sFORCE_FILESYSTEM=1 -sENVIRONMENT=web -sEXIT_RUNTIME=0
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_KelvarinStartShow,_KelvarinEndShow,_KelvarinDialogCommand,_KelvarinReadPicture
  -sEXPORTED_RUNTIME_METHODS=FS,HEAPU8
  --pre-js ${web_src}/page/page.js)
set_property(TARGET kelvarin APPEND PROPERTY LINK_DEPENDS ${web_src}/page/page.js)

# The page and its content beside the module.
set(web_page_files ${web_src}/page/index.html ${web_src}/page/page.css)
add_custom_target(web-page ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${web_page_files} ${KELVARIN_WEB_DIR}/
  DEPENDS ${web_page_files})
if(KELVARIN_WEB_CONTENT)
  add_custom_target(web-content ALL
    COMMAND ${CMAKE_COMMAND} -DFROM=${KELVARIN_WEB_CONTENT} -DTO=${KELVARIN_WEB_DIR}
            -P ${web_src}/copy_content.cmake
    COMMENT "Copying the show's content from ${KELVARIN_WEB_CONTENT}")
endif()
