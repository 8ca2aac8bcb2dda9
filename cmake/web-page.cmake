# The browser build's page: everything a server serves lands in site/, apart from CMake's own
# files. simple-demo.js and simple-demo.wasm are the viewer, simple-demo.data the wood texture
# packed into the page's working directory, and index.html the page that runs them.
include(ExternalProject)

set(site ${CMAKE_BINARY_DIR}/site)

# make-wood must run here, so it is built with the build machine's compiler, not emcc.
set(host_make_wood ${CMAKE_BINARY_DIR}/host-tools/make-wood)
ExternalProject_Add(host-tools
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/cmake/host-tools
  BINARY_DIR ${CMAKE_BINARY_DIR}/host-tools
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${host_make_wood}
  BUILD_ALWAYS ON)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/wood.ppm
  COMMAND ${host_make_wood} ${CMAKE_BINARY_DIR}/wood.ppm
  DEPENDS host-tools ${host_make_wood}
  COMMENT "Generating wood.ppm")
add_custom_target(wood ALL DEPENDS ${CMAKE_BINARY_DIR}/wood.ppm)
add_dependencies(simple-demo wood)

# EXIT_RUNTIME lets ESC end the runtime (see app/platform_web.cpp); Debian's Emscripten has no
# closure compiler.
set_target_properties(simple-demo PROPERTIES
  SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${site}
  LINK_DEPENDS ${CMAKE_BINARY_DIR}/wood.ppm)
target_link_options(simple-demo PRIVATE
  -sEXIT_RUNTIME=1
  -sENVIRONMENT=web
  "SHELL:--preload-file ${CMAKE_BINARY_DIR}/wood.ppm@/wood.ppm")

configure_file(${CMAKE_SOURCE_DIR}/web/index.html ${site}/index.html COPYONLY)
