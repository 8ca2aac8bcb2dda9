#!/bin/sh
# Makes what the checks of the arm64 package under qemu run on, in BUILD (the arm64 build):
#   BUILD/userland   an arm64 userland of exactly the package's Depends (the first package of
#                    each alternative) and Mesa's software driver, kept while Depends is the same;
#   BUILD/unpacked   the package's files, unpacked afresh.
# It fails when an unpacked package is older than a Depends line asks for.
# Usage: arm64-userland.sh BUILD
set -eu
tools=$(cd "$(dirname "$0")/.." && pwd)
build=$1

set -- "$build"/simple-demo_*_arm64.deb
[ "$#" -eq 1 ] && [ -f "$1" ] || { echo "arm64-userland: not one arm64 package in $build: $*" >&2; exit 1; }
deb=$1
depends=$(dpkg-deb --field "$deb" Depends)
[ -n "$depends" ] || { echo "arm64-userland: $deb has no Depends" >&2; exit 1; }

# "libglu1-mesa | libglu1, libc6 (>= 2.34)" -> one "name [version]" line per relation.
relations=$(echo "$depends" | tr ',' '\n' | sed 's/|.*//; s/[()]//g; s/>=//; s/^ *//; s/ *$//')
names=$(echo "$relations" | cut -d' ' -f1)
"$tools/cross/arm64-root.sh" "$build/userland" $names libgl1-mesa-dri

echo "$relations" | while read -r name minimum; do
    version=$(awk -v name="$name" '$1 == name { print $2 }' "$build/userland/.versions")
    [ -n "$version" ] || { echo "arm64-userland: $name is not in the userland" >&2; exit 1; }
    if [ -n "$minimum" ] && ! dpkg --compare-versions "$version" ge "$minimum"; then
        echo "arm64-userland: $name $version is older than the $minimum the package needs" >&2
        exit 1
    fi
done

rm -rf "$build/unpacked"
dpkg-deb --extract "$deb" "$build/unpacked"
