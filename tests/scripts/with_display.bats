#!/usr/bin/env bats
# tools/run/with-display.sh, with the real Xvfb unless the case is about Xvfb itself: the command's
# exit status comes back as it was, signals included; with DISPLAY set the command runs on that
# display and no server starts; with none a private server starts for the command and goes with
# it, leaving nothing in TMPDIR; a signal to the wrapper ends the command before the server.
# With --screens the lanes' servers are more of the same, each its own, named in CTest's resource file.

load ../support/script_stubs

setup() {
    setup_stubs
    export TMPDIR=$BATS_TEST_TMPDIR/tmp
    mkdir -p "$TMPDIR"
    wrapper=
}

# A wrapper a case started in the background goes with the case, also when it is cut short.
teardown() {
    [ -z "$wrapper" ] || { kill -TERM "$wrapper" 2>/dev/null; wait "$wrapper" || true; }
}

# The displays a resource file names, one a line, as ":N".
listed_displays() {
    grep -o '"id": "x[0-9]*"' "$1" | sed 's/.*"x\([0-9]*\)"/:\1/'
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
    run env -u DISPLAY "$ROOT/tools/run/with-display.sh" sh -c \
        'xprop -root >/dev/null && echo "$DISPLAY" && stat -c %n@%i@%.9Z "/tmp/.X11-unix/X${DISPLAY#:}"'
    assert_success
    assert_line --index 0 --regexp '^:[0-9]+$'
    assert_equal "${#lines[@]}" 2
    # Another run's server may take the number at once; this server's own socket must be gone.
    assert_gone "${lines[1]}"
    assert_equal "$(ls -A "$TMPDIR")" ''
}

@test "with --screens the lanes' servers are each the command's own, named in the resource file, and go with it" {
    screens_file=$BATS_TEST_TMPDIR/screens.json
    # with or without openbox | the screens asked for
    while IFS='|' read -r manager lanes; do
        run env -u DISPLAY -u LP_NUM_THREADS "$ROOT/tools/run/with-display.sh" $manager \
            --screens "$lanes" "$screens_file" sh -c '
            echo "$DISPLAY $LP_NUM_THREADS"
            stat -c "file %n@%i@%.9Z" "/tmp/.X11-unix/X${DISPLAY#:}" "/tmp/.X${DISPLAY#:}-lock" 2>/dev/null
            grep -o "\"id\": \"x[0-9]*\"" "$1" | sed "s/.*\"x\([0-9]*\)\"/:\1/" |
                while read -r lane; do
                    xprop -display "$lane" -root >/dev/null || echo "$lane does not answer"
                    xprop -display "$lane" -root _NET_SUPPORTING_WM_CHECK
                    stat -c "file %n@%i@%.9Z" "/tmp/.X11-unix/X${lane#:}" "/tmp/.X${lane#:}-lock" 2>/dev/null
                done
            true' sh "$screens_file"
        assert_success
        refute_output --partial 'does not answer'
        first=${lines[0]% *}
        assert_equal "${lines[0]#* }" "$((($(nproc) + lanes - 1) / lanes))"
        displays=$(listed_displays "$screens_file")
        assert_equal "$(echo "$displays" | sort -u | grep -vx "$first" | wc -l)" "$lanes"
        # Under openbox every lane has it, on the bare server none.
        assert_equal "$(printf '%s\n' "${lines[@]}" | grep -c 'window id')" \
            "$([ -n "$manager" ] && echo "$lanes" || echo 0)"
        files=$(printf '%s\n' "${lines[@]}" | sed -n 's/^file //p')
        [ "$(echo "$files" | grep -c X11-unix)" -eq "$((lanes + 1))" ] || fail "not every socket seen: $files"
        assert_gone "$files"
        assert_equal "$(ls -A "$TMPDIR")" ''
    done <<'CASES'
|3
--window-manager|2
CASES
}

@test "--screens takes a number" {
    run env -u DISPLAY "$ROOT/tools/run/with-display.sh" --screens many "$BATS_TEST_TMPDIR/s.json" true
    assert_failure 2
    assert_output "with-display: --screens takes a number of screens, not 'many'"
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

@test "a signal sent to the wrapper alone ends its command, then its servers, and the wrapper dies of it" {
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
            --screens 2 "$BATS_TEST_TMPDIR/screens.json" "$BATS_TEST_TMPDIR/command.sh" 3>&- &
        wrapper=$!
        for _ in $(seq 100); do [ -s "$BATS_TEST_TMPDIR/display" ] && break; sleep 0.1; done
        [ -s "$BATS_TEST_TMPDIR/display" ] || fail "$signal: the command never started"
        files=$(for display in $(cat "$BATS_TEST_TMPDIR/display") $(listed_displays "$BATS_TEST_TMPDIR/screens.json"); do
            server_files "$display"
        done)
        [ "$(echo "$files" | grep -c X11-unix)" -eq 3 ] || fail "$signal: not every socket seen: $files"
        kill -s "$signal" "$wrapper"
        status=0
        wait "$wrapper" || status=$?
        wrapper=
        assert_equal "$signal $status" "$signal $expected"
        ! kill -0 "$(cat "$BATS_TEST_TMPDIR/command")" 2>/dev/null || fail "$signal: the command still runs"
        assert_equal "$signal $(cat "$BATS_TEST_TMPDIR/seen" 2>/dev/null)" "$signal the display, as the command ended"
        assert_gone "$files"
        assert_equal "$(ls -A "$TMPDIR")" ''
    done <<'CASES'
TERM 143
INT 130
HUP 129
CASES
}
