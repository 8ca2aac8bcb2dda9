#!/bin/sh
# Runs a command with an X display: the current one, or a private virtual X server (Xvfb)
# started for the command and stopped after it. With --window-manager, openbox runs on the
# private server too, as on a desktop: it frames, places and focuses the windows. The command
# starts only once the server, and openbox, are ready; each wait has a bound and, when it runs
# out, fails with one line saying what it waited for and what it saw.
# With --screens N FILE, N more private servers start beside the first, the lanes, each made
# ready as the first is (openbox included), and FILE is written as CTest's resource file naming
# them: resource "screens", one slot each, id "x" and the server's display number. A test that
# asks for one (RESOURCE_GROUPS screens:1) draws there alone; DISPLAY stays the first server,
# for what draws nothing. With many viewers at once, each viewer's llvmpipe gets a lane's share
# of the cores (LP_NUM_THREADS), unless told otherwise.
#   with-display.sh [--window-manager] [--screens N FILE] COMMAND...
set -eu
manager=false
lanes=0
screens_file=
while :; do
    case "${1:-}" in
    --window-manager) manager=true ;;
    --screens)
        lanes=${2:-} screens_file=${3:-}
        shift 2
        ;;
    *) break ;;
    esac
    shift
done
case "$lanes" in '' | *[!0-9]*)
    echo "with-display: --screens takes a number of screens, not '$lanes'" >&2
    exit 2
    ;;
esac
if [ -n "${DISPLAY:-}" ] && [ "$lanes" -eq 0 ]; then
    exec "$@"
fi

. "$(dirname "$0")/temp-folder.sh"
work=$(temp_folder with-display)
server=
wm=
probe=
waker=
command=
lane_wrappers=
stop() {
    # The lanes' wrappers end their own servers, side by side.
    for lane in $lane_wrappers; do kill "$lane" 2>/dev/null || true; done
    for lane in $lane_wrappers; do wait "$lane" 2>/dev/null || true; done
    [ -z "$probe" ] || { kill "$probe" 2>/dev/null || true; wait "$probe" 2>/dev/null || true; }
    [ -z "$waker" ] || { kill "$waker" 2>/dev/null || true; wait "$waker" 2>/dev/null || true; }
    [ -z "$wm" ] || { kill "$wm" 2>/dev/null || true; wait "$wm" 2>/dev/null || true; }
    [ -z "$server" ] || { kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; }
    rm -rf "$work"
}
# On INT, TERM or HUP the command is ended first, and only then the server, so that nothing of
# the command reaches for a display number another program may take next; then the wrapper
# dies of that same signal. A signal sent to the whole process group (Ctrl-C) reached the
# command too; one sent to the wrapper alone is passed on after 0.5 s, and a command still
# running 3 s after the signal is killed.
interrupted() {
    trap '' INT TERM HUP
    if [ -n "$command" ]; then
        ticks=0
        while kill -0 "$command" 2>/dev/null && [ "$ticks" -lt 30 ]; do
            [ "$ticks" -ne 5 ] || kill -"$1" "$command" 2>/dev/null || true
            sleep 0.1
            ticks=$((ticks + 1))
        done
        kill -KILL "$command" 2>/dev/null || true
        wait "$command" 2>/dev/null || true
    fi
    stop
    trap - EXIT "$1"
    kill -"$1" $$
}
trap stop EXIT
trap 'interrupted INT' INT
trap 'interrupted TERM' TERM
trap 'interrupted HUP' HUP

fail() {
    echo "with-display: $1" >&2
    sed 's/^/    /' "$2" >&2
    exit 1
}

# Each lane is this wrapper again, with no DISPLAY, holding its server up until it is ended: its
# command writes the display's number and sleeps. They start first, and get ready side by side
# with the first server.
for lane in $(seq "$lanes"); do
    : >"$work/lane-$lane"
    env -u DISPLAY --default-signal=INT,QUIT "$0" $($manager && echo --window-manager) \
        sh -c 'echo "${DISPLAY#:}" >"$1"; exec sleep 2147483647' lane "$work/lane-$lane" \
        </dev/null >"$work/lane-$lane.log" 2>&1 &
    lane_wrappers="$lane_wrappers $!"
done

# Xvfb picks a free display itself and writes its number once it accepts clients, so runs
# started at the same time never reach for the same one. By default an X server starts afresh
# whenever its last client leaves and drops connections that arrive meanwhile; -noreset keeps
# it up between one test's exit and the next test's start.
: >"$work/display"
Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
server=$!

# Waits until the shell condition $1 holds, for $2 seconds at most, while process $3 runs. On
# timeout it fails with one line: what it waited for ($4), for how long, and what it saw ($seen,
# which the condition may set). If the process ends first, its log ($5) is shown.
wait_for() {
    deadline=$(($(date +%s) + $2))
    seen="nothing"
    until eval "$1"; do
        if ! kill -0 "$3" 2>/dev/null; then
            fail "$4: the process it needs ended first; its messages:" "$5"
        fi
        if [ "$(date +%s)" -ge "$deadline" ]; then
            echo "with-display: $4: not done within $2 s (saw: $seen)" >&2
            exit 1
        fi
        sleep 0.1
    done
}

# Xvfb picks a free display itself and writes its number once it accepts clients.
wait_for '[ "$(wc -l <"$work/display")" -ge 1 ]' 30 "$server" "Xvfb to take clients" \
    "$work/xvfb.log"
DISPLAY=":$(cat "$work/display")"
export DISPLAY

# openbox 3.6.1 as Debian 13 builds it can leave an event it has already read unhandled in its
# queue until some other event arrives: a window's map request that came while it started (seen
# with three servers starting at once: the probe still unframed after 30 s, framed at once after
# a change to the root window), or a button press on a window, which its passive grab for
# click-to-focus then holds, freezing the pointer (seen once: a viewer's drag not seen for 10
# s). wake: changes a property of the root window, of which openbox is told at once.
wake() {
    xprop -root -f _WITH_DISPLAY_WAKE 32c -set _WITH_DISPLAY_WAKE 1 2>/dev/null
}

# Whether the probe window has been framed by the window manager: it has a parent other than
# the root window, and the frame's extents are published on it. Until then each look wakes
# openbox.
framed() {
    parent=$(xwininfo -tree -name "$probe_title" 2>/dev/null | sed -n 's/^ *Parent window id: //p')
    extents=$(xprop -name "$probe_title" _NET_FRAME_EXTENTS 2>/dev/null)
    seen="parent ${parent:-none}; ${extents:-no _NET_FRAME_EXTENTS}"
    case "$parent" in
    '' | *'(the root window)'*) ;;
    *) case "$extents" in *' = '*) return 0 ;; esac ;;
    esac
    wake || true
    return 1
}

announced() {
    seen=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>&1)
    case "$seen" in *'window id'*) return 0 ;; *) return 1 ;; esac
}

if $manager; then
    # In a fresh system, fontconfig has no cache yet for the X11 font folders; openbox would
    # build it while drawing its first frame, that is while the first test waits for its window.
    # Two fc-cache at once fail to write the same cache ("failed to write cache", seen with
    # the lanes starting together in a fresh Debian 13 root): each holds a lock on the system's
    # cache folder while it runs, which any user can take.
    lock=/var/cache/fontconfig
    [ -d "$lock" ] || lock=/
    status=0
    timeout 300 flock "$lock" fc-cache >"$work/fc-cache.log" 2>&1 || status=$?
    [ "$status" -ne 124 ] || fail "fc-cache did not finish within 300 s; its messages:" "$work/fc-cache.log"
    [ "$status" -eq 0 ] || fail "fc-cache failed with status $status; its messages:" "$work/fc-cache.log"
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm=$!
    wait_for announced 30 "$wm" "openbox to announce itself on $DISPLAY" "$work/openbox.log"
    # Announced is not ready: ready means it has managed a window. A small titled probe window
    # is mapped, framed by openbox (reparented, _NET_FRAME_EXTENTS set) and closed again.
    probe_title="with-display probe $$"
    xmessage -title "$probe_title" -fn fixed -geometry 120x40+0+0 probe >"$work/probe.log" 2>&1 &
    probe=$!
    wait_for framed 30 "$probe" "openbox to frame a probe window on $DISPLAY" "$work/probe.log"
    kill "$probe" 2>/dev/null
    wait "$probe" 2>/dev/null || true
    probe=
    # While the command runs, openbox is woken 4 times a second: an event it left unhandled
    # waits a quarter of a second at most.
    (
        trap 'kill "$pause" 2>/dev/null; exit 0' TERM
        while wake; do
            sleep 0.25 &
            pause=$!
            wait "$pause"
        done
    ) </dev/null >/dev/null 2>&1 &
    waker=$!
fi

# The lanes, once each says its display (each lane's own waits have their bounds), named in
# the resource file.
if [ "$lanes" -gt 0 ]; then
    lane=0
    for wrapper in $lane_wrappers; do
        lane=$((lane + 1))
        wait_for '[ -s "$work/lane-$lane" ]' 360 "$wrapper" "the screen of lane $lane" \
            "$work/lane-$lane.log"
    done
    {
        printf '{"version": {"major": 1, "minor": 0}, "local": [{"screens": ['
        separator=
        for lane in $(seq "$lanes"); do
            printf '%s{"id": "x%s", "slots": 1}' "$separator" "$(cat "$work/lane-$lane")"
            separator=', '
        done
        printf ']}]}\n'
    } >"$screens_file"
    LP_NUM_THREADS=${LP_NUM_THREADS:-$((($(nproc) + lanes - 1) / lanes))}
    export LP_NUM_THREADS
fi

# The command runs as a job the wrapper waits for, so that a signal reaches the wrapper's trap
# at once, not when the command ends. A shell script's jobs start with INT and QUIT ignored and
# standard input on /dev/null: env gives them back their default and the command the wrapper's
# standard input (the viewer driver can read its commands there).
{ command exec 3<&0; } 2>/dev/null || exec 3</dev/null # (with none, /dev/null)
env --default-signal=INT,QUIT "$@" <&3 3<&- &
command=$!
exec 3<&-
status=0
wait "$command" || status=$?
command=
exit "$status"
