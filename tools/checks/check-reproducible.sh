#!/bin/sh
# What a user downloads is reproducible: the sources, copied as they are into another folder
# and built there again later by the same make goals (in another time zone), give
# the same bytes as the build in BUILD_DIR. When they differ, diffoscope shows where.
# Usage: check-reproducible.sh KIND BUILD_DIR
#   KIND       amd64, arm64, armhf, windows or web
#   BUILD_DIR  the folder, inside this source tree, where that kind was built (build,
#              build-arm64, build-armhf, build-windows, build-web); the copy is built into the same place
#              of its own tree
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tools/run/temp-folder.sh"

fail() {
    echo "check-reproducible: $*" >&2
    exit 1
}

[ "$#" -eq 2 ] || fail "usage: check-reproducible.sh KIND BUILD_DIR"
kind=$1
build=$(cd "$2" && pwd) || fail "no build folder $2"
case "$build" in
"$root"/*) place=${build#"$root"/} ;;
*) fail "$build is not inside the source tree $root" ;;
esac

# Each kind: the make goals that build it, what in BUILD_DIR is compared, and what of the first
# build the second one reuses. A cross-built Debian package reuses the sysroot of Debian's
# packages, so that a change in the archive between the two builds is not taken for
# irreproducibility; its Depends is also held to the amd64 package's, built with it.
cross_arch=
reused=
case "$kind" in
amd64)
    goals=package
    artefacts='simple-demo_*_amd64.deb'
    ;;
arm64 | armhf)
    cross_arch=$kind
    goals="package $kind"
    artefacts="simple-demo_*_$kind.deb"
    reused=sysroot
    ;;
windows)
    goals=windows
    artefacts='simple-demo-*-win64.zip simple-demo.exe'
    ;;
web)
    goals=web
    artefacts=site
    ;;
*) fail "unknown kind '$kind': amd64, arm64, armhf, windows or web" ;;
esac

work=$(temp_folder check-reproducible)
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM HUP
sources=$work/sources
other=$sources/$place

# The artefacts of the first build, by name; each must be there.
names=
for pattern in $artefacts; do
    set -- "$build"/$pattern
    [ "$#" -eq 1 ] && [ -e "$1" ] || fail "not one $pattern in $build: $*"
    names="$names $(basename "$1")"
done

"$root/tools/checks/copy-sources.sh" --git "$sources"
mkdir -p "$other"
for folder in $reused; do
    [ -d "$build/$folder" ] || fail "no $build/$folder for the second build to reuse"
    # Hard links where the two are on one file system: the tree is only read.
    cp -al "$build/$folder" "$other/$folder" 2>/dev/null ||
        { rm -rf "${other:?}/$folder" && cp -a "$build/$folder" "$other/$folder"; }
done

echo "check-reproducible: building $kind again in $sources (make $goals)"
# shellcheck disable=SC2086 # the goals are words
TZ=Pacific/Kiritimati make -C "$sources" $goals >"$work/build.log" 2>&1 ||
    { cat "$work/build.log" >&2; fail "the second build of $kind failed"; }

files=0
differ=
for name in $names; do
    [ -e "$other/$name" ] || fail "the second build made no $place/$name"
    files=$((files + $(find "$build/$name" -type f | wc -l)))
    if diff -r -q "$build/$name" "$other/$name" >"$work/diff.txt"; then
        find "$build/$name" -type f -print0 | sort -z | xargs -0 sha256sum
    else
        cat "$work/diff.txt" >&2
        echo "check-reproducible: $place/$name differs between two builds:" >&2
        diffoscope --exclude-directory-metadata=recursive --text - "$build/$name" "$other/$name" >&2 ||
            true
        differ="$differ $name"
    fi
done
[ -z "$differ" ] || fail "$kind: not reproducible:$differ (or $place was not built from these sources at
    this commit: the downloads carry the commit's time)"

if [ -n "$cross_arch" ]; then
    native=$(find "$sources" -maxdepth 2 -name 'simple-demo_*_amd64.deb')
    [ -n "$native" ] && [ "$(echo "$native" | wc -l)" -eq 1 ] ||
        fail "not one amd64 package made beside the $kind one: $native"
    "$root/tools/checks/check-arch-package.sh" "$cross_arch" "$build" "$native"
fi
echo "check-reproducible: $kind built twice, in $build and $other: identical ($files files compared)"
