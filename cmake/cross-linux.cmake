# The part every Linux cross tool chain file shares (cmake/aarch64-linux-gnu.cmake,
# cmake/arm-linux-gnueabihf.cmake): Debian's cross compiler for `triplet`, against a sysroot of
# Debian's own packages for DEBIAN_ARCHITECTURE (see tools/cross/arch-root.sh), which CPack's
# package needs.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${triplet}-gcc)
set(CMAKE_CXX_COMPILER ${triplet}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${triplet})

# Without a sysroot the libraries are looked for where multiarch puts them (dpkg-buildpackage's
# cross build), and CPack refuses to package the build (cmake/debian-package.cmake). With one,
# the libraries' own dependencies (X11 under freeglut, say) are resolved in it too.
if(CMAKE_SYSROOT)
  string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT
         " -Wl,-rpath-link,${CMAKE_SYSROOT}/usr/lib/${triplet}")
endif()

# Headers and libraries come from the sysroot; programs from the build machine.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
