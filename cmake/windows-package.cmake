# The Windows build's output: simple-demo.exe with everything but system DLLs linked in, the
# wood texture made on the build machine (wood/wood-texture.cmake), and a zip holding the two.
# libgcc, libstdc++ and the thread library go into the executable, so it needs no DLL beside it.
# The linker writes 0 for the link time in the PE header, so the same sources give the same
# executable.
target_link_options(simple-demo PRIVATE -static -Wl,--no-insert-timestamp)

# The zip is packed again on every build: its entries take the last commit's time, which can
# change while the two files do not (cmake/windows-zip.cmake).
set(windows_zip simple-demo-${PROJECT_VERSION}-win64.zip)
add_custom_target(windows-zip ALL
  COMMAND ${CMAKE_COMMAND} -Dsource_dir=${CMAKE_SOURCE_DIR} -Dzip=${CMAKE_BINARY_DIR}/${windows_zip}
          -Dstage=${CMAKE_BINARY_DIR}/zip-stage -P ${CMAKE_CURRENT_LIST_DIR}/windows-zip.cmake
          -- simple-demo.exe wood.ppm
  BYPRODUCTS ${CMAKE_BINARY_DIR}/${windows_zip}
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Packing ${windows_zip}"
  VERBATIM)
add_dependencies(windows-zip simple-demo wood)
