# Installation and packages.
#   cmake --install build --prefix PREFIX   the game, manual pages, licence
#   cpack -G DEB   (in the build folder)    pobeg_VERSION_ARCH.deb
#   cpack -G ZIP   (in the Windows build)   pobeg-VERSION-win64.zip
include(GNUInstallDirs)

set(CPACK_PACKAGE_NAME pobeg)
set(CPACK_PACKAGE_VENDOR "the pobeg authors")
set(CPACK_PACKAGE_CONTACT "the pobeg authors <pobeg@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "escape from a prison block, a text adventure in Russian")
# Lines as the package's description shows them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Storven comes to in a prison cell next to his cellmate, who has turned"
  "into a zombie. The player leads him through a block of twelve rooms on"
  "two floors, drawn as a floor plan, with free Russian phrases, and fights"
  "the zombie and three guards in turn-based battles decided by a fixed"
  "pseudo-random sequence, so the same commands always play the same game."
  "The game speaks Russian only.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

if(POBEG_PLATFORM STREQUAL "win32")
  # One folder to unpack anywhere: the exe and its two texts, named so
  # that Windows opens them.
  install(TARGETS pobeg RUNTIME DESTINATION .)
  install(FILES README.md DESTINATION . RENAME README.txt)
  install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
  set(CPACK_GENERATOR ZIP)
  include(CPack)
  return()
endif()

# The manual pages, English by default and Russian for Russian locales,
# with the project's version in them.
configure_file(doc/pobeg.6.in ${PROJECT_BINARY_DIR}/pobeg.6 @ONLY)
configure_file(doc/ru/pobeg.6.in ${PROJECT_BINARY_DIR}/ru/pobeg.6 @ONLY)

install(TARGETS pobeg RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_BINARY_DIR}/pobeg.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_BINARY_DIR}/ru/pobeg.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/ru/man6)
install(FILES LICENSE README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package has a layout of its own: the game in /usr/games,
# manual pages and changelog compressed without timestamps, the licence as
# the copyright file. It is a component that only cpack installs, made
# where gzip is (POBEG_DEB_PACKAGE, for the tests).
find_program(POBEG_GZIP gzip)
set(POBEG_DEB_PACKAGE FALSE)
if(POBEG_GZIP)
  set(POBEG_DEB_PACKAGE TRUE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS doc/changelog)
  file(STRINGS doc/changelog changelog_head LIMIT_COUNT 1)
  if(NOT changelog_head MATCHES "^pobeg \\(${PROJECT_VERSION}\\) ")
    message(WARNING "doc/changelog has no entry for ${PROJECT_VERSION} on top")
  endif()
  foreach(page pobeg.6 ru/pobeg.6)
    execute_process(COMMAND ${POBEG_GZIP} -9nc ${PROJECT_BINARY_DIR}/${page}
                    OUTPUT_FILE ${PROJECT_BINARY_DIR}/${page}.gz)
  endforeach()
  execute_process(COMMAND ${POBEG_GZIP} -9nc ${PROJECT_SOURCE_DIR}/doc/changelog
                  OUTPUT_FILE ${PROJECT_BINARY_DIR}/changelog.gz)

  install(TARGETS pobeg RUNTIME DESTINATION games COMPONENT deb EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_BINARY_DIR}/pobeg.6.gz
          DESTINATION share/man/man6 COMPONENT deb EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_BINARY_DIR}/ru/pobeg.6.gz
          DESTINATION share/man/ru/man6 COMPONENT deb EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_BINARY_DIR}/changelog.gz
          DESTINATION share/doc/pobeg COMPONENT deb EXCLUDE_FROM_ALL)
  install(FILES LICENSE RENAME copyright
          DESTINATION share/doc/pobeg COMPONENT deb EXCLUDE_FROM_ALL)

  set(CPACK_GENERATOR DEB)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL deb)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # Dependencies on the C library, the C++ runtime and the line editor, as
  # dpkg-shlibdeps finds them in the game.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/packaging_checks.cmake)
  set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
      OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
      WORLD_READ WORLD_EXECUTE)
endif()
include(CPack)
