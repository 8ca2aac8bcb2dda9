#!/bin/sh
# Prints what a failing build-and-test log has to say: the output of each test that CTest
# reports as failed, not run or timed out, not those it skipped (with --output-on-failure that
# output follows the test's own result line, up to the next test's line), then the log's last
# lines, where CTest's summary stands. A failed test's output may lie far above the end of a
# long log.
# Usage: failed-tests.sh LOG [LAST_LINES]   (LAST_LINES: 40 unless told)
set -eu
log=$1
last=${2:-40}
awk '
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
        shown = /\*\*\*/ && !/\*\*\*Skipped/
        if (shown) print "---- " $0
        next
    }
    /^ *Start +[0-9]+: / { shown = 0; next }
    shown
' "$log"
echo "---- the end of the log:"
tail -n "$last" "$log"
