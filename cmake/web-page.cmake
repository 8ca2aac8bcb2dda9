# The browser build's page: everything a server serves lands in site/, apart from CMake's own
# files. simple-demo.js and simple-demo.wasm are the viewer, simple-demo.data the wood texture
# packed into the page's working directory (wood/wood-texture.cmake makes it), and index.html
# the page that runs them.
set(site ${CMAKE_BINARY_DIR}/site)

# EXIT_RUNTIME lets ESC end the runtime (see app/platform_web.cpp); Debian's Emscripten has no
# closure compiler. web/gl_attribute_mend.js keeps the GL emulation's calls off attribute -1.
set_target_properties(simple-demo PROPERTIES
  SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${site}
  LINK_DEPENDS "${CMAKE_BINARY_DIR}/wood.ppm;${CMAKE_SOURCE_DIR}/web/gl_attribute_mend.js")
target_link_options(simple-demo PRIVATE
  -sEXIT_RUNTIME=1
  -sENVIRONMENT=web
  "SHELL:--preload-file ${CMAKE_BINARY_DIR}/wood.ppm@/wood.ppm"
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/gl_attribute_mend.js")

configure_file(${CMAKE_SOURCE_DIR}/web/index.html ${site}/index.html COPYONLY)
