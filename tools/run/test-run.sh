#!/bin/sh
# One test command (ctest and its arguments) run as `make test` runs it: in private X servers, one
# for each of CTest's lanes (-j N) beside the first (see with-display.sh --screens), with a
# temporary root of the run's own as the tests' TMPDIR, removed when the run ends, however it
# ends: also when CTest killed a timed-out test with SIGKILL, whose own clean-up never ran, and
# on Ctrl-C. The viewers a test started die with it, and the X server with the run.
#   test-run.sh [--window-manager] [--no-skips] ctest CTEST_ARGUMENT...
# --no-skips: a test that reports itself skipped fails the run (for a target whose only job is
# that one check); CTest is asked for a log of its run to find them in.
# The run also ends when test-run.sh is killed with SIGKILL, which no trap sees (what a job
# runner's hard timeout sends to make's whole group): see the watcher below.
set -eu
tools=$(dirname "$0")/..
display=
no_skips=false
watch=
while :; do
    case "${1:-}" in
    --window-manager) display=--window-manager ;;
    --no-skips) no_skips=true ;;
    --watch) watch=$2 && shift ;; # the watcher's own part (below): test-run.sh --watch ROOT
    *) break ;;
    esac
    shift
done

# How many tests CTest runs at once: its -j N (--parallel N), else CTEST_PARALLEL_LEVEL, else 1.
ctest_lanes() {
    lanes=${CTEST_PARALLEL_LEVEL:-1}
    while [ $# -gt 0 ]; do
        case "$1" in
        -j | --parallel) lanes=${2:-} && shift ;;
        -j*) lanes=${1#-j} ;;
        --parallel=*) lanes=${1#--parallel=} ;;
        esac
        shift
    done
    echo "$lanes"
}

group=
# Ends every process of the run: those of the session the run was started in (see below),
# asked with the signal first, which ends CTest before it starts another test; after 2 s
# (bats runs its teardowns, with-display.sh ends its command and then its server) the rest
# get TERM, and after 1 s more KILL.
end_group() {
    ticks=0
    while kill -s 0 -- "-$group" 2>/dev/null && [ "$ticks" -lt 30 ]; do
        case $ticks in
        0) kill -s "$1" -- "-$group" 2>/dev/null || true ;;
        20) kill -s TERM -- "-$group" 2>/dev/null || true ;;
        esac
        sleep 0.1
        ticks=$((ticks + 1))
    done
    kill -s KILL -- "-$group" 2>/dev/null || true
}
# A Wine check cut short leaves its private Wine server, and the Windows services it keeps,
# running for a while: they are ended with the run, then everything in the root goes.
clean_up() {
    for run in "$root"/simple-demo-wine-*; do
        [ -d "$run/prefix" ] || continue
        # Without TMPDIR, as tests/support/wine-run.sh runs Wine; its socket folder goes too.
        env -u TMPDIR WINEPREFIX="$run/prefix" timeout 20 wineserver -k 2>/dev/null 4>&- || true
        rm -rf "/tmp/.wine-$(id -u)/server-$(stat -c %D "$run/prefix")-$(printf %x "$(stat -c %i "$run/prefix")")"
    done
    rm -rf "$root"
    [ -z "$watcher" ] || { kill "$watcher" 2>/dev/null || true; wait "$watcher" 2>/dev/null || true; }
}
watcher=

# The watcher: it reads the run's process group, one line, from a pipe that only test-run.sh
# holds open for writing, then waits for the pipe's end, which comes when test-run.sh ends,
# however it ends. What is left of the run then ends as on TERM, and the run's root goes.
# After any other end of the run test-run.sh has ended the watcher first.
if [ -n "$watch" ]; then
    root=$watch
    read -r group || group=
    while read -r _; do :; done
    [ -z "$group" ] || end_group TERM
    clean_up
    exit 0
fi

. "$tools/run/temp-folder.sh"
# bats cannot run a test file whose path holds a line break, and the tests make theirs in the
# run's root: with such a TMPDIR the root goes in /tmp, which the run says in one line.
case ${TMPDIR:-} in *"
"*)
    echo "test-run: TMPDIR holds a line break, which bats cannot take: the run's folder goes in /tmp" >&2
    TMPDIR=/tmp ;;
esac
root=$(temp_folder simple-demo-run)
# In a session of its own, so that a signal to the run's group or session does not reach it.
mkfifo "$root/alive"
setsid "$0" --watch "$root" <"$root/alive" >/dev/null 2>&1 &
watcher=$!
exec 4>"$root/alive"
rm "$root/alive"
# On INT, TERM or HUP the run ends at once, nothing of it left, and test-run.sh dies of the
# same signal, so that make, and the shell, see an interrupt and not failed tests.
interrupted() {
    trap '' INT TERM HUP
    [ -z "$group" ] || end_group "$1"
    clean_up
    trap - EXIT "$1"
    kill -"$1" $$
}
trap clean_up EXIT
trap 'interrupted INT' INT
trap 'interrupted TERM' TERM
trap 'interrupted HUP' HUP
TMPDIR=$root
export TMPDIR
# A cache of the run's own, cold, in place of the user's: what an earlier run left there (Mesa's
# shader cache) cannot hide a fault, and a user's cache that cannot be written to (Mesa would
# say so at every start) cannot fail a test.
XDG_CACHE_HOME=$root/cache
export XDG_CACHE_HOME
mkdir "$XDG_CACHE_HOME"

# The run goes in a session, and so a process group, of its own (setsid): the interrupt is
# handed to all of it, also to the jobs that shell scripts start with INT ignored (a bats
# case's background wrapper), and a process that outlives it can still be found and ended.
# As a job, so that the trap runs as soon as a signal comes; env gives CTest back the default
# INT that jobs lose.
# CTest's output goes to the terminal as it comes, and for --no-skips to a log too.
log=
! $no_skips || log=$root/ctest.out
# CTest's own option for the file that names the lanes' screens.
resource_option=--resource-sp""ec-file
setsid env -u DISPLAY --default-signal=INT,QUIT "$tools/run/with-display.sh" $display \
    --screens "$(ctest_lanes "$@")" "$root/screens.json" \
    "$@" "$resource_option" "$root/screens.json" ${log:+--output-log "$log"} 4>&- &
group=$!
echo "$group" >&4
status=0
wait "$group" || status=$?
# What outlived the run's own end (it should be nothing) goes too.
end_group TERM
group=
$no_skips || exit "$status"
# A test that reported itself skipped fails a run that is there for it alone.
skipped=$(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' "$root/ctest.out")
if [ -n "$skipped" ]; then
    echo "test-run: skipped, though this run is there for it alone:" $skipped >&2
    [ "$status" -ne 0 ] || status=1
fi
exit "$status"
