#!/bin/sh
# The Debian package is reproducible: the sources, copied as they are into another folder,
# built there again later and in a build folder of another name, give a byte-identical .deb.
# When the two differ, diffoscope shows where.
# Usage: check-reproducible.sh BUILD_DIR   (BUILD_DIR holds the package of this source tree)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
. "$(dirname "$0")/../run/temp-folder.sh"
work=$(temp_folder check-reproducible)
trap 'rm -rf "$work"' EXIT

set -- "$build"/simple-demo_*_*.deb
[ "$#" -eq 1 ] && [ -f "$1" ] || { echo "check-reproducible: not one package in $build: $*" >&2; exit 1; }
first=$1
name=$(basename "$first")

"$root/tools/checks/copy-sources.sh" --git "$work/sources"
cmake -S "$work/sources" -B "$work/other-build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    >"$work/configure.log" || { cat "$work/configure.log" >&2; exit 1; }
cmake --build "$work/other-build" -j "$(nproc)" --target package >"$work/build.log" 2>&1 ||
    { cat "$work/build.log" >&2; exit 1; }
second=$work/other-build/$name
[ -f "$second" ] || { echo "check-reproducible: the second build made no $name" >&2; exit 1; }

sha256sum "$first" "$second"
if ! cmp -s "$first" "$second"; then
    echo "check-reproducible: $name differs between $build and a second build:" >&2
    diffoscope --text - "$first" "$second" >&2 || true
    exit 1
fi
echo "check-reproducible: 1 package built twice, in $build and $work/other-build: identical"
