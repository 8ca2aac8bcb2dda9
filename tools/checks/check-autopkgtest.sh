#!/bin/sh
# Runs the package's autopkgtest (debian/tests) the way Debian's CI does: autopkgtest installs
# the given .deb, with what the tests depend on, in a testbed unpacked from a fresh Debian root
# (its unshare server: namespaces of its own, nothing mounted or installed on this machine),
# and runs each test there from a copy of this source tree.
# Usage: check-autopkgtest.sh DEB   (as root; needs the network to Debian's archive)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
. "$root/tools/run/temp-folder.sh"
. "$root/tools/checks/fresh-root.sh"
work=$(temp_folder autopkgtest)
trap 'remove_root "$work/root" && rm -rf "$work"' EXIT
started=$(date +%s)

# The testbed: a fresh root, packed as the tarball the unshare server unpacks for each run.
fresh_root "$work/root"
umount "$work/root/proc"
tar -C "$work/root" -cf "$work/root.tar" .
"$root/tools/checks/copy-sources.sh" "$work/src/simple-demo"

status=0
TMPDIR=$work autopkgtest --output-dir "$work/out" "$deb" "$work/src/simple-demo" \
    -- unshare --tarball "$work/root.tar" >"$work/autopkgtest.log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
    tail -n 80 "$work/autopkgtest.log" >&2
    echo "check-autopkgtest: autopkgtest failed with status $status on $(basename "$deb")" >&2
    exit 1
fi
passed=$(grep -c ' PASS$' "$work/out/summary" || true)
[ "$passed" -gt 0 ] || { cat "$work/out/summary" >&2; echo "check-autopkgtest: no test passed" >&2; exit 1; }
echo "check-autopkgtest: $(basename "$deb"): $passed of $(wc -l <"$work/out/summary") autopkgtest tests passed ($(($(date +%s) - started)) s)"
