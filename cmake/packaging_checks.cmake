# Read by cpack for each generator it runs. Without dpkg-shlibdeps, CPack
# would make a Debian package with no dependencies at all.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(POBEG_SHLIBDEPS dpkg-shlibdeps)
  if(NOT POBEG_SHLIBDEPS)
    message(FATAL_ERROR "cpack -G DEB computes the package's dependencies "
                        "with dpkg-shlibdeps: install dpkg-dev")
  endif()
endif()
