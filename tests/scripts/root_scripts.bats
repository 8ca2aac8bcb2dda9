#!/usr/bin/env bats
# The README's two commands, ./run and ./test, with make and the package tools stubbed: the
# packages each checks, the make goal each hands over to, and ./run's display check.

load ../support/script_stubs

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

@test "./run with no display says so in one line and fails before building" {
    all_installed "$ROOT/tools/packages/viewer.txt"
    for display in unset empty; do
        if [ "$display" = unset ]; then
            run env -u DISPLAY "$ROOT/run"
        else
            DISPLAY= run "$ROOT/run"
        fi
        assert_failure
        assert_equal "${#lines[@]}" 1
        assert_output --partial 'DISPLAY is not set'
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
