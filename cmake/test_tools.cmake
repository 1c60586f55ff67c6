# The tools the tests and benchmarks need, as the Debian packages that hold
# them. These lists are the only ones: .ci/run installs from them, printed by
#   cmake [-DTESTS=windows|web] -P cmake/test_tools.cmake
# and the README points here.
set(POBEG_TEST_PACKAGES_native
  libgtest-dev       # GoogleTest: the unit tests
  libbenchmark-dev   # Google Benchmark: the benchmarks' smoke test
  python3            # the tests of the built game
  python3-pexpect    # ... at a terminal
  locales            # the sources localedef makes the test locales from
  groff-base         # the manual pages set as man sets them
  tmux               # the floor plan as a terminal shows it
  valgrind           # whole games under memcheck
  dpkg-dev file      # the Debian package, as cpack makes it
  lintian            # ... and as Debian judges it
)
set(POBEG_TEST_PACKAGES_windows
  python3 wine wine64)  # pobeg.exe played under wine
set(POBEG_TEST_PACKAGES_web
  nodejs             # the module played in node
  chromium fonts-dejavu-core)  # the page played in a browser with its font

if(CMAKE_SCRIPT_MODE_FILE)
  if(NOT TESTS)
    set(TESTS native)
  endif()
  if(NOT DEFINED POBEG_TEST_PACKAGES_${TESTS})
    message(FATAL_ERROR "TESTS is native, windows or web, not ${TESTS}")
  endif()
  list(JOIN POBEG_TEST_PACKAGES_${TESTS} " " packages)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo ${packages})
  return()
endif()

# Each group of tests is configured only when its tools are found, so that
# the game builds with a compiler alone; every missing tool is named by its
# package, once at configure time and again by a test that fails, so that
# the full test command never passes with tests left out.
set(POBEG_MISSING_TEST_PACKAGES "")

# Notes PACKAGE, of the list of TESTS, as missing.
function(pobeg_lacks tests package)
  if(NOT package IN_LIST POBEG_TEST_PACKAGES_${tests})
    message(FATAL_ERROR "${package} is not in POBEG_TEST_PACKAGES_${tests}")
  endif()
  set(POBEG_MISSING_TEST_PACKAGES ${POBEG_MISSING_TEST_PACKAGES} ${package}
      PARENT_SCOPE)
endfunction()

# Finds the program of one of NAMES as VAR, or notes PACKAGE, of the list
# of TESTS, as missing.
macro(pobeg_find_test_program var tests package)
  find_program(${var} NAMES ${ARGN})
  if(NOT ${var})
    pobeg_lacks(${tests} ${package})
  endif()
endmacro()

# The test that fails while a package is missing; call it once every tool
# has been looked for.
function(pobeg_missing_test_tools)
  if(NOT POBEG_MISSING_TEST_PACKAGES)
    return()
  endif()
  list(REMOVE_DUPLICATES POBEG_MISSING_TEST_PACKAGES)
  list(JOIN POBEG_MISSING_TEST_PACKAGES " " missing)
  message(STATUS "Some tests left out; to run them all, install (Debian "
                 "packages): ${missing}")
  add_test(NAME test_tools
    COMMAND ${CMAKE_COMMAND} "-DMISSING=${missing}"
            -P ${PROJECT_SOURCE_DIR}/cmake/missing_test_tools.cmake)
endfunction()

# The cross builds look for their own tools (cmake/windows_tests.cmake,
# cmake/web_tests.cmake).
if(CMAKE_CROSSCOMPILING)
  return()
endif()

find_package(GTest QUIET)
if(NOT GTest_FOUND)
  pobeg_lacks(native libgtest-dev)
endif()

find_package(Python3 QUIET COMPONENTS Interpreter)
set(POBEG_HAVE_PEXPECT FALSE)
if(NOT Python3_FOUND)
  pobeg_lacks(native python3)
  pobeg_lacks(native python3-pexpect)
else()
  execute_process(COMMAND ${Python3_EXECUTABLE} -c "import pexpect"
                  RESULT_VARIABLE no_pexpect OUTPUT_QUIET ERROR_QUIET)
  if(no_pexpect)
    pobeg_lacks(native python3-pexpect)
  else()
    set(POBEG_HAVE_PEXPECT TRUE)
  endif()
endif()

find_path(POBEG_LOCALE_SOURCES ru_RU PATHS /usr/share/i18n/locales NO_DEFAULT_PATH)
if(NOT POBEG_LOCALE_SOURCES)
  pobeg_lacks(native locales)
endif()

pobeg_find_test_program(POBEG_GROFF native groff-base groff)
pobeg_find_test_program(POBEG_TMUX native tmux tmux)

# Sanitizer builds run no valgrind (see tests/CMakeLists.txt).
if(NOT POBEG_SANITIZE)
  pobeg_find_test_program(POBEG_VALGRIND native valgrind valgrind)
endif()

if(POBEG_BENCHMARKS)
  find_package(benchmark QUIET)
  if(NOT benchmark_FOUND)
    pobeg_lacks(native libbenchmark-dev)
  endif()
endif()

# The Debian package, where the build makes one (cmake/packaging.cmake) of a
# game built as it would be shipped, without sanitizers.
set(POBEG_TEST_DEB FALSE)
if(POBEG_DEB_PACKAGE AND NOT POBEG_SANITIZE)
  pobeg_find_test_program(POBEG_SHLIBDEPS native dpkg-dev dpkg-shlibdeps)
  pobeg_find_test_program(POBEG_FILE native file file)
  pobeg_find_test_program(POBEG_LINTIAN native lintian lintian)
  if(POBEG_SHLIBDEPS AND POBEG_FILE AND POBEG_LINTIAN AND Python3_FOUND)
    set(POBEG_TEST_DEB TRUE)
  endif()
endif()

pobeg_missing_test_tools()
