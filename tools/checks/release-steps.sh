#!/bin/sh
# The builds and tests of every download, one after another in one tree, each saying the
# Debian release it ran on and its time; the first that fails stops the run, named, with the
# output of its failed tests and the end of its log (tools/run/failed-tests.sh). Made for a
# fresh root of a release (in-release.sh runs it there), where each step installs what it
# needs; runs as well on any machine.
# Usage: release-steps.sh [STEP...]   (every step of the list below unless named)
#        release-steps.sh --list      (the steps' names, on one line)
set -eu
cd "$(dirname "$0")/../.."
. tools/run/temp-folder.sh
NATIVE_BUILD=$(tools/run/build-folders.sh NATIVE_BUILD)
export NATIVE_BUILD
logs=$(temp_folder release-steps)
trap 'rm -rf "$logs"' EXIT
release=$(sed -n 's/^PRETTY_NAME="\(.*\)"$/\1/p' /etc/os-release)

# The steps, in order: NAME, then the shell command it runs.
steps='test|./test
sanitize|make sanitize
fuzz|make fuzz FUZZ_SECONDS=30
bench|make bench
screenshots|make screenshots
package|make package && env -u DISPLAY tools/run/with-display.sh tools/checks/check-package.sh "$NATIVE_BUILD"
windows|make windows
test-windows|make test-windows
arm64|make arm64
test-arm64|make test-arm64
armhf|make armhf
test-armhf|make test-armhf
foreign-install-arm64|env -u DISPLAY make check-foreign-install-arm64
foreign-install-armhf|env -u DISPLAY make check-foreign-install-armhf
web|make web
test-web|make test-web
deb-source|make deb-source'
known=$(printf '%s\n' "$steps" | cut -d'|' -f1 | tr '\n' ' ')
[ "${1:-}" != --list ] || { echo $known; exit 0; }
for name; do
    case " $known" in
        *" $name "*) ;;
        *) echo "release-steps: no step \"$name\" (the steps: $known)" >&2; exit 2 ;;
    esac
done
[ "$#" -gt 0 ] || set -- $known

all_started=$(date +%s)
for name; do
    command=$(printf '%s\n' "$steps" | sed -n "s/^$name|//p")
    started=$(date +%s)
    echo "release-steps: $name ($command) on $release"
    status=0
    sh -c "$command" >"$logs/$name.log" 2>&1 </dev/null &
    wait "$!" || status=$?
    took=$(($(date +%s) - started))
    if [ "$status" -ne 0 ]; then
        tools/run/failed-tests.sh "$logs/$name.log"
        echo "release-steps: $name FAILED with status $status on $release after $took s" >&2
        exit 1
    fi
    # Its ctest summaries and any test skipped, for the caller's log: the step's own is removed.
    grep -E 'tests failed out of|^[[:space:]]+[0-9]+ - .* \((Skipped|Not Run|Disabled)\)$' \
        "$logs/$name.log" | sed "s/^/release-steps: $name: /" || true
    echo "release-steps: $name passed on $release in $took s"
done
echo "release-steps: $* passed on $release in $(($(date +%s) - all_started)) s"
