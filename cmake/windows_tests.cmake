# The cross-built pobeg.exe, tested on the build machine under wine: played
# through pipes, and unpacked from the zip a player downloads. A missing tool
# is named by a test that fails, as for the native tests.
find_package(Python3 QUIET COMPONENTS Interpreter)
find_program(POBEG_WINE wine)
find_program(POBEG_WINESERVER wineserver)
set(missing "")
if(NOT Python3_FOUND)
  list(APPEND missing python3)
endif()
if(NOT POBEG_WINE OR NOT POBEG_WINESERVER)
  list(APPEND missing wine wine64)
endif()
if(missing)
  list(JOIN missing " " missing)
  message(STATUS "The Windows tests need (Debian packages): ${missing}")
  add_test(NAME test_tools
    COMMAND ${CMAKE_COMMAND} "-DMISSING=${missing}"
            -P ${CMAKE_CURRENT_LIST_DIR}/missing_test_tools.cmake)
  return()
endif()

add_test(NAME wine
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tests/wine_test.py
          $<TARGET_FILE:pobeg>)
add_test(NAME zip_package
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tests/package_test.py
          zip ${PROJECT_BINARY_DIR})
set_tests_properties(wine zip_package PROPERTIES TIMEOUT 600)
