#!/usr/bin/env bats
# The Debian-release environment (tools/checks/in-release.sh) and the steps it runs there
# (tools/checks/release-steps.sh), with unshare, mmdebstrap, mount, chroot and make stubbed:
# the arguments each takes or refuses, the command handed into the root, the root removed
# after a failure as after a pass, and a failing step named with its failed tests' output and
# the end of its log.

load ../support/script_stubs
bats_require_minimum_version 1.5.0

setup() {
    setup_stubs
    export TMPDIR=$BATS_TEST_TMPDIR/tmp
    mkdir -p "$TMPDIR"
    # setpriv and unshare run what they are given, without namespaces; mmdebstrap makes an empty root, or
    # fails with MMDEBSTRAP_STATUS; chroot records the command and ends with CHROOT_STATUS.
    stub setpriv 'while [ "${1#-}" != "$1" ]; do shift; done; shift; exec "$@"'
    stub unshare 'while [ "${1#-}" != "$1" ]; do shift; done; exec "$@"'
    stub mmdebstrap '
for target; do :; done
[ "${MMDEBSTRAP_STATUS:-0}" -eq 0 ] || exit "$MMDEBSTRAP_STATUS"
for arg; do case $arg in trixie | bookworm) shift; mkdir -p "$1/proc" "$1/dev"; break ;; esac; shift; done'
    stub mount ''
    stub umount ''
    stub pivot_root ''
    stub chroot 'exit "${CHROOT_STATUS:-0}"'
}

@test "in-release refuses what it cannot run, before any namespace or root" {
    mkdir "$BATS_TEST_TMPDIR/empty-build"
    while IFS='|' read -r arguments message; do
        # shellcheck disable=SC2086 # one word an argument
        run --separate-stderr "$ROOT/tools/checks/in-release.sh" $arguments
        assert_equal "$status" 2
        [[ $stderr == *"$message"* ]] || fail "in-release $arguments: $stderr"
    done <<LIST
|usage: in-release.sh
trixie|usage: in-release.sh
sid true|unknown release "sid"
--build|--build needs a folder
--build $BATS_TEST_TMPDIR/empty-build trixie true|holds not one package and tools/wood-probe
LIST
    assert_equal "$(calls_of unshare)$(calls_of mmdebstrap)$(calls_of chroot)" ''
}

@test "in-release runs the command from the sources in the root, and removes the root whatever the command's status" {
    for expected in 0 3; do
        : >"$CALLS"
        CHROOT_STATUS=$expected run "$ROOT/tools/checks/in-release.sh" trixie make test ARG="a b"
        assert_equal "$status" "$expected"
        assert_output --partial "in-release: make test ARG=a b ended with status $expected in the trixie root"
        [[ $(calls_of unshare) == *'--mount '*'--pid '*'--fork '*'--kill-child=SIGTERM '* ]] ||
            fail "unshare: $(calls_of unshare)"
        [[ $(calls_of mmdebstrap) == *' trixie '* ]] || fail "mmdebstrap: $(calls_of mmdebstrap)"
        # The proc, devpts and tmpfs mounts; the root made the root of a mount namespace, not
        # merely chrooted to; then the command from /src with a cleared environment.
        assert_equal "$(calls_of mount | awk '{ print $1 == "-t" ? $2 : $1 }' | tr '\n' ' ')" \
            'proc devpts tmpfs --rbind '
        [[ $(calls_of unshare | tail -n 1) == '--mount --propagation=private sh -c '* ]] ||
            fail "unshare: $(calls_of unshare)"
        assert_equal "$(calls_of pivot_root)" '. .machine'
        assert_equal "$(calls_of umount)" '--lazy .machine'
        [[ $(calls_of chroot) == '. env -i '*"cd /src && exec \"\$@\" sh make test ARG=a b" ]] ||
            fail "chroot: $(calls_of chroot)"
        assert_equal "$(ls -A "$TMPDIR")" ''
    done
}

@test "in-release removes the root when making it fails, and runs no command" {
    MMDEBSTRAP_STATUS=1 run "$ROOT/tools/checks/in-release.sh" trixie true
    assert_failure
    assert_equal "$(calls_of chroot)" ''
    assert_equal "$(ls -A "$TMPDIR")" ''
}

@test "in-release copies the given build's package and wood probe into the root" {
    build=$BATS_TEST_TMPDIR/build
    mkdir -p "$build/tools"
    touch "$build/simple-demo_1.0_amd64.deb"
    printf '#!/bin/sh\n' >"$build/tools/wood-probe"
    chmod +x "$build/tools/wood-probe"
    stub chroot '[ -f "$1/given-build/simple-demo_1.0_amd64.deb" ] && [ -x "$1/given-build/tools/wood-probe" ]'
    run "$ROOT/tools/checks/in-release.sh" --build "$build" trixie true
    assert_success
    assert_equal "$(ls -A "$TMPDIR")" ''
}

@test "release-steps runs the steps named in order, each on the release named, and stops at the first that fails" {
    release=$(sed -n 's/^PRETTY_NAME="\(.*\)"$/\1/p' /etc/os-release)
    run "$ROOT/tools/checks/release-steps.sh" windows arm64
    assert_success
    assert_equal "$(calls_of make | tr '\n' ' ')" 'windows arm64 '
    assert_line "release-steps: windows (make windows) on $release"
    pattern=$(printf '%s' "$release" | sed 's/[][().*^$]/\\&/g')
    assert_line --regexp "^release-steps: arm64 passed on $pattern in [0-9]+ s\$"

    # A failing test's output, far above the end of a long log as CTest prints it, is shown.
    : >"$CALLS"
    stub make '
echo "make $1 says: $1 broke"
[ "$1" = test-windows ] || exit 0
echo "      Start 7: Windows/Frame.Wood"
echo " 7/9 Test  #7: Windows/Frame.Wood ...........***Failed    3.20 sec"
echo "the wood texel at (250, 400) is black"
echo "      Start 3: Arm64/Frame.Wood"
echo " 3/9 Test  #3: Arm64/Frame.Wood ..........***Skipped   0.00 sec"
echo "      Start 8: Windows/Frame.Teapot"
echo " 8/9 Test  #8: Windows/Frame.Teapot .........   Passed    1.10 sec"
echo "the teapot line of a test that passed"
seq 100
exit 1'
    run --separate-stderr "$ROOT/tools/checks/release-steps.sh" windows test-windows arm64
    assert_failure
    assert_equal "$(calls_of make | tr '\n' ' ')" 'windows test-windows '
    assert_line 'the wood texel at (250, 400) is black'
    refute_line 'the teapot line of a test that passed'
    refute_line --partial 'Arm64/Frame.Wood'
    assert_line '100'
    [[ $stderr == "release-steps: test-windows FAILED with status 1 on $release after "* ]] ||
        fail "standard error: $stderr"

    run --separate-stderr "$ROOT/tools/checks/release-steps.sh" windows page
    assert_equal "$status" 2
    [[ $stderr == *'no step "page"'* ]] || fail "standard error: $stderr"
}

@test "a check on fresh roots cleans up when a signal ends it, as when it exits" {
    # The checks that make roots (check-fresh, check-deb-source, check-autopkgtest) hand their
    # clean-up to on_exit; a shell killed by a signal it has no trap for would skip it.
    for signal in TERM INT HUP; do
        rm -f "$BATS_TEST_TMPDIR/cleaned"
        sh -c '. "$1/tools/checks/fresh-root.sh"; on_exit "touch \"$2\""; kill -s "$3" $$; sleep 5' \
            sh "$ROOT" "$BATS_TEST_TMPDIR/cleaned" "$signal" || true
        [ -f "$BATS_TEST_TMPDIR/cleaned" ] || fail "$signal: the clean-up did not run"
    done
}
