#!/bin/sh
# The README's two commands on a Debian machine with nothing but apt, on each release named
# (Debian 12 bookworm and Debian 13 trixie unless told): a fresh root of that release made by
# mmdebstrap, with recommended packages turned off as on many small systems, so that a package
# our lists forget is not brought in by another's recommendation. The source tree is copied in;
# ./test runs there, then ./run under a virtual display, ended by ESC from the viewer driver,
# which must see status 0. Nothing is cached between runs: every package is installed afresh by
# the two commands themselves. One root at a time, removed before the next.
# Usage: check-fresh.sh [RELEASE...]   (as root; needs the network to Debian's archive)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$(dirname "$0")/../run/temp-folder.sh"
. "$(dirname "$0")/fresh-root.sh"
[ "$#" -gt 0 ] || set -- bookworm trixie
work=$(temp_folder check-fresh)
chroot=$work/root
on_exit 'remove_root "$chroot" && rm -rf "$work"'

# fresh_check RELEASE: both commands in a fresh root of RELEASE, then the root removed.
fresh_check() {
    started=$(date +%s)
    fresh_root "$1" "$chroot"
    "$root/tools/checks/copy-sources.sh" "$chroot/src"

    # in_root's status, which a pipe into tee would lose, goes into a file.
    rm -f "$work/test.failed"
    { in_root "$chroot" /src ./test 2>&1 || echo "$?" >"$work/test.failed"; } | tee "$work/test.log"
    [ ! -f "$work/test.failed" ] || { echo "check-fresh: ./test failed in the fresh $1 root" >&2; exit 1; }
    ran=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$work/test.log" | head -n 1)
    [ "${ran:-0}" -gt 0 ] || { echo "check-fresh: ./test ran no test in the fresh $1 root" >&2; exit 1; }
    echo "check-fresh: ./test passed in a fresh $1 root with recommends off: $ran tests"

    # ./run, in the display wrapper the tests use; the driver the tests built waits for the
    # window that ./run opens once it has built the viewer, presses ESC, and wants status 0 and
    # nothing on standard error.
    in_root "$chroot" /src 'env -u DISPLAY tools/run/with-display.sh build/tools/viewer-driver --window-wait 600 \
        --response-ms 200 "start ./run" focus "quit 30"' ||
        { echo "check-fresh: ./run did not show its window and quit on ESC with status 0 in the $1 root" >&2; exit 1; }
    echo "check-fresh: ./run in the same $1 root: 1 window shown, ended by ESC with status 0"
    remove_root "$chroot"
    echo "check-fresh: $1 done in $(($(date +%s) - started)) s"
}

for release; do
    fresh_check "$release"
done
