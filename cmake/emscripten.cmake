# Builds the browser edition with whatever Emscripten is on the PATH, as
# emcmake would but from a preset (cmake --preset web): Emscripten's own
# toolchain file, found beside the emcc it runs.
find_program(POBEG_EMCC emcc)
if(NOT POBEG_EMCC)
  message(FATAL_ERROR "emcc not found (Debian: emscripten)")
endif()
file(REAL_PATH ${POBEG_EMCC} emcc)
get_filename_component(emscripten ${emcc} DIRECTORY)
include(${emscripten}/cmake/Modules/Platform/Emscripten.cmake)
