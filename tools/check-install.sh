#!/bin/sh
# `make install` into a private tree under another prefix, the tree moved elsewhere, and the
# viewer started from an empty folder: it must still find and show its own wood.
# Usage: check-install.sh BUILD_DIR   (a build with testing on; needs a display)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
. "$(dirname "$0")/temp-folder.sh"
work=$(temp_folder check-install)
trap 'rm -rf "$work"' EXIT

make -C "$root" --no-print-directory install BUILD="$build" DESTDIR="$work/staged" PREFIX=/opt/sd
for file in bin/simple-demo share/simple-demo/wood.ppm share/man/man1/simple-demo.1.gz \
    share/applications/simple-demo.desktop share/icons/hicolor/scalable/apps/simple-demo.svg \
    share/doc/simple-demo/copyright share/doc/simple-demo/changelog.gz; do
    [ -f "$work/staged/opt/sd/$file" ] || { echo "check-install: no $file in the tree" >&2; exit 1; }
done
mv "$work/staged/opt/sd" "$work/moved"
"$root/tools/check-viewer.sh" "$build/tools/wood-probe" "$work/moved/bin/simple-demo" \
    "$work/moved/share/simple-demo/wood.ppm"
