#!/bin/sh
# Runs a command with an X display: the current one, or a private virtual X server (Xvfb)
# started for the command and stopped after it.
set -eu
if [ -n "${DISPLAY:-}" ]; then
    exec "$@"
fi

number=99
while [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; do
    number=$((number + 1))
done
Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true' EXIT INT TERM

tries=0
until [ -e "/tmp/.X11-unix/X$number" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ] || ! kill -0 "$server" 2>/dev/null; then
        echo "with-display: Xvfb :$number did not start" >&2
        exit 1
    fi
    sleep 0.1
done

export DISPLAY=":$number"
status=0
"$@" || status=$?
exit "$status"
