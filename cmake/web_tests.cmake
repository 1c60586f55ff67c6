# The browser edition's tests, in node on the build machine: the module
# plays the end-to-end scenarios against the native game (built first, by
# default in build/), and headless Chromium plays the page; then the
# edition's figures, measured once and never judged.
set(POBEG_NATIVE_GAME ${PROJECT_SOURCE_DIR}/build/pobeg CACHE FILEPATH
    "The native game whose transcripts the browser edition must match")
find_program(POBEG_NODE node REQUIRED)
add_test(NAME web
  COMMAND ${POBEG_NODE} --test ${PROJECT_SOURCE_DIR}/web/test/)
add_test(NAME web_bench
  COMMAND ${POBEG_NODE} ${PROJECT_SOURCE_DIR}/web/bench.js 3)
set_tests_properties(web web_bench PROPERTIES
  ENVIRONMENT "POBEG_SITE=${POBEG_SITE};POBEG_NATIVE=${POBEG_NATIVE_GAME}"
  TIMEOUT 900)
