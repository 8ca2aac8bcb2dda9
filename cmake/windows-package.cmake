# The Windows build's output: simple-demo.exe with everything but system DLLs linked in, the
# wood texture made on the build machine (wood/wood-texture.cmake), and a zip holding the two.
# libgcc, libstdc++ and the thread library go into the executable, so it needs no DLL beside it.
target_link_options(simple-demo PRIVATE -static)

set(windows_zip simple-demo-${PROJECT_VERSION}-win64.zip)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/${windows_zip}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${windows_zip}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${windows_zip} --format=zip simple-demo.exe wood.ppm
  DEPENDS simple-demo ${CMAKE_BINARY_DIR}/wood.ppm
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Packing ${windows_zip}")
add_custom_target(windows-zip ALL DEPENDS ${CMAKE_BINARY_DIR}/${windows_zip})
