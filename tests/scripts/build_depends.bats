#!/usr/bin/env bats
# The Build-Depends vs package-lists check (tools/checks/check-build-depends.sh) on copies of
# debian/control and the viewer's and tests' package lists: the copies as they are pass, as
# they do with the forms a Build-Depends may take, and each drift put into them fails the check
# with a line naming the package. Then debian/rules' own choice of when the tests are built
# and run.

load ../support/script_stubs

setup() {
    tree=$BATS_TEST_TMPDIR/tree
    mkdir -p "$tree/debian" "$tree/tools/packages"
    cp "$ROOT/debian/control" "$tree/debian/"
    cp "$ROOT/tools/packages/viewer.txt" "$ROOT/tools/packages/test.txt" "$tree/tools/packages/"
    control=$tree/debian/control
    viewer=$tree/tools/packages/viewer.txt
    tests=$tree/tools/packages/test.txt
}

@test "the source tree's Build-Depends and package lists agree" {
    run "$ROOT/tools/checks/check-build-depends.sh"
    assert_success
    assert_output --partial 'agree'
}

@test "versions, alternatives, architectures and multiarch qualifiers are read past" {
    sed -i 's/^ cmake,$/ cmake (>= 3.25) | cmake-data,/; s/^ xvfb <!nocheck>,$/ xvfb:native [amd64] <!nocheck>,/' \
        "$control"
    grep -q '^ cmake (>= 3.25) | cmake-data,$' "$control"
    grep -q '^ xvfb:native \[amd64\] <!nocheck>,$' "$control"
    run "$ROOT/tools/checks/check-build-depends.sh" "$tree"
    assert_success
}

@test "each drift between Build-Depends and the lists fails with its own line" {
    # drift | how it is put in | the line that names it
    while IFS='|' read -r drift how expected; do
        setup
        sh -c "$how"
        run "$ROOT/tools/checks/check-build-depends.sh" "$tree"
        assert_failure
        assert_output --partial "$expected" || { echo "drift: $drift" >&2; return 1; }
    done <<EOF_CASES
a test package left out of Build-Depends|sed -i '/^ libgtest-dev /d' "$control"|libgtest-dev is in tools/packages/ but not a Build-Depends
a viewer package left out of Build-Depends|sed -i '/^ libglut-dev,/d' "$control"|libglut-dev is in tools/packages/ but not a Build-Depends
a Build-Depends left out of the lists|sed -i '/^libpng-dev/d' "$tests"|libpng-dev is a Build-Depends but in neither
a package added to a list only|echo libfoo-dev >>"$viewer"|libfoo-dev is in tools/packages/ but not a Build-Depends
a test package the nocheck build would need|sed -i 's/^ xvfb <!nocheck>,/ xvfb,/' "$control"|xvfb is in tools/packages/test.txt but a Build-Depends of every build
the viewer's build package only in the tests' list|sed -i '/^cmake/d' "$viewer" && echo cmake >>"$tests"|cmake is a Build-Depends of every build but not in tools/packages/viewer.txt
EOF_CASES
}

@test "debian/rules leaves the tests out for nocheck and for every cross build, nocheck or not" {
    # The rules as dpkg-buildpackage runs them, which gives the build's and the host's types in
    # the environment (dpkg's architecture.mk, which would ask dpkg-architecture, is left out).
    sed '/^include \/usr\/share\/dpkg\/architecture\.mk$/d' "$ROOT/debian/rules" >"$BATS_TEST_TMPDIR/rules"
    grep -q '^nocheck = ' "$BATS_TEST_TMPDIR/rules"
    # build | host | DEB_BUILD_OPTIONS | DEB_BUILD_PROFILES | BUILD_TESTING
    while IFS='|' read -r build host options profiles testing; do
        label="build $build, host $host, options '$options', profiles '$profiles'"
        run env DEB_BUILD_GNU_TYPE="$build" DEB_HOST_GNU_TYPE="$host" DEB_BUILD_OPTIONS="$options" \
            DEB_BUILD_PROFILES="$profiles" make -s -n -f "$BATS_TEST_TMPDIR/rules" \
            override_dh_auto_configure override_dh_auto_test
        assert_success
        assert_line "dh_auto_configure -- -DBUILD_TESTING=$testing" || fail "$label"
        if [ "$testing" = ON ]; then
            assert_line --partial "tools/run/test-run.sh ctest --test-dir obj-$host " || fail "$label"
        else
            refute_output --partial test-run.sh || fail "$label: the tests still run"
        fi
    done <<'CASES'
x86_64-linux-gnu|x86_64-linux-gnu|parallel=4||ON
x86_64-linux-gnu|x86_64-linux-gnu|nocheck||OFF
x86_64-linux-gnu|x86_64-linux-gnu||nocheck|OFF
x86_64-linux-gnu|aarch64-linux-gnu|||OFF
x86_64-linux-gnu|arm-linux-gnueabihf|parallel=4|cross|OFF
aarch64-linux-gnu|aarch64-linux-gnu|||ON
CASES
}
