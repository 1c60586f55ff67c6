# The browser edition's tests, in node on the build machine: the module
# plays the end-to-end scenarios against the native game, and headless
# Chromium plays the page; then the edition's figures, measured once and
# never judged.

# The native game whose transcripts the browser edition must match: built
# here from the same sources with the build machine's own compiler (and
# nothing else), unless POBEG_NATIVE_GAME names one already built.
set(POBEG_NATIVE_GAME "" CACHE FILEPATH
    "A native game to compare the browser edition with, instead of building one")
if(POBEG_NATIVE_GAME)
  if(NOT EXISTS ${POBEG_NATIVE_GAME})
    message(FATAL_ERROR "POBEG_NATIVE_GAME=${POBEG_NATIVE_GAME} is not there: "
            "build it, or leave POBEG_NATIVE_GAME empty for this build to "
            "make its own")
  endif()
  set(native_game ${POBEG_NATIVE_GAME})
else()
  set(native ${CMAKE_BINARY_DIR}/native)
  set(native_game ${native}/pobeg)
  add_custom_command(OUTPUT ${native}/CMakeCache.txt
    COMMAND ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR} -B ${native}
            -DBUILD_TESTING=OFF -DPOBEG_LINE_EDITOR=none
    COMMENT "Configuring the native game the browser edition is compared with "
            "(it needs the build machine's C++ compiler)")
  # Always asked, so that it follows the sources; its own build knows when
  # there is nothing to do.
  add_custom_target(native_game ALL
    COMMAND ${CMAKE_COMMAND} --build ${native} --target pobeg
    DEPENDS ${native}/CMakeCache.txt
    COMMENT "Building the native game the browser edition is compared with")
endif()

pobeg_find_test_program(POBEG_NODE web nodejs node)
pobeg_find_test_program(POBEG_CHROMIUM web chromium
                        chromium chromium-browser google-chrome)
# The monospaced font the page asks for first, which the screenshots use.
find_file(POBEG_PAGE_FONT DejaVuSansMono.ttf PATHS /usr/share/fonts
          PATH_SUFFIXES truetype/dejavu NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT POBEG_PAGE_FONT)
  pobeg_lacks(web fonts-dejavu-core)
endif()
pobeg_missing_test_tools()
if(NOT POBEG_NODE)
  return()
endif()

add_test(NAME web
  COMMAND ${POBEG_NODE} --test ${PROJECT_SOURCE_DIR}/web/test/)
add_test(NAME web_bench
  COMMAND ${POBEG_NODE} ${PROJECT_SOURCE_DIR}/web/bench.js 3)
set_tests_properties(web web_bench PROPERTIES
  ENVIRONMENT "POBEG_SITE=${POBEG_SITE};POBEG_NATIVE=${native_game}"
  TIMEOUT 900)
