#!/bin/sh
# The README's two commands on a Debian machine with nothing but apt: a fresh bookworm root
# made by mmdebstrap, with recommended packages turned off as on many small systems, so that a
# package our lists forget is not brought in by another's recommendation. The source tree is
# copied in; ./test runs there, then ./run under a virtual display, ended by ESC from the viewer
# driver, which must see status 0. Nothing is cached between runs: every package is installed
# afresh by the two commands themselves.
# Usage: check-fresh.sh   (as root; needs the network to Debian's archive)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$(dirname "$0")/../run/temp-folder.sh"
work=$(temp_folder check-fresh)
chroot=$work/root
cleanup() {
    if mountpoint -q "$chroot/proc"; then
        umount "$chroot/proc"
    fi
    # Never remove a tree that still has the machine's /proc in it.
    mountpoint -q "$chroot/proc" || rm -rf "$work"
}
trap cleanup EXIT

# The machine's own Debian sources, so the root sees the same archive and suites.
sources=
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] && grep -q debian-archive-keyring "$file" && sources="$sources $file"
done
[ -n "$sources" ] || { echo "check-fresh: no Debian sources signed by debian-archive-keyring in /etc/apt" >&2; exit 1; }
# shellcheck disable=SC2086 # one argument per sources file
mmdebstrap --quiet --variant=apt --aptopt='APT::Install-Recommends "false"' bookworm "$chroot" $sources

"$root/tools/checks/copy-sources.sh" "$chroot/src"
# The viewer finds its texture from /proc/self/exe.
mount -t proc proc "$chroot/proc"
in_root() {
    chroot "$chroot" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root TMPDIR=/tmp \
        LANG=C.UTF-8 sh -c "cd /src && $1"
}

# in_root's status, which a pipe into tee would lose, goes into a file.
{ in_root ./test 2>&1 || echo "$?" >"$work/test.failed"; } | tee "$work/test.log"
[ ! -f "$work/test.failed" ] || { echo "check-fresh: ./test failed in the fresh root" >&2; exit 1; }
ran=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$work/test.log" | head -n 1)
[ "${ran:-0}" -gt 0 ] || { echo "check-fresh: ./test ran no test" >&2; exit 1; }
echo "check-fresh: ./test passed in a fresh bookworm root with recommends off: $ran tests"

# ./run, in the display wrapper the tests use; the driver the tests built waits for the window
# that ./run opens once it has built the viewer, presses ESC, and wants status 0 and nothing on
# standard error.
in_root 'env -u DISPLAY tools/run/with-display.sh build/tools/viewer-driver --window-wait 600 \
    --response-ms 200 "start ./run" focus "quit 30"' ||
    { echo "check-fresh: ./run did not show its window and quit on ESC with status 0" >&2; exit 1; }
echo "check-fresh: ./run in the same root: 1 window shown, ended by ESC with status 0"
