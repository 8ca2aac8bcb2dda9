#!/usr/bin/env bats
# The check of the names the README and the docs give (tools/checks/check-doc-names.sh), against
# this build's own test list: the project's pages pass; a page naming a file, folder or test
# that is gone fails with one line each; build outputs, ignored leftovers, installed paths and
# patterns are not names of tracked files and pass.

load ../support/script_stubs

check() {
    run "$ROOT/tools/checks/check-doc-names.sh" "$BUILD_DIR" "$@"
}

@test "the project's own pages name only files and tests that exist" {
    check
    assert_success
    assert_output --regexp '^check-doc-names: [0-9]+ paths and [0-9]+ tests named in [0-9]+ pages, all there$'
}

@test "a gone file, folder or test is reported, one line each, naming the page" {
    page=$BATS_TEST_TMPDIR/page.md
    # what the page names | the line reported
    while IFS='|' read -r name line; do
        printf '# Page\nSee `scene/frame.cpp` and `%s`.\n' "$name" >"$page"
        check "$page"
        assert_failure
        assert_output "check-doc-names: $page $line"
    done <<'CASES'
scene/gone.cpp|names scene/gone.cpp, which is not in the tree
tests/gone/|names tests/gone/, which is not in the tree
PlaceRun.NoSuchCheck|names the test PlaceRun.NoSuchCheck, which ctest does not list
NoSuchSuite.*|names the test NoSuchSuite.*, which ctest does not list
CASES
}

@test "outputs, leftovers, installed paths, patterns and code blocks are not checked as names" {
    page=$BATS_TEST_TMPDIR/page.md
    cat >"$page" <<'PAGE'
# Page
Built: `tools/viewer-driver`; left by dpkg: `debian/files`; installed: `usr/bin/simple-demo`,
`share/simple-demo/`; patterns: `tests/scripts/*.bats`, `tests/<platform>_end_to_end_test.cpp`.
A suite: `PlaceRun.*`, a check: `PlaceRun.EscQuitsWhileTheSlideRuns`.
```
`scene/not-checked-in-a-block.cpp`
```
PAGE
    check "$page"
    assert_success
    assert_output 'check-doc-names: 2 paths and 2 tests named in 1 pages, all there'
}
