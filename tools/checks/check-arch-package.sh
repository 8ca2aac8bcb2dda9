#!/bin/sh
# A cross-built package (arm64, armhf) as make arm64 or make armhf leaves it, read from outside:
# made for that architecture, holding a viewer for its processor, depending on that
# architecture's libc, GL, GLU and freeglut packages with the versions dpkg-shlibdeps worked
# out, and nothing for lintian to warn about. Given the amd64 package of the same sources, its
# Depends must be that one's: both are worked out from the libraries' symbols files, which give
# the oldest libc that has every symbol the viewer uses (a sysroot with only the shlibs files
# would give the sysroot's own libc version).
# Usage: check-arch-package.sh ARCH BUILD_DIR [AMD64_PACKAGE]
set -eu
. "$(dirname "$0")/../run/temp-folder.sh"
[ "$#" -eq 2 ] || [ "$#" -eq 3 ] ||
    { echo "usage: check-arch-package.sh ARCH BUILD_DIR [AMD64_PACKAGE]" >&2; exit 2; }
arch=$1
build=$2
native=${3:-}

fail() {
    echo "check-arch-package: $*" >&2
    exit 1
}

# What file(1) says of an executable for each architecture, the binutils that read it, and the
# relation its Depends has beyond the amd64 package's.
case "$arch" in
arm64) machine="ARM aarch64" triplet=aarch64-linux-gnu extra= ;;
# On 32-bit ARM, C++ exception unwinding calls into libgcc_s (the ARM EHABI personality
# routines): one relation more than on amd64.
armhf) machine="ARM, EABI5" triplet=arm-linux-gnueabihf extra=libgcc-s1 ;;
*) fail "no rule for architecture '$arch'" ;;
esac

work=$(temp_folder check-arch-package)
trap 'rm -rf "$work"' EXIT

set -- "$build"/simple-demo_*_"$arch".deb
[ "$#" -eq 1 ] && [ -f "$1" ] || fail "not one $arch package in $build: $*"
deb=$1

architecture=$(dpkg-deb --field "$deb" Architecture)
[ "$architecture" = "$arch" ] || fail "Architecture is '$architecture', not $arch"

dpkg-deb --extract "$deb" "$work/tree"
binary="$work/tree/usr/bin/simple-demo"
[ -f "$binary" ] || fail "the package has no usr/bin/simple-demo"
kind=$(file --brief "$binary")
case "$kind" in
*"$machine"*) ;;
*) fail "usr/bin/simple-demo is not a '$machine' executable: $kind" ;;
esac

# file(1) cannot tell armhf from armel: the build attributes say which instruction set the
# binary needs (ARMv7, so Raspberry Pi 2 and later) and that floats pass in VFP registers.
if [ "$arch" = armhf ]; then
    attributes=$("$triplet-readelf" --arch-specific "$binary")
    for attribute in 'Tag_CPU_arch: v7' 'Tag_ABI_VFP_args: VFP registers'; do
        case "$attributes" in
        *"$attribute"*) kind="$kind; $attribute" ;;
        *) fail "usr/bin/simple-demo lacks '$attribute': $attributes" ;;
        esac
    done
fi

# libc with a version from its symbols file; freeglut, GLU and GL by the libraries the viewer
# links (libglut.so.3.12, libGLU.so.1, libOpenGL.so.0 through GLVND).
depends=$(dpkg-deb --field "$deb" Depends)
for relation in 'libc6 (>= ' 'libglut3.12 (>= ' 'libglu1-mesa' 'libopengl0'; do
    case "$depends" in
    *"$relation"*) ;;
    *) fail "Depends lacks '$relation': '$depends'" ;;
    esac
done

if [ -n "$native" ]; then
    native_depends=$(dpkg-deb --field "$native" Depends)
    # The architecture's own relation aside, the rest must be the same.
    shared=$depends
    [ -z "$extra" ] || shared=$(echo "$depends" | sed "s/$extra ([^)]*), //")
    [ "$shared" = "$native_depends" ] ||
        fail "Depends is '$depends', the amd64 package's '$native_depends'"
    compared="the same as $(basename "$native")'s"
else
    compared="not compared with an amd64 package's (skipped: none given)"
fi

TMPDIR="$work" lintian --fail-on error,warning "$deb" # its cache goes with $work
echo "check-arch-package: $(basename "$deb"): $arch, $kind; Depends: $depends, $compared"
