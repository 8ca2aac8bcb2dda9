# Cross-compiling for 32-bit ARM Linux with hardware floating point (Debian's armhf, 32-bit
# Raspberry Pi OS) with Debian's cross tool chain (g++-arm-linux-gnueabihf) against a sysroot of
# Debian's own armhf packages (see tools/cross/arch-root.sh and `make armhf`). Debian's compiler
# targets ARMv7-A with VFPv3-D16 by default, as the armhf archive does: Raspberry Pi 2 and later.
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake -DCMAKE_SYSROOT=ROOT ...
set(CMAKE_SYSTEM_PROCESSOR arm)
set(triplet arm-linux-gnueabihf)
# The Debian architecture the package is made for.
set(DEBIAN_ARCHITECTURE armhf)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
