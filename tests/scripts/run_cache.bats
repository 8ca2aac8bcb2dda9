#!/usr/bin/env bats
# tools/run/test-run.sh gives its tests a cache of the run's own, cold, whatever the user's is:
# a user's cache that cannot be written to (Mesa says so at every viewer start, which the
# checks of an empty standard error would take for a fault) fails no test, and nothing an
# earlier run left in a cache can make a test pass. The viewer case runs the real build
# ($BUILD_DIR).

load ../support/script_stubs

setup() {
    export TMPDIR=$BATS_TEST_TMPDIR/tmp
    mkdir -p "$TMPDIR"
    # A CTest folder of one test that wants a cache folder in the run's own root, and empty.
    stage=$BATS_TEST_TMPDIR/stage
    mkdir -p "$stage"
    cat >"$stage/cache-check.sh" <<'EOF'
#!/bin/sh
case "$XDG_CACHE_HOME" in
"$TMPDIR"/*) ;;
*) echo "the cache is $XDG_CACHE_HOME, not in the run's root $TMPDIR"; exit 1 ;;
esac
[ -d "$XDG_CACHE_HOME" ] || { echo "no cache folder $XDG_CACHE_HOME"; exit 1; }
[ -z "$(ls -A "$XDG_CACHE_HOME")" ] || { echo "the cache holds: $(ls -A "$XDG_CACHE_HOME")"; exit 1; }
EOF
    chmod +x "$stage/cache-check.sh"
    printf 'add_test(cache_check "%s")\n' "$stage/cache-check.sh" >"$stage/CTestTestfile.cmake"
    # A user's cache that an earlier run filled, one that cannot hold a folder, and an empty one
    # that cannot be written to.
    mkdir -p "$BATS_TEST_TMPDIR/warm/mesa_shader_cache" "$BATS_TEST_TMPDIR/empty"
    : >"$BATS_TEST_TMPDIR/warm/mesa_shader_cache/index"
    : >"$BATS_TEST_TMPDIR/a-file"
}

@test "a run's tests get a cold cache of its own, whatever the user's" {
    # the user's XDG_CACHE_HOME | read-only | the tests run
    while IFS='|' read -r cache read_only tests; do
        eval "set -- $tests"
        if [ "$read_only" = yes ]; then
            # Read-only for root too: without the capability to override file modes.
            chmod a-w "$cache"
            run setpriv --bounding-set -dac_override \
                env XDG_CACHE_HOME="$cache" "$ROOT/tools/run/test-run.sh" "$@"
            chmod u+w "$cache"
        else
            run env XDG_CACHE_HOME="$cache" "$ROOT/tools/run/test-run.sh" "$@"
        fi
        assert_success || fail "with XDG_CACHE_HOME=$cache, read-only: $read_only"
        [ -z "$(ls -A "$TMPDIR")" ] || fail "left in TMPDIR: $(ls -A "$TMPDIR")"
    done <<CASES
$BATS_TEST_TMPDIR/warm|no|ctest --test-dir "$stage" --output-on-failure --no-tests=error
/proc/none|no|ctest --test-dir "$stage" --output-on-failure --no-tests=error
/proc/none|no|ctest --test-dir "$BUILD_DIR" --output-on-failure --no-tests=error -R '^Native/PlaceRun\.EscQuitsWhileTheSlideRuns/'
$BATS_TEST_TMPDIR/a-file|no|ctest --test-dir "$BUILD_DIR" --output-on-failure --no-tests=error -R '^Native/PlaceRun\.EscQuitsWhileTheSlideRuns/'
$BATS_TEST_TMPDIR/empty|yes|ctest --test-dir "$BUILD_DIR" --output-on-failure --no-tests=error -R '^Native/PlaceRun\.EscQuitsWhileTheSlideRuns/'
CASES
    [ -f "$BATS_TEST_TMPDIR/warm/mesa_shader_cache/index" ] || fail "the user's cache was changed"
}
