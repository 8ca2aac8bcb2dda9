#!/usr/bin/env bats
# The real viewer ($BUILD_DIR/simple-demo) on a private X server that then goes away under it:
# it ends with status 1, and Xlib's own line about the lost connection is all it prints.

load ../support/script_stubs
. "$BUILD_DIR/driver/scene_facts.sh" # windowTitle

setup() {
    server=
    viewer=
}

teardown() {
    [ -z "$viewer" ] || { kill -KILL "$viewer" 2>/dev/null; wait "$viewer" || true; }
    [ -z "$server" ] || { kill -KILL "$server" 2>/dev/null; wait "$server" || true; }
}

@test "a display lost under the viewer ends it with status 1 and the X library's one line" {
    : >"$BATS_TEST_TMPDIR/display"
    Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp \
        3>"$BATS_TEST_TMPDIR/display" >/dev/null 2>&1 &
    server=$!
    for _ in $(seq 300); do [ -s "$BATS_TEST_TMPDIR/display" ] && break; sleep 0.1; done
    [ -s "$BATS_TEST_TMPDIR/display" ] || fail "Xvfb did not take clients within 30 s"
    display=:$(cat "$BATS_TEST_TMPDIR/display")
    (cd "$BATS_TEST_TMPDIR" && exec env DISPLAY="$display" "$BUILD_DIR/simple-demo") \
        2>"$BATS_TEST_TMPDIR/errors" &
    viewer=$!
    for _ in $(seq 300); do
        xwininfo -display "$display" -name "$windowTitle" >/dev/null 2>&1 && break
        sleep 0.1
    done
    xwininfo -display "$display" -name "$windowTitle" >/dev/null 2>&1 ||
        fail "the viewer's window did not show within 30 s: $(cat "$BATS_TEST_TMPDIR/errors")"
    kill -TERM "$server"
    wait "$server" || true
    server=
    status=0
    wait "$viewer" || status=$?
    viewer=
    assert_equal "$status" 1
    run cat "$BATS_TEST_TMPDIR/errors"
    assert_output --regexp "^X connection to $display broken \(explicit kill or server shutdown\)\.."'$'
}
