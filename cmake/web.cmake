# The browser edition: the game (pobeg) built to WebAssembly with the page's
# console, and the whole static site in site/ of the build folder.
set(POBEG_SITE ${CMAKE_BINARY_DIR}/site)
set(POBEG_WEB ${CMAKE_SOURCE_DIR}/web)

set_target_properties(pobeg PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${POBEG_SITE})
target_link_options(pobeg PRIVATE
  # The game's blocking reads wait for the page's keys.
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=16384
  -sMODULARIZE=1 -sEXPORT_NAME=createPobeg -sENVIRONMENT=web,node
  -sALLOW_MEMORY_GROWTH=1
  # A module that node loads leaves the process's own handlers alone.
  -sNODEJS_CATCH_EXIT=0 -sNODEJS_CATCH_REJECTION=0
  # The page fetches the game on every first visit: the small allocator, and
  # no file system, since the game's only files are the page's (they are
  # kept in the module's own memory, session/state_files-web.cc).
  -sMALLOC=emmalloc -sFILESYSTEM=0)
# Code as small as it comes, for the same reason; the game's turns stay far
# quicker than a player can see (bench/README.md).
target_compile_options(pobeg_game PUBLIC -Oz)
target_link_options(pobeg PRIVATE -Oz)
# Debian's emscripten finds its JavaScript tools among Debian's node modules,
# which a node from elsewhere does not look in.
if(EXISTS /usr/share/nodejs/acorn)
  set_property(TARGET pobeg PROPERTY RULE_LAUNCH_LINK
    "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")
endif()

# The terminal widget and the tools of the page, pinned in
# web/package-lock.json.
find_program(NPM npm REQUIRED)
find_program(POBEG_NODE node REQUIRED)
set(modules ${POBEG_WEB}/node_modules)
set(widget
  ${modules}/@xterm/xterm/lib/xterm.js ${modules}/@xterm/xterm/css/xterm.css
  ${modules}/@xterm/xterm/LICENSE
  ${modules}/@xterm/addon-fit/lib/addon-fit.js ${modules}/@xterm/addon-fit/LICENSE)
add_custom_command(
  OUTPUT ${modules}/.package-lock.json ${widget}
  COMMAND ${NPM} ci --no-audit --no-fund
  WORKING_DIRECTORY ${POBEG_WEB}
  DEPENDS ${POBEG_WEB}/package.json ${POBEG_WEB}/package-lock.json
  COMMENT "Installing the terminal widget with npm ci")

set(site_files)
function(pobeg_site_file from to)
  add_custom_command(
    OUTPUT ${POBEG_SITE}/${to}
    COMMAND ${CMAKE_COMMAND} -E copy ${from} ${POBEG_SITE}/${to}
    DEPENDS ${from})
  set(site_files ${site_files} ${POBEG_SITE}/${to} PARENT_SCOPE)
endfunction()
pobeg_site_file(${POBEG_WEB}/index.html index.html)
# The page's script goes out without its comments and with short names: a
# first visit fetches it, and the source stays as it is read.
add_custom_command(
  OUTPUT ${POBEG_SITE}/page.js
  COMMAND ${CMAKE_COMMAND} -E make_directory ${POBEG_SITE}
  COMMAND ${POBEG_NODE} ${modules}/terser/bin/terser ${POBEG_WEB}/page.js
          --compress --mangle --output ${POBEG_SITE}/page.js
  DEPENDS ${POBEG_WEB}/page.js ${modules}/.package-lock.json)
list(APPEND site_files ${POBEG_SITE}/page.js)
pobeg_site_file(${modules}/@xterm/xterm/lib/xterm.js xterm.js)
pobeg_site_file(${modules}/@xterm/xterm/css/xterm.css xterm.css)
pobeg_site_file(${modules}/@xterm/xterm/LICENSE xterm-LICENSE.txt)
pobeg_site_file(${modules}/@xterm/addon-fit/lib/addon-fit.js addon-fit.js)
pobeg_site_file(${modules}/@xterm/addon-fit/LICENSE addon-fit-LICENSE.txt)
pobeg_site_file(${POBEG_WEB}/manifest.webmanifest manifest.webmanifest)

# The site's icons, drawn by a script of ours.
set(icons ${POBEG_SITE}/icon-192.png ${POBEG_SITE}/icon-512.png)
add_custom_command(
  OUTPUT ${icons}
  COMMAND ${POBEG_NODE} ${POBEG_WEB}/icons.js ${POBEG_SITE}
  DEPENDS ${POBEG_WEB}/icons.js)

# The service worker with the site's version, and the precompressed copies
# of every file for hosts that serve them (web/site.js).
set(site_names)
foreach(file ${site_files} ${icons})
  file(RELATIVE_PATH name ${POBEG_SITE} ${file})
  list(APPEND site_names ${name})
endforeach()
list(APPEND site_names pobeg.js pobeg.wasm)
set(finished ${POBEG_SITE}/sw.js)
foreach(name ${site_names} sw.js)
  if(NOT name MATCHES "[.]png$")
    list(APPEND finished ${POBEG_SITE}/${name}.gz ${POBEG_SITE}/${name}.br)
  endif()
endforeach()
add_custom_command(
  OUTPUT ${finished}
  COMMAND ${POBEG_NODE} ${POBEG_WEB}/site.js ${POBEG_SITE} ${PROJECT_VERSION} ${site_names}
  DEPENDS ${POBEG_WEB}/site.js ${POBEG_WEB}/sw.js ${site_files} ${icons} pobeg
  COMMENT "Writing the service worker and the precompressed site")
add_custom_target(site ALL DEPENDS ${site_files} ${icons} ${finished})

# Checking a journal before it is continued stops the game's replay by an
# exception, which the browser build leaves out unless asked for.
target_compile_options(pobeg_game PUBLIC -fexceptions)
target_link_options(pobeg PRIVATE -fexceptions)
