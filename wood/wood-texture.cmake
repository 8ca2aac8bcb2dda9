# The wood texture, made at build time by wood/make_wood.cpp. make-wood must run where the
# build runs: in a cross build (Windows, arm64) it is built with the build machine's own
# compiler, as a small project of its own in wood/host-tools, not with the cross compiler.
if(CMAKE_CROSSCOMPILING)
  include(ExternalProject)
  set(make_wood ${CMAKE_BINARY_DIR}/host-tools/make-wood)
  ExternalProject_Add(host-tools
    SOURCE_DIR ${CMAKE_SOURCE_DIR}/wood/host-tools
    BINARY_DIR ${CMAKE_BINARY_DIR}/host-tools
    # In a cross build of the source package, dpkg-buildpackage exports the target's CXXFLAGS
    # and LDFLAGS, which CMake would take as this compiler's (Debian 13's arm64 set has
    # -mbranch-protection, which the build machine's refuses): it takes none of them.
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS= -DCMAKE_EXE_LINKER_FLAGS=
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${make_wood}
    BUILD_ALWAYS ON)
  set(make_wood_depends host-tools ${make_wood})
else()
  add_executable(make-wood wood/make_wood.cpp)
  set(make_wood make-wood)
  set(make_wood_depends make-wood)
endif()

add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/wood.ppm
  COMMAND ${make_wood} ${CMAKE_BINARY_DIR}/wood.ppm
  DEPENDS ${make_wood_depends}
  COMMENT "Generating wood.ppm")
add_custom_target(wood ALL DEPENDS ${CMAKE_BINARY_DIR}/wood.ppm)
