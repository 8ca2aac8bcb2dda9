#!/usr/bin/env bats
# The checks of an installed viewer's files (tools/checks/check-installed-files.sh, which the install
# and package checks run) on a small installed tree made from the package's own files: it
# passes as made, and each fault put into it fails the check with a line naming it. Then the
# package check's own first step, finding the one package to check; what a removal must not leave
# behind; and the package check's waits for the dpkg lock.

load ../support/script_stubs

setup() {
    tree=$BATS_TEST_TMPDIR/staged/opt/sd
    mkdir -p "$tree/bin" "$tree/share/simple-demo" "$tree/share/man/man1" \
        "$tree/share/applications" "$tree/share/icons/hicolor/scalable/apps" \
        "$tree/share/doc/simple-demo"
    printf '#!/bin/sh\n' >"$tree/bin/simple-demo"
    chmod +x "$tree/bin/simple-demo"
    printf 'P6\n256 256\n255\n' >"$tree/share/simple-demo/wood.ppm"
    sed 's/@PROJECT_VERSION@/2.3.4/' "$ROOT/package/simple-demo.1.in" | gzip -9 -n \
        >"$tree/share/man/man1/simple-demo.1.gz"
    # Copies that can be written to, whatever the modes of the checkout they come from.
    install -m 644 "$ROOT/package/simple-demo.desktop" "$tree/share/applications/"
    install -m 644 "$ROOT/package/simple-demo.svg" "$tree/share/icons/hicolor/scalable/apps/"
    install -m 644 "$ROOT/debian/copyright" "$tree/share/doc/simple-demo/"
    gzip -9 -n -c "$ROOT/debian/changelog" >"$tree/share/doc/simple-demo/changelog.gz"
}

check_tree() {
    run "$ROOT/tools/checks/check-installed-files.sh" "$BATS_TEST_TMPDIR/staged" /opt/sd 2.3.4
}

@test "the tree as installed passes, and says what it checked" {
    check_tree
    assert_success
    assert_output --partial '7 files'
    assert_output --partial 'man page version 2.3.4'
}

@test "each fault in the tree fails the check with its own line" {
    entry=$tree/share/applications/simple-demo.desktop
    page=$tree/share/man/man1/simple-demo.1.gz
    # fault | how it is put in | the line that names it
    while IFS='|' read -r fault how expected; do
        setup
        eval "$how"
        check_tree
        assert_failure
        assert_output --partial "$expected" || fail "fault not named: $fault"
        rm -rf "$BATS_TEST_TMPDIR/staged"
    done <<'CASES'
no texture|rm "$tree/share/simple-demo/wood.ppm"|no share/simple-demo/wood.ppm
program not executable|chmod -x "$tree/bin/simple-demo"|is not executable
icon not installed|sed -i 's/^Icon=.*/Icon=simple-demo-viewer/' "$entry"|Icon=simple-demo-viewer: no simple-demo-viewer.png
absolute icon missing|sed -i 's:^Icon=.*:Icon=/opt/sd/share/pixmaps/simple-demo.png:' "$entry"|Icon=/opt/sd/share/pixmaps/simple-demo.png: no such file
program not installed|sed -i 's/^Exec=.*/Exec=simple-demo-viewer %f/' "$entry"|Exec=simple-demo-viewer: no simple-demo-viewer in
menu entry invalid|sed -i 's/^Type=.*/Type=Program/' "$entry"|desktop-file-validate finds fault
man page version unfilled|install -m 644 "$ROOT/package/simple-demo.1.in" "$BATS_TEST_TMPDIR/page" && gzip -9 -n -c "$BATS_TEST_TMPDIR/page" >"$page"|does not state version 2.3.4
man page gzipped with a time stamp|zcat "$page" >"$BATS_TEST_TMPDIR/simple-demo.1" && gzip -9 -c "$BATS_TEST_TMPDIR/simple-demo.1" >"$page"|simple-demo.1.gz holds a time stamp
man page broken|zcat "$page" >"$BATS_TEST_TMPDIR/simple-demo.1" && echo .BOGUS >>"$BATS_TEST_TMPDIR/simple-demo.1" && gzip -9 -n -c "$BATS_TEST_TMPDIR/simple-demo.1" >"$page"|groff warns
CASES
}

@test "the package check finds exactly one package to check, or stops" {
    build=$BATS_TEST_TMPDIR/build
    mkdir -p "$build"
    for debs in '' 'simple-demo_1_amd64.deb simple-demo_2_amd64.deb'; do
        for deb in $debs; do : >"$build/$deb"; done
        run "$ROOT/tools/checks/check-package.sh" "$build"
        assert_failure
        assert_output --partial "check-package: not one package in $build"
    done
}

@test "after a removal, a file or a folder of the package's own left behind fails, shared folders stay" {
    . "$ROOT/tools/checks/files-left.sh"
    gone=$BATS_TEST_TMPDIR/gone
    # what is left behind | how | the line that names it ("" for none: the check passes)
    while IFS='|' read -r left how expected; do
        rm -rf "$gone"
        mkdir -p "$gone/usr/bin" "$gone/usr/share/doc" "$gone/usr/share/man/man1"
        printf '%s\n' /usr /usr/bin /usr/bin/simple-demo /usr/share /usr/share/doc \
            /usr/share/doc/simple-demo /usr/share/doc/simple-demo/copyright /usr/share/simple-demo \
            /usr/share/simple-demo/wood.ppm /usr/share/man/man1/simple-demo.1.gz >"$BATS_TEST_TMPDIR/list"
        eval "$how"
        run files_left check-test "$gone" "$BATS_TEST_TMPDIR/list"
        if [ -z "$expected" ]; then
            assert_success || fail "$left"
            assert_output ''
        else
            assert_failure || fail "$left"
            assert_output --partial "check-test: $expected is still there after the removal" || fail "$left"
        fi
    done <<'CASES'
nothing but the shared folders|:|
the program|: >"$gone/usr/bin/simple-demo"|/usr/bin/simple-demo
the texture in its folder|mkdir -p "$gone/usr/share/simple-demo" && : >"$gone/usr/share/simple-demo/wood.ppm"|/usr/share/simple-demo/wood.ppm
the texture's folder, empty|mkdir -p "$gone/usr/share/simple-demo"|/usr/share/simple-demo
the documentation's folder, empty|mkdir -p "$gone/usr/share/doc/simple-demo"|/usr/share/doc/simple-demo
a link to the man page|ln -s gone "$gone/usr/share/man/man1/simple-demo.1.gz"|/usr/share/man/man1/simple-demo.1.gz
CASES
}

@test "the package check's every apt call waits for the dpkg lock another apt holds" {
    # The check's own copy, beside stand-ins for the checks it hands over to.
    tree=$BATS_TEST_TMPDIR/tree
    mkdir -p "$tree/tools/checks" "$tree/tools/run" "$BATS_TEST_TMPDIR/build"
    cp "$ROOT/tools/checks/check-package.sh" "$ROOT/tools/checks/files-left.sh" "$tree/tools/checks/"
    cp "$ROOT/tools/run/temp-folder.sh" "$tree/tools/run/"
    printf '#!/bin/sh\n' >"$tree/tools/checks/check-installed-files.sh"
    printf '#!/bin/sh\n' >"$tree/tools/checks/check-hardening.sh"
    printf '#!/bin/sh\nexit "${VIEWER_STATUS:-0}"\n' >"$tree/tools/checks/check-viewer.sh"
    chmod +x "$tree/tools/checks/"*.sh
    : >"$BATS_TEST_TMPDIR/build/simple-demo_1.0_amd64.deb"
    setup_stubs
    stub lintian ''
    stub dpkg-deb 'echo 1.0'
    stub dpkg "echo $BATS_TEST_TMPDIR/gone/simple-demo"
    # The check passing, and failing midway (its viewer check), which still purges the package.
    for viewer in 0 1; do
        : >"$CALLS"
        VIEWER_STATUS=$viewer run "$tree/tools/checks/check-package.sh" "$BATS_TEST_TMPDIR/build"
        if [ "$viewer" -eq 0 ]; then assert_success; else assert_failure; fi
        calls_of apt-get >"$BATS_TEST_TMPDIR/apt"
        assert_equal "$(awk '{ print $1 }' "$BATS_TEST_TMPDIR/apt" | tr '\n' ' ')" "install purge "
        while read -r call; do
            [[ " $call " =~ \ -o\ DPkg::Lock::Timeout=[1-9][0-9]*\  ]] ||
                fail "viewer check status $viewer: apt-get $call: does not wait for the dpkg lock"
        done <"$BATS_TEST_TMPDIR/apt"
    done
}
