#!/bin/sh
# Unpacks Debian's arm64 packages into a folder of their own, for the arm64 build (a sysroot of
# headers and libraries) or for running the arm64 viewer under qemu (a userland). The host's
# dpkg is left alone: mmdebstrap's extract variant only unpacks, runs no arm64 maintainer
# script and needs no binfmt support. The packages come from the build machine's apt sources.
#
# The folder has no package database, so dpkg-shlibdeps could not tell which package holds a
# library. Every package's shlibs and symbols files are therefore gathered in ROOT/DEBIAN/,
# where dpkg-shlibdeps looks for the files of a library that is in no installed package.
# ROOT/.packages names the packages asked for, ROOT/.versions what was unpacked; a folder made
# from the same list is kept.
# Usage: arm64-root.sh ROOT PACKAGE...
set -eu
[ "$#" -ge 2 ] || { echo "usage: arm64-root.sh ROOT PACKAGE..." >&2; exit 2; }
root=$1
shift
wanted=$(printf '%s\n' "$@" | sort -u)
if [ -f "$root/.packages" ] && [ "$(cat "$root/.packages")" = "$wanted" ]; then
    exit 0
fi

sources=/etc/apt/sources.list.d/debian.sources
[ -f "$sources" ] || sources=/etc/apt/sources.list
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")

rm -rf "$root"
mkdir -p "$(dirname "$root")"
# The hook runs on the build machine while the downloaded packages are still in apt's cache.
gather='set -eu
mkdir -p "$1/DEBIAN"
: >"$1/DEBIAN/shlibs"
: >"$1/DEBIAN/symbols"
: >"$1/.versions"
control=$(mktemp -d)
for deb in "$1"/var/cache/apt/archives/*.deb; do
    rm -rf "$control"/*
    dpkg-deb --control "$deb" "$control"
    for file in shlibs symbols; do
        [ ! -f "$control/$file" ] || cat "$control/$file" >>"$1/DEBIAN/$file"
    done
    dpkg-deb --show --showformat="\${Package} \${Version}\n" "$deb" >>"$1/.versions"
done
rm -rf "$control"'
echo "arm64-root: unpacking $(echo "$wanted" | wc -l) packages and what they need into $root"
mmdebstrap --quiet --arch=arm64 --variant=extract --include="$(echo "$wanted" | paste -sd,)" \
    --extract-hook="$gather" "$suite" "$root" "$sources" </dev/null
sort -o "$root/.versions" "$root/.versions"
echo "$wanted" >"$root/.packages"
