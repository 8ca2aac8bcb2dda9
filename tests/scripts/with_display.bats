#!/usr/bin/env bats
# tools/run/with-display.sh, with the real Xvfb unless the case is about Xvfb itself: the command's
# exit status comes back as it was, signals included; with DISPLAY set the command runs on that
# display and no server starts; with none a private server starts for the command and goes with
# it, leaving nothing in TMPDIR; a signal to the wrapper ends the command before the server.

load ../support/script_stubs

setup() {
    setup_stubs
    export TMPDIR=$BATS_TEST_TMPDIR/tmp
    mkdir -p "$TMPDIR"
    wrapper=
}

# Whether process $1 still runs: a zombie, ended and waiting to be collected, does not. The
# private server is known by its process, not its display number, which another program's
# server may take as soon as it is free.
running() {
    [ -n "$(ps -o stat= -p "$1" | grep -v '^Z')" ]
}

# The private server the wrapper $1 started, while it runs.
server_of() {
    ps --ppid "$1" -o pid=,comm= | awk '$2 == "Xvfb" { print $1 }'
}

# A wrapper a case started in the background goes with the case, also when it is cut short.
teardown() {
    [ -z "$wrapper" ] || { kill -TERM "$wrapper" 2>/dev/null; wait "$wrapper" || true; }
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
    # The command prints its display and the pid of the server its wrapper started.
    run env -u DISPLAY "$ROOT/tools/run/with-display.sh" sh -c 'xprop -root >/dev/null &&
        echo "$DISPLAY $(ps --ppid "$PPID" -o pid=,comm= | awk "\$2 == \"Xvfb\" { print \$1 }")"'
    assert_success
    assert_output --regexp '^:[0-9]+ [0-9]+$'
    ! running "${output#* }" || fail "the private server still runs after the command"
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

@test "the command reads the wrapper's standard input" {
    run env -u DISPLAY sh -c 'echo "focus" | "$0" cat' "$ROOT/tools/run/with-display.sh"
    assert_success
    assert_output 'focus'
}

@test "a signal sent to the wrapper alone ends its command, then its server, and the wrapper dies of it" {
    # The command notes its pid and display, and whether the display is still there when a
    # signal ends it.
    cat >"$BATS_TEST_TMPDIR/command.sh" <<EOF
#!/bin/sh
echo \$\$ >"$BATS_TEST_TMPDIR/command"
sleep 30 &
ended() {
    ! xprop -root >/dev/null 2>&1 || echo "the display, as the command ended" >"$BATS_TEST_TMPDIR/seen"
    kill \$!
    exit 1
}
trap ended INT TERM HUP
echo "\$DISPLAY" >"$BATS_TEST_TMPDIR/display"
wait
EOF
    chmod +x "$BATS_TEST_TMPDIR/command.sh"
    # the signal | the status the wrapper ends with
    while read -r signal expected; do
        rm -f "$BATS_TEST_TMPDIR/display" "$BATS_TEST_TMPDIR/command" "$BATS_TEST_TMPDIR/seen"
        # As a terminal starts it: INT not ignored, as it is for a script's background job.
        env -u DISPLAY --default-signal=INT "$ROOT/tools/run/with-display.sh" \
            "$BATS_TEST_TMPDIR/command.sh" 3>&- &
        wrapper=$!
        for _ in $(seq 100); do [ -s "$BATS_TEST_TMPDIR/display" ] && break; sleep 0.1; done
        [ -s "$BATS_TEST_TMPDIR/display" ] || fail "$signal: the command never started"
        server=$(server_of "$wrapper")
        kill -s "$signal" "$wrapper"
        status=0
        wait "$wrapper" || status=$?
        wrapper=
        assert_equal "$signal $status" "$signal $expected"
        ! kill -0 "$(cat "$BATS_TEST_TMPDIR/command")" 2>/dev/null || fail "$signal: the command still runs"
        assert_equal "$signal $(cat "$BATS_TEST_TMPDIR/seen" 2>/dev/null)" "$signal the display, as the command ended"
        [ -n "$server" ] && ! running "$server" || fail "$signal: the private server still runs"
        assert_equal "$(ls -A "$TMPDIR")" ''
    done <<'CASES'
TERM 143
INT 130
HUP 129
CASES
}
