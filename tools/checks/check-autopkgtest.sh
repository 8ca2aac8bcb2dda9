#!/bin/sh
# Runs the package's autopkgtest (debian/tests) the way Debian's CI does: autopkgtest installs
# the given .deb, with what the tests depend on, in a testbed that is a fresh Debian root (its
# chroot server: nothing is installed on this machine itself), and runs each test there from a
# copy of this source tree. (Its unshare server would need an /etc/subuid range for root,
# which a machine does not have by default.)
# Usage: check-autopkgtest.sh DEB   (as root; needs the network to Debian's archive)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
. "$root/tools/run/temp-folder.sh"
. "$root/tools/checks/fresh-root.sh"
work=$(temp_folder autopkgtest)
on_exit 'remove_root "$work/root" && rm -rf "$work"'
started=$(date +%s)

# The testbed: a fresh root of this machine's own release, its /proc mounted.
fresh_root "$(machine_release)" "$work/root"
"$root/tools/checks/copy-sources.sh" "$work/src/simple-demo"

status=0
# The chroot server hands the environment on: the testbed has its own /tmp. A fresh root has no
# package lists: --apt-upgrade fetches them first.
TMPDIR=/tmp autopkgtest --apt-upgrade --output-dir "$work/out" "$deb" "$work/src/simple-demo" \
    -- chroot "$work/root" >"$work/autopkgtest.log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
    tail -n 80 "$work/autopkgtest.log" >&2
    echo "check-autopkgtest: autopkgtest failed with status $status on $(basename "$deb")" >&2
    exit 1
fi
# What each test checked, in the checks' own lines.
grep -h '^check-' "$work"/out/*-stdout || true
passed=$(grep -c ' PASS$' "$work/out/summary" || true)
[ "$passed" -gt 0 ] || { cat "$work/out/summary" >&2; echo "check-autopkgtest: no test passed" >&2; exit 1; }
echo "check-autopkgtest: $(basename "$deb"): $passed of $(wc -l <"$work/out/summary") autopkgtest tests passed ($(($(date +%s) - started)) s)"
