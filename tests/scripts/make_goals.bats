#!/usr/bin/env bats
# The Makefile's goals in a fresh clone (a copy of the tree without its build folders): what
# each runs, and in which order, read from make's dry run, and the package lists they need,
# installed once, first; a read-only clone, with or without a build folder, stopped by the one
# line that says where to build instead; and the Wine checks' run, which fails when Wine cannot
# start or its checks report themselves skipped.

load ../support/script_stubs
bats_require_minimum_version 1.5.0

setup() {
    clone=$BATS_TEST_TMPDIR/clone
    mkdir -p "$clone/driver/browser"
    cp "$ROOT/Makefile" "$ROOT/CMakePresets.json" "$clone/"
    cp -r "$ROOT/tools" "$clone/"
    cp "$ROOT/driver/browser/package-lock.json" "$clone/driver/browser/"
}

# in_order FILE LINE...: each LINE begins a line of FILE, each after the one before it.
in_order() {
    file=$1
    shift
    after=0
    for line in "$@"; do
        at=$(awk -v after="$after" -v line="$line" \
            'NR > after && index($0, line) == 1 { print NR; exit }' "$file")
        [ -n "$at" ] || { fail "no '$line' after line $after of: $(cat "$file")"; return 1; }
        after=$at
    done
}

@test "a test goal in a fresh clone configures the native tests and builds them before it runs them" {
    # goal | the commands it runs, in this order
    while IFS='|' read -r goal commands; do
        run make -n -C "$clone" "$goal"
        assert_success
        printf '%s\n' "$output" >"$BATS_TEST_TMPDIR/commands"
        eval "set -- $commands"
        in_order "$BATS_TEST_TMPDIR/commands" "$@" || fail "make $goal"
    done <<'CASES'
test|'cmake --preset native -DBUILD_TESTING=ON' 'cmake --build --preset native' 'tools/run/test-run.sh ctest --preset native '
test-web|'cmake --preset native -DBUILD_TESTING=ON' 'cmake --build --preset native' 'cmake --workflow --preset web' 'tools/run/test-run.sh --no-skips ctest --preset web '
test-windows|'cmake --preset native -DBUILD_TESTING=ON' 'cmake --build --preset native' 'tools/run/test-run.sh --no-skips ctest --preset wine '
test-arm64|'cmake --preset native -DBUILD_TESTING=ON' 'cmake --build --preset native' 'tools/run/test-run.sh --no-skips ctest --preset qemu '
CASES
}

@test "the package lists of the goals given are installed once, before anything else, and only those" {
    # goals | the lists installed
    while IFS='|' read -r goals lists; do
        run make --no-print-directory -n -C "$clone" $goals
        assert_success
        installs=$(printf '%s\n' "$output" | grep -v 'command -v npm' | grep 'ensure-packages.sh' || true)
        assert_equal "$goals: $installs" "$goals: tools/run/ensure-packages.sh $lists"
        first=$(printf '%s\n' "$output" | head -n 1)
        assert_equal "$goals: $first" "$goals: $installs"
    done <<'CASES'
build|tools/packages/viewer.txt
test-web|tools/packages/test.txt tools/packages/viewer.txt tools/packages/web.txt
windows test-windows|tools/packages/test.txt tools/packages/viewer.txt tools/packages/windows.txt
arm64 armhf|tools/packages/arm64.txt tools/packages/armhf.txt tools/packages/package.txt tools/packages/viewer.txt
check-fresh|tools/packages/fresh.txt
CASES
    # A goal that needs no package installs none.
    run make -n -C "$clone" serve-web
    refute_output --partial 'ensure-packages.sh'
}

@test "a read-only clone, build folder or not, stops at the one line that says where to build" {
    setup_stubs
    rm "$STUBS/make" # the real make, with a cmake that records its calls
    stub cmake ''
    INSTALLED=$(packages_in "$ROOT"/tools/packages/viewer.txt "$ROOT"/tools/packages/test.txt | tr '\n' ' ')
    export INSTALLED
    # the build folder there | the goal
    while IFS='|' read -r folder goal; do
        chmod -R u+w "$clone"
        rm -rf "$clone/build"
        case $folder in
        none) ;;
        empty) mkdir "$clone/build" ;;
        configured) mkdir "$clone/build" && echo 'BUILD_TESTING:BOOL=ON' >"$clone/build/CMakeCache.txt" ;;
        esac
        chmod a-w "$clone" "$clone/build" 2>/dev/null || true
        : >"$CALLS"
        # Read-only for root too: without the capability to override file modes.
        run --separate-stderr setpriv --bounding-set -dac_override make -C "$clone" --no-print-directory "$goal"
        label="build folder $folder, make $goal"
        assert_failure
        [ "${stderr_lines[0]}" != "${stderr_lines[0]#make: cannot write the build folder build: }" ] ||
            fail "$label: standard error begins: ${stderr_lines[0]:-nothing}"
        [ "$(calls_of cmake)" = '' ] || fail "$label: cmake ran: $(calls_of cmake)"
        [[ $stderr != *CMake* ]] || fail "$label: $stderr"
    done <<'CASES'
none|test
empty|test
configured|test
configured|run
CASES
    chmod -R u+w "$clone"
}

@test "the Wine checks' run fails when Wine cannot start and when its checks report themselves skipped" {
    export TMPDIR=$BATS_TEST_TMPDIR/tmp
    mkdir -p "$TMPDIR"
    setup_stubs
    stub wineserver ''
    # A Wine that cannot start: every program it is asked to run fails.
    stub wine 'echo "wine: could not load kernel32.dll" >&2; exit 1'
    mkdir -p "$BATS_TEST_TMPDIR/windows"
    : >"$BATS_TEST_TMPDIR/windows/simple-demo.exe"
    (cd "$BATS_TEST_TMPDIR/windows" && cmake -E tar cf ../simple-demo-win64.zip --format=zip simple-demo.exe)
    # The Wine checks' CTest wiring: the fixture that makes the private Wine, and a check that
    # needs it; then a check that reports itself skipped, as the Wine checks do with no Windows
    # build (staged, so that the case holds whether or not this tree has a Windows build).
    stage=$BATS_TEST_TMPDIR/stage
    mkdir -p "$stage"
    cat >"$stage/CTestTestfile.cmake" <<EOF
add_test(wine_run_made "$ROOT/tests/support/wine-run.sh" setup "$BATS_TEST_TMPDIR/simple-demo-win64.zip" "$BATS_TEST_TMPDIR/unpacked")
set_tests_properties(wine_run_made PROPERTIES FIXTURES_SETUP wine_run)
add_test(wine_check "true")
set_tests_properties(wine_check PROPERTIES FIXTURES_REQUIRED wine_run)
EOF
    skipping=$BATS_TEST_TMPDIR/skipping
    mkdir -p "$skipping"
    cat >"$skipping/CTestTestfile.cmake" <<'EOF'
add_test(WindowsExecutable.ImportsOnlySystemDlls sh -c "echo 'no Windows build here'; exit 77")
set_tests_properties(WindowsExecutable.ImportsOnlySystemDlls PROPERTIES SKIP_RETURN_CODE 77 LABELS wine)
EOF
    # what the run has | the tests | the line that says why the run failed
    while IFS='|' read -r label tests expected; do
        eval "set -- $tests"
        run "$ROOT/tools/run/test-run.sh" --no-skips ctest "$@"
        assert_failure || fail "$label"
        assert_output --partial "$expected" || fail "$label"
        [ -z "$(ls -A "$TMPDIR")" ] || fail "$label: left in TMPDIR: $(ls -A "$TMPDIR")"
    done <<CASES
a Wine that cannot start|--test-dir "$stage" --output-on-failure|wineboot --init failed or did not finish
no Windows build, the checks skipped|--test-dir "$skipping" -L wine|test-run: skipped, though this run is there for it alone: WindowsExecutable.ImportsOnlySystemDlls
CASES
}
