# Line editing at a terminal: GNU readline, else libedit (the BSDs, macOS),
# else none, as POBEG_LINE_EDITOR chooses. Gives the target
# pobeg_line_editor, which a POSIX game links: the editor's front end with
# its library, or the front end that edits nothing.
find_path(READLINE_INCLUDE_DIR readline/readline.h)
find_library(READLINE_LIBRARY readline)
find_path(LIBEDIT_INCLUDE_DIR histedit.h)
find_library(LIBEDIT_LIBRARY edit)
# macOS ships libedit under readline's names: only GNU readline counts.
if(READLINE_INCLUDE_DIR AND READLINE_LIBRARY)
  include(CheckCXXSymbolExists)
  set(CMAKE_REQUIRED_INCLUDES ${READLINE_INCLUDE_DIR})
  check_cxx_symbol_exists(RL_VERSION_MAJOR "cstdio;readline/readline.h"
                          POBEG_GNU_READLINE)
  unset(CMAKE_REQUIRED_INCLUDES)
endif()
if(POBEG_GNU_READLINE)
  set(default_editor readline)
elseif(LIBEDIT_INCLUDE_DIR AND LIBEDIT_LIBRARY)
  set(default_editor libedit)
else()
  set(default_editor none)
endif()
set(POBEG_LINE_EDITOR ${default_editor} CACHE STRING
    "Command line editor at a terminal: readline, libedit or none")
set_property(CACHE POBEG_LINE_EDITOR PROPERTY STRINGS readline libedit none)
if(NOT POBEG_LINE_EDITOR MATCHES "^(readline|libedit|none)$")
  message(FATAL_ERROR "POBEG_LINE_EDITOR is readline, libedit or none, "
                      "not ${POBEG_LINE_EDITOR}")
endif()

add_library(pobeg_line_editor STATIC
  ${PROJECT_SOURCE_DIR}/console/line_editor-${POBEG_LINE_EDITOR}.cc)
target_include_directories(pobeg_line_editor PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(pobeg_line_editor PRIVATE pobeg_warnings)
if(NOT POBEG_LINE_EDITOR STREQUAL "none")
  string(TOUPPER ${POBEG_LINE_EDITOR} editor)
  if(NOT (${editor}_INCLUDE_DIR AND ${editor}_LIBRARY) OR
     (editor STREQUAL "READLINE" AND NOT POBEG_GNU_READLINE))
    message(FATAL_ERROR "POBEG_LINE_EDITOR=${POBEG_LINE_EDITOR}, but it is "
            "not found (Debian: libreadline-dev or libedit-dev)")
  endif()
  target_include_directories(pobeg_line_editor PRIVATE ${${editor}_INCLUDE_DIR})
  target_link_libraries(pobeg_line_editor PUBLIC ${${editor}_LIBRARY})
endif()
