#!/bin/sh
# CPU time the viewer uses while it waits with the animation stopped.
# Usage: bench/idle_cpu.sh BUILD_DIR [SECONDS]   (needs a display; see tools/run/with-display.sh)
set -eu
build=$1
seconds=${2:-5}
cd "$build"
./simple-demo &
viewer=$!
trap 'kill "$viewer" 2>/dev/null || true' EXIT
sleep 1 # start-up and the first frame are not part of the wait

ticks() { # user + system clock ticks the viewer has used so far
    awk '{ print $14 + $15 }' "/proc/$viewer/stat"
}
before=$(ticks)
sleep "$seconds"
after=$(ticks)
hz=$(getconf CLK_TCK)
awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" 'BEGIN {
    printf "CPU while stopped: %.2f s over %d s (%.1f%% of one core)\n", t / hz, s, 100 * t / hz / s
}'
