#!/bin/sh
# Builds freeglut for 64-bit Windows, once: Debian's own freeglut source package, fetched through
# a private apt configuration, compiled as a static library with the project's mingw-w64 tool
# chain and installed into BUILD/freeglut, GL/glut.h included. A later run finds it there and
# does nothing.
# Usage: build-freeglut-windows.sh BUILD   (the Windows build folder, e.g. build-windows)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(mkdir -p "$1" && cd "$1" && pwd)
prefix=$build/freeglut
stamp=$prefix/built-from

if [ -f "$stamp" ]; then
    echo "freeglut for Windows: $(cat "$stamp"), already in $prefix"
    exit 0
fi

work=$build/freeglut-source
"$root/tools/cross/debian-source.sh" freeglut "$work"
source_tree=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name 'freeglut-*')
dsc=$(find "$work/src" -maxdepth 1 -name 'freeglut_*.dsc')

rm -rf "$prefix" "$work/build"
cmake -S "$source_tree" -B "$work/build" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DFREEGLUT_BUILD_SHARED_LIBS=OFF \
    -DFREEGLUT_BUILD_STATIC_LIBS=ON \
    -DFREEGLUT_BUILD_DEMOS=OFF \
    -DFREEGLUT_GLES=OFF \
    -DFREEGLUT_REPLACE_GLUT=ON
cmake --build "$work/build" -j "$(nproc)"
cmake --install "$work/build"
basename "$dsc" .dsc >"$stamp"
