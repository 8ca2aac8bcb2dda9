#!/usr/bin/env bats
# The Makefile's configure step on a copy of the checkout's Makefile and presets, with cmake and
# the package check stubbed: the one line it gives where CMake cannot build (a checkout it cannot
# write, a path with a line break), a TMPDIR with a line break kept from CMake's look at the
# compiler, and a failed configure leaving nothing for the next run to reuse.

load ../support/script_stubs

setup() {
    MAKE=$(command -v make)
    setup_stubs
    # cmake notes its TMPDIR ("unset" when it has none); CMAKE_FAILS makes it fail after
    # writing what a configure writes.
    stub cmake '
echo "cmake TMPDIR ${TMPDIR-unset}" >>"$CALLS"
mkdir -p build/CMakeFiles/3.25.1 build/CMakeFiles/simple-demo.dir
touch build/CMakeCache.txt build/CMakeFiles/3.25.1/CMakeCXXCompiler.cmake build/CMakeFiles/simple-demo.dir/main.o
[ -z "${CMAKE_FAILS:-}" ] || exit 1'
    export TMPDIR=$BATS_TEST_TMPDIR/tmp
    mkdir -p "$TMPDIR"
}

# A checkout at path $1 with the Makefile, the presets, the script that reads their folders, the
# goals' package lists and a package check that finds all.
checkout() {
    mkdir -p "$1/tools/run" "$1/tools/packages"
    cp "$ROOT/Makefile" "$ROOT/CMakePresets.json" "$1/"
    cp "$ROOT/tools/run/build-folders.sh" "$1/tools/run/"
    cp "$ROOT/tools/packages/goals.mk" "$1/tools/packages/"
    printf '#!/bin/sh\n' >"$1/tools/run/ensure-packages.sh"
    chmod +x "$1/tools/run/ensure-packages.sh"
}

@test "where CMake cannot build, one line says so and cmake never runs" {
    newline="$BATS_TEST_TMPDIR/new
line"
    checkout "$newline"
    run "$MAKE" -s -C "$newline" configure
    assert_failure
    assert_output --partial 'CMake cannot build in a folder whose path holds a line break'
    assert_equal "$(grep -c 'CMake cannot' <<<"$output")" 1
    refute_output --partial 'CMake Warning'
    assert_equal "$(calls_of cmake)" ''
}

@test "a checkout it cannot write suggests a new folder of the user's own, not a fixed name" {
    checkout "$BATS_TEST_TMPDIR/ro"
    # Read-only even for root: a read-only bind mount in a mount namespace of the case's own.
    unshare --mount true 2>/dev/null || skip "no mount namespace here (unshare --mount)"
    run unshare --mount sh -c 'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" &&
        exec "$2" -s -C "$1" configure' sh "$BATS_TEST_TMPDIR/ro" "$MAKE"
    assert_failure
    assert_line --regexp '^make: cannot write the build folder build: '
    refute_output --partial '/tmp/simple-demo-build'
    assert_equal "$(calls_of cmake)" ''
    # The suggestion's folder is a new one only its user may enter.
    suggested=$(sed -n 's/.*: d=\(\$(mktemp -d)\) && .*/\1/p' <<<"$output")
    assert_equal "$suggested" '$(mktemp -d)'
    folder=$(eval "echo $suggested")
    assert_equal "$(stat -c "%u %a" "$folder")" "$EUID 700"
    rm -rf "$folder"
}

@test "a TMPDIR with a line break is kept from CMake; a failed configure leaves no cache or compiler facts" {
    checkout "$BATS_TEST_TMPDIR/co"
    cd "$BATS_TEST_TMPDIR/co"
    TMPDIR="$TMPDIR/new
line" run "$MAKE" -s configure
    assert_success
    assert_equal "$(calls_of cmake | grep '^TMPDIR')" 'TMPDIR unset'
    : >"$CALLS"
    run "$MAKE" -s configure
    assert_equal "$(calls_of cmake | grep '^TMPDIR')" "TMPDIR $TMPDIR"
    CMAKE_FAILS=1 run "$MAKE" -s configure
    assert_failure
    [ ! -e build/CMakeCache.txt ] || fail "the failed configure's cache is left for the next run"
    [ ! -e build/CMakeFiles/3.25.1 ] || fail "the failed configure's compiler facts are left"
    [ -e build/CMakeFiles/simple-demo.dir/main.o ] || fail "the build's objects went too"
}
