# The tools the tests and benchmarks need. Each group of tests is
# configured only when its tools are found, so that the game builds with a
# compiler alone; every missing tool is named by its Debian package, once
# at configure time and again by a test that fails, so that the full test
# command never passes with tests left out.
set(POBEG_MISSING_TEST_PACKAGES "")

find_package(GTest QUIET)
if(NOT GTest_FOUND)
  list(APPEND POBEG_MISSING_TEST_PACKAGES libgtest-dev)
endif()

find_package(Python3 QUIET COMPONENTS Interpreter)
set(POBEG_HAVE_PEXPECT FALSE)
if(NOT Python3_FOUND)
  list(APPEND POBEG_MISSING_TEST_PACKAGES python3 python3-pexpect)
else()
  execute_process(COMMAND ${Python3_EXECUTABLE} -c "import pexpect"
                  RESULT_VARIABLE no_pexpect OUTPUT_QUIET ERROR_QUIET)
  if(no_pexpect)
    list(APPEND POBEG_MISSING_TEST_PACKAGES python3-pexpect)
  else()
    set(POBEG_HAVE_PEXPECT TRUE)
  endif()
endif()

# The sources localedef makes the test locales from.
find_path(POBEG_LOCALE_SOURCES ru_RU PATHS /usr/share/i18n/locales NO_DEFAULT_PATH)
if(NOT POBEG_LOCALE_SOURCES)
  list(APPEND POBEG_MISSING_TEST_PACKAGES locales)
endif()

# The manual pages are set as man sets them.
find_program(POBEG_GROFF groff)
if(NOT POBEG_GROFF)
  list(APPEND POBEG_MISSING_TEST_PACKAGES groff-base)
endif()

find_program(POBEG_TMUX tmux)
if(NOT POBEG_TMUX)
  list(APPEND POBEG_MISSING_TEST_PACKAGES tmux)
endif()

# Sanitizer builds run no valgrind (see tests/CMakeLists.txt).
if(NOT POBEG_SANITIZE)
  find_program(POBEG_VALGRIND valgrind)
  if(NOT POBEG_VALGRIND)
    list(APPEND POBEG_MISSING_TEST_PACKAGES valgrind)
  endif()
endif()

if(POBEG_BENCHMARKS)
  find_package(benchmark QUIET)
  if(NOT benchmark_FOUND)
    list(APPEND POBEG_MISSING_TEST_PACKAGES libbenchmark-dev)
  endif()
endif()

if(POBEG_MISSING_TEST_PACKAGES)
  list(JOIN POBEG_MISSING_TEST_PACKAGES " " missing)
  message(STATUS "Some tests left out; to run them all, install (Debian "
                 "packages): ${missing}")
  add_test(NAME test_tools
    COMMAND ${CMAKE_COMMAND} "-DMISSING=${missing}"
            -P ${CMAKE_CURRENT_LIST_DIR}/missing_test_tools.cmake)
endif()
