#!/bin/sh
# One test command (ctest and its arguments) run as `make test` runs it: in a private X server (see with-display.sh), with a
# temporary root of the run's own as the tests' TMPDIR, removed when the run ends, however it
# ends: also when CTest killed a timed-out test with SIGKILL, whose own clean-up never ran, and
# on Ctrl-C. The viewers a test started die with it, and the X server with the run.
#   test-run.sh [--window-manager] [--no-skips] ctest CTEST_ARGUMENT...
# --no-skips: a test that reports itself skipped fails the run (for a target whose only job is
# that one check).
set -eu
tools=$(dirname "$0")/..
display=
no_skips=false
while :; do
    case "${1:-}" in
    --window-manager) display=--window-manager ;;
    --no-skips) no_skips=true ;;
    *) break ;;
    esac
    shift
done

. "$tools/run/temp-folder.sh"
root=$(temp_folder simple-demo-run)
# A Wine check cut short leaves its private Wine server, and the Windows services it keeps,
# running for a while: they are ended with the run, then everything in the root goes.
clean_up() {
    for run in "$root"/simple-demo-wine-*; do
        [ -d "$run/prefix" ] || continue
        TMPDIR=$run WINEPREFIX=$run/prefix timeout 20 wineserver -k 2>/dev/null || true
    done
    rm -rf "$root"
}
trap clean_up EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
TMPDIR=$root
export TMPDIR

run() {
    env -u DISPLAY "$tools/run/with-display.sh" $display "$@"
}
if ! $no_skips; then
    run "$@"
    exit
fi
# The output goes to the terminal as it comes, and stays for the skip check. (A pipe, not a
# background job: a shell script's background jobs would not get Ctrl-C.)
{
    status=0
    run "$@" 2>&1 || status=$?
    echo "$status" >"$root/status"
} | tee "$root/ctest.out"
status=$(cat "$root/status" 2>/dev/null || echo 1)
skipped=$(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' "$root/ctest.out")
if [ -n "$skipped" ]; then
    echo "test-run: skipped, though this run is there for it alone:" $skipped >&2
    [ "$status" -ne 0 ] || status=1
fi
exit "$status"
