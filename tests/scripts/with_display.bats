#!/usr/bin/env bats
# tools/run/with-display.sh, with the real Xvfb unless the case is about Xvfb itself: the command's
# exit status comes back as it was, signals included; with DISPLAY set the command runs on that
# display and no server starts; with none a private server starts for the command and goes with
# it, leaving nothing in TMPDIR.

load ../support/script_stubs

setup() {
    setup_stubs
    export TMPDIR=$BATS_TEST_TMPDIR/tmp
    mkdir -p "$TMPDIR"
}

@test "the command's exit status comes back, on a private server and on a given display" {
    # status the command exits with | the status expected back
    while IFS='|' read -r how expected; do
        run env -u DISPLAY "$ROOT/tools/run/with-display.sh" sh -c "$how"
        assert_equal "$status" "$expected"
        DISPLAY=:7 run "$ROOT/tools/run/with-display.sh" sh -c "$how"
        assert_equal "$status" "$expected"
    done <<'CASES'
exit 0|0
exit 1|1
exit 3|3
kill -TERM $$|143
kill -KILL $$|137
CASES
}

@test "with no DISPLAY the command gets a private server of its own, gone after it" {
    run env -u DISPLAY "$ROOT/tools/run/with-display.sh" sh -c 'xprop -root >/dev/null && echo "$DISPLAY"'
    assert_success
    assert_output --regexp '^:[0-9]+$'
    run xprop -display "$output" -root
    assert_failure
    assert_equal "$(ls -A "$TMPDIR")" ''
}

@test "with DISPLAY set the command runs on it, and no server starts" {
    stub Xvfb 'exit 1'
    DISPLAY=:7 run "$ROOT/tools/run/with-display.sh" sh -c 'echo "$DISPLAY"'
    assert_success
    assert_output ':7'
    assert_equal "$(calls_of Xvfb)" ''
}

@test "an Xvfb that cannot start fails the run with its own words, and the command never runs" {
    stub Xvfb 'echo "Fatal server error: no screens found" >&2; exit 1'
    run env -u DISPLAY "$ROOT/tools/run/with-display.sh" touch "$BATS_TEST_TMPDIR/ran"
    assert_failure
    assert_output --partial 'with-display: Xvfb to take clients'
    assert_output --partial 'Fatal server error: no screens found'
    [ ! -e "$BATS_TEST_TMPDIR/ran" ]
    assert_equal "$(ls -A "$TMPDIR")" ''
}

@test "a TERM sent to the wrapper ends it with 143, its server and folder gone" {
    env -u DISPLAY "$ROOT/tools/run/with-display.sh" sh -c 'echo "$DISPLAY" >"$0"; exec sleep 30' \
        "$BATS_TEST_TMPDIR/display" 3>&- &
    wrapper=$!
    for _ in $(seq 100); do [ -s "$BATS_TEST_TMPDIR/display" ] && break; sleep 0.1; done
    [ -s "$BATS_TEST_TMPDIR/display" ] || fail "the command never started"
    kill -TERM "$wrapper"
    status=0
    wait "$wrapper" || status=$?
    assert_equal "$status" 143
    run xprop -display "$(cat "$BATS_TEST_TMPDIR/display")" -root
    assert_failure
    assert_equal "$(ls -A "$TMPDIR")" ''
}
