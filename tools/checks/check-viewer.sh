#!/bin/sh
# Starts a viewer from an empty folder and checks it from outside: the wood texture under the
# window's centre, then ESC, which must end it with status 0 and nothing on standard error.
# Usage: check-viewer.sh WOOD_PROBE PROGRAM WOOD_PPM   (needs a display; see with-display.sh)
set -eu
probe=$1
program=$2
texture=$3
. "$(dirname "$0")/../run/temp-folder.sh"
work=$(temp_folder check-viewer)
trap 'rm -rf "$work"' EXIT

if ! (cd "$work" && "$probe" "$texture" "$program"); then
    echo "check-viewer: $program does not show $texture at its centre, or did not end cleanly" >&2
    exit 1
fi
echo "check-viewer: $program shows its wood, prints nothing and quits on ESC"
