#!/usr/bin/env bats
# tools/run/test-run.sh stopped by an interrupt as a terminal sends it (SIGINT to the run's whole
# process group) while a test runs: inside a script test whose case keeps a wrapper in the
# background, inside a viewer test on the bare server and inside one under openbox, each with its
# lanes' servers up beside the first. The run must end within 5 s as killed by SIGINT, start no
# test after it, leave no process of the run, no X server's socket or lock file, and remove its
# temporary root. The viewer cases run the real build ($BUILD_DIR).

load ../support/script_stubs

setup() {
    export TMPDIR=$BATS_TEST_TMPDIR/tmp
    mkdir -p "$TMPDIR"
    run_pid=
    # A CTest folder of two tests: a bats case that starts with-display.sh in the background, as
    # tests/scripts/with_display.bats does, and a test that must not start after the interrupt.
    stage=$BATS_TEST_TMPDIR/stage
    mkdir -p "$stage"
    cat >"$stage/background.bats" <<EOF
teardown() {
    [ -z "\${wrapper:-}" ] || { kill -TERM "\$wrapper" 2>/dev/null; wait "\$wrapper" || true; }
}
AT_TEST "a wrapper in the background" {
    env -u DISPLAY "$ROOT/tools/run/with-display.sh" sleep 30 &
    wrapper=\$!
    wait "\$wrapper"
}
EOF
    sed -i 's/^AT_TEST/@''test/' "$stage/background.bats"   # bats would take it for its own
    printf 'add_test(background_wrapper "bats" "%s")\nadd_test(after_it "true")\n' \
        "$stage/background.bats" >"$stage/CTestTestfile.cmake"
}

teardown() {
    [ -z "$run_pid" ] || { kill -s KILL -- "-$run_pid" 2>/dev/null; wait "$run_pid" || true; }
}

# "NAME COMMAND LINE" of each process in session $1, one a line. A zombie has ended: it waits
# only for its parent to collect its status, and that parent, when still running, is listed.
session_processes() {
    ps -s "$1" -o stat=,comm=,args= | awk '$1 !~ /^Z/' | sed 's/^[^ ]* *//; s/  */ /'
}

# The displays the processes of session $1 draw on (their DISPLAY), one a line.
session_displays() {
    for pid in $(ps -s "$1" -o pid=); do
        tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | sed -n 's/^DISPLAY=//p'
    done | sort -u
}

# The session of the run's own tests, when the run made one: the one its child leads (the
# other session a child leads is the watcher's).
inner_session() {
    ps --ppid "$run_pid" -o pid=,sid=,args= |
        awk '$1 == $2 && !/ --watch / { print $1; found = 1 } END { exit !found }'
}

# The run's watcher, once it runs.
watcher_of() {
    ps --ppid "$run_pid" -o pid=,args= | awk '/ --watch / { print $1; found = 1 } END { exit !found }'
}

# Starts the run with test-run.sh's arguments "$@" as from a terminal (INT not ignored, and
# nothing of this bats run in the environment) in a session of its own, and waits until a
# process of its tests matches the pattern $started; sets run_pid and inner. The run is killed
# when the shell of this case dies (a whole test run interrupted), and its watcher then ends it.
start_run() {
    : >"$BATS_TEST_TMPDIR/out"
    setsid setpriv --pdeathsig KILL env -i --default-signal=INT PATH="${PATH#"$BATS_LIBEXEC":}" HOME="$HOME" TMPDIR="$TMPDIR" \
        "$ROOT/tools/run/test-run.sh" "$@" >"$BATS_TEST_TMPDIR/out" 2>&1 &
    run_pid=$!
    inner=$run_pid
    for _ in $(seq 600); do
        [ "$inner" != "$run_pid" ] || inner=$(inner_session) || inner=$run_pid
        session_processes "$inner" | grep -Eq "$started" && break
        kill -0 "$run_pid" 2>/dev/null || break
        sleep 0.1
    done
    session_processes "$inner" | grep -Eq "$started" ||
        fail "$label: '$started' never ran within 60 s; the run said: $(cat "$BATS_TEST_TMPDIR/out")"
}

@test "an interrupt ends the run at once, as killed by SIGINT, with nothing left" {
    # what runs ; test-run.sh's arguments ; the process to wait for before the interrupt ; the
    # displays then in use (the first, the lanes', one of the test's own)
    while IFS=';' read -r label arguments started servers; do
        eval "set -- $arguments"
        start_run "$@"
        outer=$run_pid
        starts=$(grep -c ' Start ' "$BATS_TEST_TMPDIR/out")
        displays=$(session_displays "$inner")
        [ "$(echo "$displays" | grep -c .)" -eq "$servers" ] ||
            fail "$label: displays '$(echo $displays)' in use, not $servers"
        files=$(for display in $displays; do server_files "$display"; done)
        kill -s INT -- "-$run_pid"
        for _ in $(seq 50); do
            kill -0 "$run_pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -0 "$run_pid" 2>/dev/null && fail "$label: the run still went on 5 s after the interrupt"
        status=0
        wait "$run_pid" || status=$?
        run_pid=
        [ "$status" -eq 130 ] || fail "$label: the run ended with $status, not as killed by SIGINT (130)"
        [ "$(grep -c ' Start ' "$BATS_TEST_TMPDIR/out")" -eq "$starts" ] ||
            fail "$label: a test started after the interrupt: $(grep ' Start ' "$BATS_TEST_TMPDIR/out")"
        left=$(session_processes "$inner"; session_processes "$outer")
        [ -z "$left" ] || fail "$label: left running: $left"
        assert_gone "$files" "$label: "
        [ -z "$(ls -A "$TMPDIR")" ] || fail "$label: left in TMPDIR: $(ls -A "$TMPDIR")"
    done <<CASES
inside a script test;ctest --test-dir "$stage" -j 1;^sleep sleep 30;3
inside a viewer test on the bare server;ctest --test-dir "$BUILD_DIR" -j 2 -R '^Native/PlaceRun\.(PStarts|DragZooms)';^simple-demo ;3
inside a viewer test under openbox;--window-manager ctest --test-dir "$BUILD_DIR" -j 2 -R '^Native/PlaceRun\.(PStarts|DragZooms)';^simple-demo ;3
CASES
}

@test "a run killed with SIGKILL, which no trap sees, still ends its tests and removes its root" {
    # As a job runner's hard timeout does it: SIGKILL to the run's whole process group.
    label="killed"
    started='^sleep sleep 30'
    start_run ctest --test-dir "$stage" -j 1
    watcher=$(watcher_of) || fail "the run has no watcher"
    kill -s KILL -- "-$run_pid"
    wait "$run_pid" || true
    run_pid=
    for _ in $(seq 50); do
        left=$(session_processes "$inner"; session_processes "$watcher")
        [ -n "$left" ] || [ -n "$(ls -A "$TMPDIR")" ] || break
        sleep 0.1
    done
    [ -z "$left" ] || fail "5 s after the SIGKILL, left running: $left"
    [ -z "$(ls -A "$TMPDIR")" ] || fail "5 s after the SIGKILL, left in TMPDIR: $(ls -A "$TMPDIR")"
}

@test "a TMPDIR with a line break, which bats cannot take: said in one line, and the tests get one without" {
    where=$BATS_TEST_TMPDIR/where
    mkdir -p "$where"
    printf 'add_test(where "sh" "-c" "printf %%s \\"$TMPDIR\\" >%s/tmpdir")\n' "$where" \
        >"$where/CTestTestfile.cmake"
    newline="$TMPDIR/new
line"
    mkdir -p "$newline"
    TMPDIR=$newline run "$ROOT/tools/run/test-run.sh" ctest --test-dir "$where"
    assert_success
    assert_equal "$(grep -c '^test-run: TMPDIR holds a line break' <<<"$output")" 1
    given=$(cat "$where/tmpdir")
    case $given in /tmp/simple-demo-run-*) ;; *) fail "the tests got TMPDIR '$given'" ;; esac
    [ ! -e "$given" ] || fail "the run's folder $given is left"
}
