#!/usr/bin/env bats
# The checks of an installed viewer's files (tools/checks/check-installed-files.sh, which the install
# and package checks run) on a small installed tree made from the package's own files: it
# passes as made, and each fault put into it fails the check with a line naming it. Then the
# package check's own first step, finding the one package to check.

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
