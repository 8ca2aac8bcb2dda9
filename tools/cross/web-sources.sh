#!/bin/sh
# Fetches, once, the two Debian source packages the browser build compiles a few files of:
# freeglut (its teapot) and libglu (its quadrics), through tools/cross/debian-source.sh, unpacked in
# BUILD/debian-sources/freeglut/src/ and BUILD/debian-sources/libglu/src/. A later run finds
# them there and does nothing.
# libglu is taken as its upstream tarball alone (apt-get source --tar-only): only its C sources
# are compiled, and Debian's archive here no longer serves that version's diff.
# Usage: web-sources.sh BUILD   (the browser build folder, e.g. build-web)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
sources=$(mkdir -p "$1" && cd "$1" && pwd)/debian-sources

unpacked() {
    find "$sources/$1/src" -mindepth 1 -maxdepth 1 -type d -name "$2" 2>/dev/null | grep -q .
}

if ! unpacked freeglut 'freeglut-*'; then
    "$root/tools/cross/debian-source.sh" freeglut "$sources/freeglut"
fi
if ! unpacked libglu 'glu-*'; then
    "$root/tools/cross/debian-source.sh" libglu "$sources/libglu" --tar-only
    tar -xzf "$(find "$sources/libglu/src" -maxdepth 1 -name 'libglu_*.orig.tar.gz')" \
        -C "$sources/libglu/src"
fi
echo "Debian sources for the browser build: $(cd "$sources" && ls -d */src/*/ | tr '\n' ' ')"
