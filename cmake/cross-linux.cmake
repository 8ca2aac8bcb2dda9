# The part every Linux cross tool chain file shares (cmake/aarch64-linux-gnu.cmake,
# cmake/arm-linux-gnueabihf.cmake): Debian's cross compiler for `triplet`, against a sysroot of
# Debian's own packages for DEBIAN_ARCHITECTURE (see tools/cross/arch-root.sh).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${triplet}-gcc)
set(CMAKE_CXX_COMPILER ${triplet}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${triplet})

if(NOT CMAKE_SYSROOT)
  message(FATAL_ERROR "the ${DEBIAN_ARCHITECTURE} build needs CMAKE_SYSROOT: a folder made by tools/cross/arch-root.sh")
endif()
# The libraries' own dependencies (X11 under freeglut, say) are resolved in the sysroot too.
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT
       " -Wl,-rpath-link,${CMAKE_SYSROOT}/usr/lib/${triplet}")

# Headers and libraries come from the sysroot; programs from the build machine.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
