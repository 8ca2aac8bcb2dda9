#!/usr/bin/env bats
# The real viewer ($BUILD_DIR/simple-demo) on a private X server that goes away under it, at each
# moment of its life. Whenever the display had been opened, the viewer ends within a second of
# the server's end, with status 1 and one line of its own naming the display, its control bytes
# shown as '?'; before that, the toolkit's line about a display it cannot open is as right.
# Events are sent with the viewer driver ($BUILD_DIR/tools/viewer-driver).

load ../support/script_stubs

# How long the viewer may take to end once its server is told to end.
exit_bound_ms=1000
# Kills spread across start-up, from the viewer's start to past the start of its event loop,
# which comes at about a third of the time the driver takes to see its first frame: window
# creation takes a fifth to a third of the time before the loop, so several land inside it.
startup_runs=40

setup() {
    server=
    viewer=
    driver=
    runs=0
    slowest_ms=0
    lines=
}

teardown() {
    [ -z "$driver" ] || { kill -KILL "$driver" 2>/dev/null || true; wait "$driver" || true; }
    [ -z "$viewer" ] || { kill -KILL "$viewer" 2>/dev/null || true; wait "$viewer" || true; }
    [ -z "$server" ] || { kill -KILL "$server" 2>/dev/null || true; wait "$server" || true; }
}

# The time in milliseconds since the epoch, without a process.
now_ms() {
    local t=${EPOCHREALTIME/[.,]/}
    echo $((t / 1000))
}

# Starts a private server on a display number of its own. The number is picked high and at
# random, where no server that takes the lowest free number goes, so that no other server takes
# it once this one has ended and the viewer cannot reach someone else's display. Sets $display
# (for the tools) and $viewer_display, the same display under a name holding control bytes, with
# $shown_display, that name as the viewer's line must print it.
start_server() {
    local number ready=$BATS_TEST_TMPDIR/ready
    for _ in $(seq 10); do
        number=$((1000 + RANDOM % 29000))
        : >"$ready"
        Xvfb ":$number" -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp \
            3>"$ready" >/dev/null 2>&1 &
        server=$!
        for _ in $(seq 1000); do
            [ -s "$ready" ] && break
            [ -e "/proc/$server/stat" ] && [ "$(process_state "$server")" != Z ] || break
            sleep 0.01
        done
        if [ -s "$ready" ]; then
            display=:$number
            viewer_display=unix/lost$'\e'host$'\x7f':$number
            shown_display=unix/lost?host?:$number
            return
        fi
        kill -KILL "$server" 2>/dev/null || true # ended (the number was taken) or not ready in 10 s
        wait "$server" || true
        server=
    done
    fail "no private Xvfb took clients on any of 10 display numbers"
}

# The one-letter state of process $1 (R, S, D, Z...), from /proc/PID/stat.
process_state() {
    local stat
    read -r stat 2>/dev/null <"/proc/$1/stat" || return 0
    stat=${stat##*) }
    echo "${stat%% *}"
}

# Starts the viewer on the server, in a folder of the run's own with a cold shader cache.
start_viewer() {
    runs=$((runs + 1))
    run_folder=$BATS_TEST_TMPDIR/run$runs
    mkdir -p "$run_folder/cache"
    (cd "$run_folder" && exec env DISPLAY="$viewer_display" XDG_CACHE_HOME="$run_folder/cache" \
        "$BUILD_DIR/simple-demo") 2>"$run_folder/errors" &
    viewer=$!
}

# Runs the viewer driver in the background on the server, with the commands given, its output
# in the run's folder.
start_driver() {
    DISPLAY=$display "$BUILD_DIR/tools/viewer-driver" "$@" >"$run_folder/driver" 2>&1 &
    driver=$!
}

# Waits up to $2 seconds for the driver's output to hold a line starting with $1.
await_driver() {
    for _ in $(seq $(($2 * 100))); do
        grep -q "^$1" "$run_folder/driver" && return
        [ "$(process_state "$driver")" != Z ] && [ -e "/proc/$driver" ] || break
        sleep 0.01
    done
    grep -q "^$1" "$run_folder/driver" ||
        fail "the driver did not get to \"$1\" within $2 s: $(cat "$run_folder/driver")"
}

# Where a process that did not end stood: its state, and each thread's kernel wait channel and
# stack.
where_it_stood() {
    local task
    echo "state $(process_state "$1")"
    for task in "/proc/$1/task/"*; do
        echo "thread ${task##*/} ($(cat "$task/comm" 2>/dev/null)): wchan $(cat "$task/wchan" \
            2>/dev/null); stack: $(tr '\n' ' ' <"$task/stack" 2>&1)"
    done
}

# Ends the server and waits for the viewer to end, at most $exit_bound_ms; then checks that it
# ended with status 1 and that its standard error is exactly the viewer's line, or the toolkit's
# when $2 is "yes" (a server ended before the viewer may have reached it). $1 names the moment.
# A viewer still running is reported with where it stood, then killed.
lose_display() {
    local moment=$1 early=${2:-no} killed ended status=0 errors
    killed=$(now_ms)
    kill -TERM "$server"
    while [ -e "/proc/$viewer" ] && [ "$(process_state "$viewer")" != Z ]; do
        if [ $(($(now_ms) - killed)) -gt "$exit_bound_ms" ]; then
            local stood
            stood=$(where_it_stood "$viewer")
            kill -KILL "$viewer"
            fail "$moment, run $runs: the viewer did not end within $exit_bound_ms ms of its" \
                "server's end; it stood at: $stood; its standard error: $(cat "$run_folder/errors")"
        fi
        sleep 0.005
    done
    ended=$(now_ms)
    wait "$viewer" || status=$?
    viewer=
    wait "$server" || true
    server=
    [ -z "$driver" ] || { kill -KILL "$driver" 2>/dev/null || true; wait "$driver" || true; driver=; }
    [ $((ended - killed)) -le "$slowest_ms" ] || slowest_ms=$((ended - killed))
    errors=$(cat "$run_folder/errors"; echo .)
    errors=${errors%.}
    local ours="simple-demo: lost the connection to the X display $shown_display"$'\n'
    local toolkit="freeglut ($BUILD_DIR/simple-demo): failed to open display '$viewer_display'"$'\n'
    if [ "$errors" = "$ours" ]; then
        lines="$lines ours"
    elif [ "$errors" = "$toolkit" ] && [ "$early" = yes ]; then
        lines="$lines toolkit's" # the server ended before the viewer reached it
    else
        fail "$moment, run $runs: the viewer's standard error is not the one line expected" \
            "(\"$ours\"): \"$errors\" (it ended with status $status)"
    fi
    [ "$status" -eq 1 ] ||
        fail "$moment, run $runs: the viewer ended with status $status, not 1; it printed: $errors"
}

# What the runs of a moment printed and how long the slowest took to end, for the TAP log.
report() {
    local line summary=
    for line in ours "toolkit's"; do
        local count
        count=$(grep -o "$line" <<<"$lines" | wc -l)
        [ "$count" -eq 0 ] || summary="$summary, $count with the $line line"
    done
    echo "# $1: $runs runs$summary; slowest end ${slowest_ms} ms after the kill" >&3
}

# The moments, each with what it takes the viewer there before the server is ended.
reach() {
    case $1 in
    idle) # a frame on screen, nothing asked of the viewer
        DISPLAY=$display "$BUILD_DIR/tools/viewer-driver" attach >"$run_folder/driver" 2>&1 ||
            fail "the viewer's window did not show: $(cat "$run_folder/driver")"
        ;;
    sliding) # the teapot sliding, the driver watching the frames change
        start_driver attach focus "key p" change-from response change-from change-from \
            change-from change-from change-from
        await_driver response 30
        ;;
    dragging) # the middle button held, the pointer moving, the view zooming with it
        start_driver attach "move 250 250" "press 2" "move 250 270" changed response \
            "move 250 290" changed "move 250 310" changed "move 250 330" changed \
            "move 250 350" changed "move 250 370" changed "move 250 390" changed
        await_driver response 30
        ;;
    esac
}

@test "a display lost before the viewer opens it: the toolkit's line or the viewer's, status 1" {
    start_server
    start_viewer
    lose_display "before the display is opened" yes
    report "before the display is opened"
}

@test "a display lost during start-up, window creation among it: one line, status 1, at once" {
    # How long start-up takes here: from the start until the window shows a frame.
    start_server
    local started
    started=$(now_ms)
    start_viewer
    reach idle
    local span=$(($(now_ms) - started))
    lose_display "during start-up"
    local i offset
    for i in $(seq 0 $((startup_runs - 1))); do
        offset=$((i * span / 3 / (startup_runs - 8))) # the last few in the event loop
        start_server
        start_viewer
        sleep "$((offset / 1000)).$(printf %03d $((offset % 1000)))"
        lose_display "during start-up" yes
    done
    report "during start-up (kills 0 to $offset ms after the start)"
}

@test "a display lost while the viewer idles, the teapot slides or a drag zooms: one line, status 1" {
    local moment
    for moment in idle sliding dragging; do
        runs=0
        slowest_ms=0
        lines=
        start_server
        start_viewer
        reach "$moment"
        lose_display "$moment"
        report "$moment"
    done
}

@test "what the GL driver prints while the window is made still comes out when the display stays" {
    # Start-up's messages are held back until the window is made, so that a loss there can drop
    # them; Mesa, asked to report with LIBGL_DEBUG, speaks while the window is made (its loader,
    # its configuration files: which lines, differs between Mesa's releases).
    start_server
    LIBGL_DEBUG=verbose start_viewer
    reach idle
    grep -q '^libGL: ' "$run_folder/errors" ||
        fail "Mesa's lines, printed while the window was made, did not come out: $(cat "$run_folder/errors")"
}
