#!/bin/sh
# The viewer built alone (testing off) links nothing of the tests: no test, benchmark, picture
# or XTEST library on its link line nor among the shared libraries it needs. Started from an
# empty folder, it shows its own wood and quits on ESC.
# Usage: check-viewer-alone.sh BUILD_DIR TEST_BUILD_DIR   (BUILD_DIR configured with
#        -DBUILD_TESTING=OFF; TEST_BUILD_DIR a build with testing on, for its wood probe;
#        needs a display)
set -eu
build=$(cd "$1" && pwd)
test_build=$(cd "$2" && pwd)
binary=$build/simple-demo
link=$build/CMakeFiles/simple-demo.dir/link.txt
[ -x "$binary" ] && [ -f "$link" ] || { echo "check-viewer-alone: no viewer built in $build" >&2; exit 1; }
if grep -q '^BUILD_TESTING:BOOL=ON' "$build/CMakeCache.txt"; then
    echo "check-viewer-alone: $build is configured with testing on" >&2
    exit 1
fi

test_libraries='gtest|gmock|benchmark|png|Xtst|window_grab|viewer_control|test_support'
needed=$(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
linked=$(tr ' ' '\n' <"$link" | grep -E '\.(a|so)$|^-l' || true)
found=$(printf '%s\n%s\n' "$needed" "$linked" | grep -E "$test_libraries" || true)
if [ -n "$found" ]; then
    echo "check-viewer-alone: the viewer links test libraries:" $found >&2
    exit 1
fi
count=$(printf '%s\n%s\n' "$needed" "$linked" | grep -c . || true)
[ "$count" -gt 0 ] || { echo "check-viewer-alone: read no library off $binary" >&2; exit 1; }
echo "check-viewer-alone: $count libraries on the link line and needed at run time, none of the tests':" \
    $needed
"$(dirname "$0")/check-viewer.sh" "$test_build/tools/wood-probe" "$binary" "$build/wood.ppm"
