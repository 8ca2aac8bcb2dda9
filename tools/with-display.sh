#!/bin/sh
# Runs a command with an X display: the current one, or a private virtual X server (Xvfb)
# started for the command and stopped after it. With --window-manager, openbox runs on the
# private server too, as on a desktop: it frames, places and focuses the windows.
#   with-display.sh [--window-manager] COMMAND...
set -eu
manager=false
if [ "${1:-}" = --window-manager ]; then
    manager=true
    shift
fi
if [ -n "${DISPLAY:-}" ]; then
    exec "$@"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/with-display.XXXXXX")
server=
wm=
stop() {
    [ -z "$wm" ] || { kill "$wm" 2>/dev/null || true; wait "$wm" 2>/dev/null || true; }
    [ -z "$server" ] || { kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; }
    rm -rf "$work"
}
trap stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

fail() {
    echo "with-display: $1" >&2
    sed 's/^/    /' "$2" >&2
    exit 1
}

# Xvfb picks a free display itself and writes its number once it accepts clients, so runs
# started at the same time never reach for the same one. By default an X server starts afresh
# whenever its last client leaves and drops connections that arrive meanwhile; -noreset keeps
# it up between one test's exit and the next test's start.
: >"$work/display"
Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
server=$!
tries=0
until [ "$(wc -l <"$work/display")" -ge 1 ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ] || ! kill -0 "$server" 2>/dev/null; then
        fail "Xvfb did not start within 10 s:" "$work/xvfb.log"
    fi
    sleep 0.1
done
DISPLAY=":$(cat "$work/display")"
export DISPLAY

# The window manager is ready once it has announced itself on the root window.
if $manager; then
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm=$!
    tries=0
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        tries=$((tries + 1))
        if [ "$tries" -gt 100 ] || ! kill -0 "$wm" 2>/dev/null; then
            fail "openbox did not take over $DISPLAY within 10 s:" "$work/openbox.log"
        fi
        sleep 0.1
    done
fi

status=0
"$@" || status=$?
exit "$status"
