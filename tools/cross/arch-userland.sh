#!/bin/sh
# Makes what the checks of a cross-built package (arm64, armhf) under qemu run on, in BUILD (that
# architecture's build):
#   BUILD/userland   a userland of that architecture of exactly the package's Depends (the first
#                    package of each alternative) and Mesa's software driver, kept while Depends
#                    is the same;
#   BUILD/unpacked   the package's files, unpacked afresh.
# It fails when an unpacked package is older than a Depends line asks for.
# Usage: arch-userland.sh ARCH BUILD
set -eu
tools=$(cd "$(dirname "$0")/.." && pwd)
[ "$#" -eq 2 ] || { echo "usage: arch-userland.sh ARCH BUILD" >&2; exit 2; }
arch=$1
build=$2

set -- "$build"/simple-demo_*_"$arch".deb
[ "$#" -eq 1 ] && [ -f "$1" ] || { echo "arch-userland: not one $arch package in $build: $*" >&2; exit 1; }
deb=$1
depends=$(dpkg-deb --field "$deb" Depends)
[ -n "$depends" ] || { echo "arch-userland: $deb has no Depends" >&2; exit 1; }

# "libglu1-mesa | libglu1, libc6 (>= 2.34)" -> one "name [version]" line per relation.
relations=$(echo "$depends" | tr ',' '\n' | sed 's/|.*//; s/[()]//g; s/>=//; s/^ *//; s/ *$//')
names=$(echo "$relations" | cut -d' ' -f1)
"$tools/cross/arch-root.sh" "$arch" "$build/userland" $names libgl1-mesa-dri

echo "$relations" | while read -r name minimum; do
    version=$(awk -v name="$name" '$1 == name { print $2 }' "$build/userland/.versions")
    [ -n "$version" ] || { echo "arch-userland: $name is not in the userland" >&2; exit 1; }
    if [ -n "$minimum" ] && ! dpkg --compare-versions "$version" ge "$minimum"; then
        echo "arch-userland: $name $version is older than the $minimum the package needs" >&2
        exit 1
    fi
done

rm -rf "$build/unpacked"
dpkg-deb --extract "$deb" "$build/unpacked"
