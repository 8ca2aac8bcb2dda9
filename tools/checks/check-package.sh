#!/bin/sh
# The Debian package as a user gets it: lintian finds nothing to warn about, apt installs it,
# its files are in order, its binary is hardened as Debian's own, /usr/bin/simple-demo started
# from an empty folder shows its wood and quits on ESC, and removing the package leaves none of
# its files behind.
# Usage: check-package.sh BUILD_DIR   (as root; a build with testing on; needs a display)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
. "$(dirname "$0")/../run/temp-folder.sh"
. "$(dirname "$0")/files-left.sh"
work=$(temp_folder check-package)
installed=false
# apt waits up to ten minutes for the dpkg lock another apt holds (a desktop's automatic updates).
wait_lock="-o DPkg::Lock::Timeout=600"
# A check that fails midway still takes the package off the machine.
cleanup() {
    if $installed; then
        DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq $wait_lock simple-demo >/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

set -- "$build"/simple-demo_*_*.deb
[ "$#" -eq 1 ] && [ -f "$1" ] || { echo "check-package: not one package in $build: $*" >&2; exit 1; }
deb=$1
TMPDIR="$work" lintian --fail-on error,warning "$deb" # its cache goes with $work

DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $wait_lock "$deb" >/dev/null
installed=true
dpkg -L simple-demo >"$work/files"
"$root/tools/checks/check-installed-files.sh" "" /usr "$(dpkg-deb -f "$deb" Version)"
"$root/tools/checks/check-hardening.sh" /usr/bin/simple-demo
"$root/tools/checks/check-viewer.sh" "$build/tools/wood-probe" /usr/bin/simple-demo \
    /usr/share/simple-demo/wood.ppm

DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq $wait_lock simple-demo >/dev/null
installed=false
files_left check-package "" "$work/files"
echo "check-package: $(basename "$deb") installs, runs and removes cleanly:" \
    "$(wc -l <"$work/files") paths installed, none left"
