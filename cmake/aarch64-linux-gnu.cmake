# Cross-compiling for 64-bit ARM Linux with Debian's cross tool chain (g++-aarch64-linux-gnu)
# against a sysroot of Debian's own arm64 packages (see tools/cross/arm64-root.sh and `make arm64`),
# which CPack's package needs.
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DCMAKE_SYSROOT=ROOT ...
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(triplet aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${triplet}-gcc)
set(CMAKE_CXX_COMPILER ${triplet}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${triplet})

# Without a sysroot the arm64 libraries are looked for where multiarch puts them, and CPack
# refuses to package the build (cmake/debian-package.cmake). With one, the libraries' own
# dependencies (X11 under freeglut, say) are resolved in it too.
if(CMAKE_SYSROOT)
  string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT
         " -Wl,-rpath-link,${CMAKE_SYSROOT}/usr/lib/${triplet}")
endif()

# Headers and libraries come from the sysroot; programs from the build machine.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The Debian architecture the package is made for.
set(DEBIAN_ARCHITECTURE arm64)
