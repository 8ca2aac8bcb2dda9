# Sourced by .ci/run. Each checking step prints one line naming what it checked and how many,
# and fails when that count is zero: these functions read a step's log, $ci_logs/NAME.log, and
# run as the step's --counts (.ci/steps.sh), after its command.

# ctest_ran NAME RUNS: NAME's log holds RUNS ctest summaries; counts the tests that ran in
# them, skipped ones apart. Fails on a missing summary, a failed test (even when the command
# around ctest said all was well), or when no test ran.
ctest_ran() {
    log=$ci_logs/$1.log
    summaries=$(grep -c 'tests failed out of [0-9]' "$log" || true)
    total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$log" | awk '{ n += $1 } END { print n + 0 }')
    skipped=$(grep -E '^[[:space:]]+[0-9]+ - .* \((Skipped|Not Run|Disabled)\)$' "$log" |
        sed -E 's/^[[:space:]]+[0-9]+ - (.*) \(.*/\1/' | sort -u | tr '\n' ' ')
    skipped_count=$(grep -cE '^[[:space:]]+[0-9]+ - .* \((Skipped|Not Run|Disabled)\)$' "$log" || true)
    ran=$((total - skipped_count))
    echo "ci: $1: $ran tests ran in $summaries ctest runs${skipped:+, skipped: $skipped}"
    [ "$summaries" -eq "$2" ] || { echo "ci: $1: expected $2 ctest summaries, found $summaries" >&2; exit 1; }
    [ "$ran" -gt 0 ] || { echo "ci: $1: no test ran" >&2; exit 1; }
    if grep 'tests failed out of' "$log" | grep -vq ' 0 tests failed'; then
        echo "ci: $1: a ctest run reports failed tests" >&2
        exit 1
    fi
}

# none_skipped NAME: no test of NAME's ctest runs was skipped.
none_skipped() {
    if grep -qE '^[[:space:]]+[0-9]+ - .* \((Skipped|Not Run|Disabled)\)$' "$ci_logs/$1.log"; then
        echo "ci: $1: a test was skipped, and here it must run" >&2
        exit 1
    fi
}
