#!/bin/sh
# Starts a viewer from an empty folder and checks it from outside: the wood texture under the
# window's centre, nothing on standard error, and exit status 0 after ESC.
# Usage: check-viewer.sh WOOD_PROBE PROGRAM WOOD_PPM   (needs a display; see with-display.sh)
set -eu
probe=$1
program=$2
texture=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/check-viewer-XXXXXX")
viewer=
trap '[ -z "$viewer" ] || kill "$viewer" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir "$work/empty"

(cd "$work/empty" && exec "$program" 2>"$work/stderr") &
viewer=$!
if ! "$probe" "$texture"; then
    echo "check-viewer: $program does not show $texture at its centre" >&2
    cat "$work/stderr" >&2
    exit 1
fi

# ESC was pressed; the viewer has 5 s to end by itself before it is stopped (status 143).
(sleep 5 && kill "$viewer" 2>/dev/null) &
watchdog=$!
status=0
wait "$viewer" || status=$?
viewer=
kill "$watchdog" 2>/dev/null || true

failed=0
if [ "$status" -ne 0 ]; then
    echo "check-viewer: $program ended with status $status after ESC (143: still running 5 s on)" >&2
    failed=1
fi
if [ -s "$work/stderr" ]; then
    echo "check-viewer: $program wrote on standard error:" >&2
    cat "$work/stderr" >&2
    failed=1
fi
[ "$failed" -eq 0 ] && echo "check-viewer: $program shows its wood, prints nothing and quits on ESC"
exit "$failed"
