#!/usr/bin/env bats
# The README's two commands, ./run and ./test, with make and the package tools stubbed: the
# packages each checks, the make goal each hands over to, and ./run's display check.

load ../support/script_stubs
bats_require_minimum_version 1.5.0

setup() {
    setup_stubs
    export STUB_UID=1000
}

# Reports every package of the given lists installed.
all_installed() {
    INSTALLED=$(packages_in "$@" | tr '\n' ' ')
    export INSTALLED
}

@test "./run with a display checks the viewer's packages and hands over to make run" {
    all_installed "$ROOT/tools/packages/viewer.txt"
    DISPLAY=:7 run "$ROOT/run"
    assert_success
    assert_equal "$(calls_of make)" run
    assert_equal "$(calls_of dpkg-query | awk '{ print $NF }')" \
        "$(packages_in "$ROOT/tools/packages/viewer.txt")"
}

@test "./run with no display says so in one line on standard error and fails before building" {
    all_installed "$ROOT/tools/packages/viewer.txt"
    for display in unset empty; do
        if [ "$display" = unset ]; then
            run --separate-stderr env -u DISPLAY "$ROOT/run"
        else
            DISPLAY= run --separate-stderr "$ROOT/run"
        fi
        assert_failure
        assert_equal "$output" ''
        assert_equal "${#stderr_lines[@]}" 1
        [[ $stderr == *'DISPLAY is not set'* ]] || fail "standard error: $stderr"
        assert_equal "$(calls_of make)" ''
    done
}

@test "./test checks the viewer's and the tests' packages and hands over to make test, display or not" {
    all_installed "$ROOT/tools/packages/viewer.txt" "$ROOT/tools/packages/test.txt"
    run env -u DISPLAY "$ROOT/test"
    assert_success
    assert_equal "$(calls_of make)" test
    assert_equal "$(calls_of dpkg-query | awk '{ print $NF }')" \
        "$(packages_in "$ROOT/tools/packages/viewer.txt" "$ROOT/tools/packages/test.txt")"
}

@test "a package missing for another user stops both before make" {
    for script in run test; do
        all_installed "$ROOT/tools/packages/viewer.txt" "$ROOT/tools/packages/test.txt"
        INSTALLED=${INSTALLED#* } # the first package of the viewer's list is missing
        : >"$CALLS"
        DISPLAY=:7 run "$ROOT/$script"
        assert_failure
        assert_line --partial 'as root, run: apt-get update && apt-get install -y'
        assert_equal "$(calls_of make)" ''
    done
}
