# The Windows build's output: simple-demo.exe with everything but system DLLs linked in, the
# wood texture made on the build machine, and a zip holding the two.
include(ExternalProject)

# libgcc, libstdc++ and the thread library go into the executable, so it needs no DLL beside it.
target_link_options(simple-demo PRIVATE -static)

# make-wood must run here, so it is built with the build machine's compiler, not the cross one.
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

set(windows_zip simple-demo-${PROJECT_VERSION}-win64.zip)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/${windows_zip}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${windows_zip}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${windows_zip} --format=zip simple-demo.exe wood.ppm
  DEPENDS simple-demo ${CMAKE_BINARY_DIR}/wood.ppm
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Packing ${windows_zip}")
add_custom_target(windows-zip ALL DEPENDS ${CMAKE_BINARY_DIR}/${windows_zip})
