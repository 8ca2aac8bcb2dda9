#!/bin/sh
# `make install` into a private tree under another prefix, its files checked, the tree moved
# elsewhere, and the viewer started from an empty folder: it must still find and show its own wood.
# Usage: check-install.sh BUILD_DIR   (the native preset's build, with testing on; needs a display)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
. "$(dirname "$0")/../run/temp-folder.sh"
work=$(temp_folder check-install)
trap 'rm -rf "$work"' EXIT

make -C "$root" --no-print-directory install DESTDIR="$work/staged" PREFIX=/opt/sd
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
"$root/tools/checks/check-installed-files.sh" "$work/staged" /opt/sd "$version"
mv "$work/staged/opt/sd" "$work/moved"
"$root/tools/checks/check-viewer.sh" "$build/tools/wood-probe" "$work/moved/bin/simple-demo" \
    "$work/moved/share/simple-demo/wood.ppm"
