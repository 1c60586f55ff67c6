# The cross-built pobeg.exe, tested on the build machine under wine: played
# through pipes, and unpacked from the zip a player downloads. A missing tool
# is named by a test that fails, as for the native tests.
find_package(Python3 QUIET COMPONENTS Interpreter)
if(NOT Python3_FOUND)
  pobeg_lacks(windows python3)
endif()
pobeg_find_test_program(POBEG_WINE windows wine wine)
pobeg_find_test_program(POBEG_WINESERVER windows wine wineserver)
# The 64-bit loader, which Debian keeps off the PATH.
pobeg_find_test_program(POBEG_WINE64 windows wine64 wine64
                        PATHS /usr/lib/wine)
pobeg_missing_test_tools()
if(POBEG_MISSING_TEST_PACKAGES)
  return()
endif()

add_test(NAME wine
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tests/wine_test.py
          $<TARGET_FILE:pobeg>)
add_test(NAME zip_package
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tests/package_test.py
          zip ${PROJECT_BINARY_DIR})
set_tests_properties(wine zip_package PROPERTIES TIMEOUT 600
  ENVIRONMENT "CPACK=${CMAKE_CPACK_COMMAND}")
