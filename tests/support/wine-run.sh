#!/bin/sh
# What the Windows checks of one run share, as a CTest fixture: `setup` unpacks the Windows
# build's zip into a folder of its own, as a user would, and makes a private Wine (a fresh
# prefix, its server ended once the prefix is written out) before them; `cleanup` ends its
# server and those of the lanes' copies of it, and removes them all after them. With no zip or
# no Wine there is nothing to make, and the checks report themselves skipped. The Wine's prefix
# lives in $TMPDIR/simple-demo-wine-run, and each lane's copy (made by the lane's first Windows
# check, see tests/windows_end_to_end_test.cpp) in $TMPDIR/simple-demo-wine-LANE; their server
# sockets are in /tmp/.wine-UID (Wine runs without TMPDIR, below). Should the run be cut short,
# a server ends by itself after its last program, and tools/run/test-run.sh ends it with the run.
#   wine-run.sh setup ZIP FOLDER | wine-run.sh cleanup FOLDER
set -eu
root=${TMPDIR:-/tmp}
run=$root/simple-demo-wine-run
# Wine runs without TMPDIR: Wine 10's server and programs (Debian 13) abort with "free(): invalid
# pointer" whenever it is set, even empty; Wine 8's (Debian 12) kept their socket in it.
unset TMPDIR
export WINEPREFIX="$run/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

# Ends the server of the Wine in folder $1 and removes the folder.
remove_wine() {
    if [ -d "$1/prefix" ]; then
        WINEPREFIX=$1/prefix "$wineserver" -k 2>/dev/null || true
        WINEPREFIX=$1/prefix timeout 20 "$wineserver" -w ||
            echo "wine-run: the Wine server of $1 did not end within 20 s" >&2
        # Wine keeps its socket in /tmp/.wine-UID/server-DEV-INODE of the prefix.
        upstream=/tmp/.wine-$(id -u)
        rm -rf "$upstream/server-$(stat -c %D "$1/prefix")-$(printf %x "$(stat -c %i "$1/prefix")")"
        rmdir "$upstream" 2>/dev/null || true
    fi
    rm -rf "$1"
}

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
    # The server holds the registry until it ends: ended, it writes it into the prefix, which
    # the lanes' Wines are copied from.
    "$wineserver" -k 2>/dev/null || true
    if ! timeout 20 "$wineserver" -w; then
        echo "wine-run: the Wine server did not end within 20 s of making $WINEPREFIX" >&2
        exit 1
    fi
    echo "wine-run: made $WINEPREFIX"
    ;;
cleanup)
    rm -rf "$2"
    for wine in "$root"/simple-demo-wine-*; do
        [ -d "$wine" ] || continue
        remove_wine "$wine"
        echo "wine-run: removed $wine"
    done
    ;;
*)
    echo "usage: wine-run.sh setup ZIP FOLDER | wine-run.sh cleanup FOLDER" >&2
    exit 2
    ;;
esac
