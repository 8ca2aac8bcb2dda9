#!/bin/sh
# Checks that what the README and the docs name in code spans still exists: every path into the
# project's own folders (`scene/frame.cpp`, `tests/support/`) is a file or folder of the tree, and
# every test a page names (`PlaceRun.EscQuitsWhileTheSlideRuns`, `PageRun.*`) is one of those
# CTest lists for the given build folder. It prints how many of each it checked and fails, one
# line a stale name, when one is gone, or when it found none at all.
# Usage: check-doc-names.sh BUILD_FOLDER [PAGE...]   (default pages: README.md and docs/*.md)
set -eu
[ "$#" -ge 1 ] || { echo "usage: check-doc-names.sh BUILD_FOLDER [PAGE...]" >&2; exit 2; }
build=$1
shift
root=$(cd "$(dirname "$0")/../.." && pwd)
if [ "$#" -eq 0 ]; then
    set -- "$root/README.md" "$root"/docs/*.md
fi

. "$root/tools/run/temp-folder.sh"
work=$(temp_folder check-doc-names)
trap 'rm -rf "$work"' EXIT

# The project's own top folders; a copy of the tree without git (a source package, a fresh root)
# is read as it stands.
(cd "$root" && for folder in */ .*/; do echo "${folder%/}"; done) | grep -vx '\.\|\.\.\|\.git' >"$work/tops"
# What builds leave in the tree, as .gitignore names it, one pattern a line.
sed -n 's|^/||; /^[^#]/p' "$root/.gitignore" >"$work/ignored"
ctest --test-dir "$build" -N 2>/dev/null | sed -n 's/^ *Test *#[0-9]*: //p' >"$work/tests"
[ -s "$work/tests" ] || { echo "check-doc-names: ctest lists no test in $build (configure and build it first)" >&2; exit 1; }

# left_by_builds PATH: whether PATH is, or lies in, what .gitignore says builds leave.
left_by_builds() {
    while IFS= read -r pattern; do
        # shellcheck disable=SC2254 # the pattern is .gitignore's glob
        case $1 in $pattern | $pattern/* | ${pattern%/}/*) return 0 ;; esac
    done <"$work/ignored"
    return 1
}

# Code spans outside fenced blocks, one a line, as PAGE<TAB>SPAN.
spans() {
    for page in "$@"; do
        awk -v page="$page" '
            /^[ \t]*(```|~~~)/ { fenced = !fenced; next }
            fenced { next }
            {
                line = $0
                while (match(line, /`[^`]+`/)) {
                    print page "\t" substr(line, RSTART + 1, RLENGTH - 2)
                    line = substr(line, RSTART + RLENGTH)
                }
            }' "$page"
    done
}
spans "$@" >"$work/spans"

paths=0
tests=0
stale=0
tab=$(printf '\t')
while IFS="$tab" read -r page span; do
    case $span in
    [A-Z]*.[A-Z]* | [A-Z]*.\*)
        # A test: Suite.Check, or Suite.* for the whole suite, anywhere in a CTest name.
        case $span in *[!A-Za-z0-9_.*]*) continue ;; esac
        tests=$((tests + 1))
        pattern=$(printf '%s' "$span" | sed 's/\./\\./g; s/\\\.\*$/\\./')
        grep -q "$pattern" "$work/tests" || {
            echo "check-doc-names: ${page#"$root"/} names the test $span, which ctest does not list" >&2
            stale=$((stale + 1))
        }
        ;;
    *[!A-Za-z0-9_./-]*) continue ;; # a pattern or a placeholder, not one path
    */*)
        # A path into the project's own folders (installed paths are not): in the tree, or a
        # build's output there: in the build folder, or a leftover .gitignore names.
        grep -qx "${span%%/*}" "$work/tops" || continue
        paths=$((paths + 1))
        [ -e "$root/$span" ] || [ -e "$build/$span" ] || left_by_builds "$span" || {
            echo "check-doc-names: ${page#"$root"/} names $span, which is not in the tree" >&2
            stale=$((stale + 1))
        }
        ;;
    esac
done <"$work/spans"

[ $((paths + tests)) -gt 0 ] || { echo "check-doc-names: no path or test named in $# pages" >&2; exit 1; }
[ "$stale" -eq 0 ] || exit 1
echo "check-doc-names: $paths paths and $tests tests named in $# pages, all there"
