#!/bin/sh
# The source package's Build-Depends (debian/control) and the package lists the make goals
# install (tools/packages/viewer.txt and test.txt) name the same packages, so that neither a
# build in a clean root nor ./test on a fresh machine misses one the other has:
# - every Build-Depends is in one of the two lists;
# - every package of the two lists is a Build-Depends, but for those named below;
# - one the viewer's own build needs (a Build-Depends kept by the nocheck profile) is in
#   viewer.txt, and one of test.txt is marked <!nocheck>, so that a nocheck build needs
#   nothing of the tests.
# Usage: check-build-depends.sh [SOURCE_ROOT]   (the source tree, this one by default)
set -eu
source_root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
control=$source_root/debian/control
viewer=$source_root/tools/packages/viewer.txt
tests=$source_root/tools/packages/test.txt

# Needed by no build: only dh itself, which the lists' goals do not use.
source_only="debhelper-compat"
# Needed by every build, not named in Build-Depends: build-essential brings them.
lists_only="g++ make"

# One line per Build-Depends: the package (the first of alternatives, without version,
# architecture or multiarch qualifier) and "nocheck" when the nocheck profile leaves it out.
build_depends() {
    awk '/^Build-Depends:/ { on = 1; sub(/^Build-Depends:/, ""); print; next }
         on && /^[ \t]/ { print; next }
         { on = 0 }' "$control" | tr '\n' ' ' | tr ',' '\n' |
        sed 's/|.*//' | awk 'NF {
            name = $1; sub(/:.*/, "", name)
            print name, (index($0, "<!nocheck>") ? "nocheck" : "always") }'
}
packages_in() { sed 's/#.*//' "$@" | awk 'NF { print $1 }'; }
# named NAME WORDS: NAME is one of the space-separated WORDS.
# shellcheck disable=SC2086
named() { printf '%s\n' $2 | grep -qx -- "$1"; }

found=$(mktemp "${TMPDIR:-/tmp}/build-depends.XXXXXX")
trap 'rm -f "$found"' EXIT
build_depends >"$found"
failed=0
fail() {
    echo "check-build-depends: $*" >&2
    failed=1
}
all_listed=$(packages_in "$viewer" "$tests")
while read -r package when; do
    named "$package" "$source_only" && continue
    named "$package" "$all_listed" || fail "$package is a Build-Depends but in neither tools/packages/viewer.txt nor test.txt"
    if [ "$when" = always ]; then
        named "$package" "$(packages_in "$viewer")" ||
            fail "$package is a Build-Depends of every build but not in tools/packages/viewer.txt"
    fi
done <"$found"
depends=$(awk '{ print $1 }' "$found")
for package in $all_listed; do
    named "$package" "$lists_only" && continue
    named "$package" "$depends" || fail "$package is in tools/packages/ but not a Build-Depends in debian/control"
done
for package in $(packages_in "$tests"); do
    grep -qx "$package always" "$found" &&
        fail "$package is in tools/packages/test.txt but a Build-Depends of every build, not <!nocheck>"
done
[ "$failed" -eq 0 ] || exit 1
echo "check-build-depends: $(wc -l <"$found") Build-Depends and" \
    "$(echo "$all_listed" | sort -u | wc -l) packages of viewer.txt and test.txt agree"
