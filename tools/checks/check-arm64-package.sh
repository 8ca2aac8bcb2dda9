#!/bin/sh
# The arm64 package as make arm64 leaves it, read from outside: made for arm64, holding an
# ARM aarch64 viewer, depending on the arm64 libc, GL, GLU and freeglut packages with the
# versions dpkg-shlibdeps worked out, and nothing for lintian to warn about. Given the amd64
# package of the same sources, its Depends must be the arm64 one's: both are worked out from
# the libraries' symbols files, which give the oldest libc that has every symbol the viewer
# uses (a sysroot with only the shlibs files would give the sysroot's own libc version).
# Usage: check-arm64-package.sh BUILD_DIR [AMD64_PACKAGE]
set -eu
. "$(dirname "$0")/../run/temp-folder.sh"
build=$1
native=${2:-}
work=$(temp_folder check-arm64-package)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "check-arm64-package: $*" >&2
    exit 1
}

set -- "$build"/simple-demo_*_arm64.deb
[ "$#" -eq 1 ] && [ -f "$1" ] || fail "not one arm64 package in $build: $*"
deb=$1

architecture=$(dpkg-deb --field "$deb" Architecture)
[ "$architecture" = arm64 ] || fail "Architecture is '$architecture', not arm64"

dpkg-deb --extract "$deb" "$work/tree"
binary="$work/tree/usr/bin/simple-demo"
[ -f "$binary" ] || fail "the package has no usr/bin/simple-demo"
kind=$(file --brief "$binary")
case "$kind" in
*"ARM aarch64"*) ;;
*) fail "usr/bin/simple-demo is not an ARM aarch64 executable: $kind" ;;
esac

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
    [ "$depends" = "$native_depends" ] ||
        fail "Depends is '$depends', the amd64 package's '$native_depends'"
    compared="the same as $(basename "$native")'s"
else
    compared="not compared with an amd64 package's (skipped: none given)"
fi

TMPDIR="$work" lintian --fail-on error,warning "$deb" # its cache goes with $work
echo "check-arm64-package: $(basename "$deb"): arm64, $kind; Depends: $depends, $compared"
