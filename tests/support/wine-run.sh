#!/bin/sh
# What the Windows checks of one run share, as a CTest fixture: `setup` unpacks the Windows
# build's zip into a folder of its own, as a user would, and makes a private Wine (a fresh
# prefix, its server started) before them; `cleanup` ends the server and removes both after
# them. With no zip or no Wine there is nothing to make, and the checks report themselves
# skipped. The Wine's prefix lives in $TMPDIR/simple-demo-wine-run, its server socket in
# /tmp/.wine-UID (Wine runs without TMPDIR, below); should the run be cut short, the server ends
# by itself 20 s after its last program, and tools/run/test-run.sh ends it with the run.
#   wine-run.sh setup ZIP FOLDER | wine-run.sh cleanup FOLDER
set -eu
run=${TMPDIR:-/tmp}/simple-demo-wine-run
# Wine runs without TMPDIR: Wine 10's server and programs (Debian 13) abort with "free(): invalid
# pointer" whenever it is set, even empty; Wine 8's (Debian 12) kept their socket in it.
unset TMPDIR
export WINEPREFIX="$run/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

case "$1" in
setup)
    zip=$2 unpacked=$3
    rm -rf "$unpacked"
    if [ ! -f "$zip" ] || ! command -v wine >/dev/null; then
        echo "wine-run: no $zip or no wine: nothing to make; the Windows checks report themselves skipped"
        exit 0
    fi
    mkdir -p "$unpacked"
    (cd "$unpacked" && cmake -E tar xf "$zip")
    echo "wine-run: unpacked $zip into $unpacked"
    rm -rf "$run"
    mkdir -p "$WINEPREFIX"
    # No output of ours is held by Wine's processes, so that CTest sees this step end: theirs
    # goes to a log, shown when a step fails.
    if ! "$wineserver" -p20 </dev/null >"$run/wine.log" 2>&1; then
        echo "wine-run: the Wine server did not start:" >&2
        cat "$run/wine.log" >&2
        exit 1
    fi
    if ! timeout 120 wine wineboot --init </dev/null >>"$run/wine.log" 2>&1; then
        echo "wine-run: wineboot --init failed or did not finish within 120 s:" >&2
        cat "$run/wine.log" >&2
        exit 1
    fi
    echo "wine-run: made $WINEPREFIX"
    ;;
cleanup)
    rm -rf "$2"
    [ -d "$run" ] || exit 0
    if [ -d "$WINEPREFIX" ]; then
        "$wineserver" -k 2>/dev/null || true
        timeout 20 "$wineserver" -w || echo "wine-run: the Wine server did not end within 20 s" >&2
        # Upstream Wine keeps its socket in /tmp/.wine-UID/server-DEV-INODE of the prefix.
        upstream=/tmp/.wine-$(id -u)
        rm -rf "$upstream/server-$(stat -c %D "$WINEPREFIX")-$(printf %x "$(stat -c %i "$WINEPREFIX")")"
        rmdir "$upstream" 2>/dev/null || true
    fi
    rm -rf "$run"
    echo "wine-run: removed $run"
    ;;
*)
    echo "usage: wine-run.sh setup ZIP FOLDER | wine-run.sh cleanup FOLDER" >&2
    exit 2
    ;;
esac
