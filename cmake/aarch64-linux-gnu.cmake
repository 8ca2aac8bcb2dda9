# Cross-compiling for 64-bit ARM Linux with Debian's cross tool chain (g++-aarch64-linux-gnu)
# against a sysroot of Debian's own arm64 packages (see tools/cross/arch-root.sh and `make arm64`).
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DCMAKE_SYSROOT=ROOT ...
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(triplet aarch64-linux-gnu)
# The Debian architecture the package is made for.
set(DEBIAN_ARCHITECTURE arm64)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
