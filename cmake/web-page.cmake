# The browser build's page: everything a server serves lands in site/, apart from CMake's own
# files. simple-demo.js and simple-demo.wasm are the viewer, simple-demo.data the wood texture
# packed into the page's working directory (wood/wood-texture.cmake makes it), and index.html
# the page that runs them.
set(site ${CMAKE_BINARY_DIR}/site)

# EXIT_RUNTIME lets ESC end the runtime (see platform/web.cpp); Debian's Emscripten has no
# closure compiler.
set_target_properties(simple-demo PROPERTIES
  SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${site}
  LINK_DEPENDS ${CMAKE_BINARY_DIR}/wood.ppm)
target_link_options(simple-demo PRIVATE
  -sEXIT_RUNTIME=1
  -sENVIRONMENT=web
  "SHELL:--preload-file ${CMAKE_BINARY_DIR}/wood.ppm@/wood.ppm")

# JavaScript libraries given to the link after the toolkit's own, so theirs win: mends of
# Emscripten's GLUT and GL emulation (docs/web.md says what each mends), one a line.
set(web_js_libraries
  ${CMAKE_SOURCE_DIR}/web/glut-input.js
  ${CMAKE_SOURCE_DIR}/web/gl_attribute_mend.js
)
foreach(library IN LISTS web_js_libraries)
  target_link_options(simple-demo PRIVATE "SHELL:--js-library ${library}")
  set_property(TARGET simple-demo APPEND PROPERTY LINK_DEPENDS ${library})
endforeach()

# The packager's random package id replaced by one made from the data (cmake/web-package-id.cmake).
add_custom_command(TARGET simple-demo POST_BUILD
  COMMAND ${CMAKE_COMMAND} -Djs=${site}/simple-demo.js -Ddata=${site}/simple-demo.data
          -P ${CMAKE_CURRENT_LIST_DIR}/web-package-id.cmake
  VERBATIM)

configure_file(${CMAKE_SOURCE_DIR}/web/index.html ${site}/index.html COPYONLY)
