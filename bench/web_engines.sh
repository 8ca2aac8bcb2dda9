#!/bin/sh
# The page in each browser engine beside the native viewer, in one run: the native viewer's
# time from its start to its first frame (as the viewer driver's `response` prints it) and its
# frames per second while sliding (frame_rate_bench's sliding scene), then each engine's load
# time and frame rate while sliding (bench/web_load_time.mjs). Needs a display (tools/run/with-display.sh).
# Usage: bench/web_engines.sh BUILD SITE [RUNS]   (make bench-web)
set -eu
build=$1
site=$2
runs=${3:-5}
bench=$(dirname "$0")

for run in $(seq "$runs"); do
    printf 'native run %s: first frame ' "$run"
    (cd "$build" && tools/viewer-driver "start ./simple-demo" response stop) |
        sed -n 's/.* first frame \([0-9]*\) ms after the start$/\1 ms after the start/p'
done
"$build/bench/frame_rate_bench" --benchmark_filter=sliding_scene --benchmark_min_time=3 |
    grep -E 'sliding_scene|frames/s'
for engine in chromium firefox webkit; do
    node "$bench/web_load_time.mjs" "$site" "$runs" "$engine"
done
