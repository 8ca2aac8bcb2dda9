#!/bin/sh
# The source package's .deb against CPack's for the same architecture: the same paths with the
# same modes and owners (the archive's top folder aside, which CPack leaves out), the same control
# fields but those named below with the reason, and the same bytes in every file but the viewer
# itself, which each build compiles with flags of its own.
# Usage: compare-debs.sh CPACK_DEB SOURCE_DEB
set -eu
. "$(dirname "$0")/../run/temp-folder.sh"
work=$(temp_folder compare-debs)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
    echo "compare-debs: $*" >&2
    failed=1
}

for deb in "$1" "$2"; do
    [ -f "$deb" ] || { echo "compare-debs: no such package: $deb" >&2; exit 1; }
done
# mode, owner and path of each entry, in the archive's order
entries() { dpkg-deb --contents "$1" | awk '$6 != "./" { print $1, $2, $6 }'; }
entries "$1" >"$work/cpack.list"
entries "$2" >"$work/source.list"
diff -u "$work/cpack.list" "$work/source.list" >"$work/list.diff" ||
    fail "the paths or modes differ: $(cat "$work/list.diff")"
# Every control field either package has must be the same in both, but those that may differ:
#   Installed-Size  each packager sums the sizes its own way (dpkg-gencontrol file by file in
#                   whole KiB, CPack over its staged tree), and the viewers' sizes differ
may_differ=Installed-Size
compared=
fields() { dpkg-deb --field "$1" | sed -n 's/^\([A-Za-z0-9-]*\):.*/\1/p'; }
for field in $( (fields "$1" && fields "$2") | sort -u); do
    case " $may_differ " in *" $field "*) continue ;; esac
    cpack=$(dpkg-deb --field "$1" "$field")
    source=$(dpkg-deb --field "$2" "$field")
    if [ -z "$cpack" ]; then
        fail "$field is only in the source package's: '$source'"
    elif [ -z "$source" ]; then
        fail "$field is only in CPack's: '$cpack'"
    elif [ "$cpack" != "$source" ]; then
        fail "$field differs: '$cpack' from CPack, '$source' from the source package"
    fi
    compared="${compared:+$compared, }$field"
done

dpkg-deb --extract "$1" "$work/cpack"
dpkg-deb --extract "$2" "$work/source"
files=0
for file in $(cd "$work/cpack" && find . -type f | sort); do
    [ "$file" = ./usr/bin/simple-demo ] && continue
    files=$((files + 1))
    cmp -s "$work/cpack/$file" "$work/source/$file" || fail "${file#./} differs"
done
[ "$failed" -eq 0 ] || exit 1
echo "compare-debs: $(basename "$2") and $(basename "$1"): $(wc -l <"$work/source.list") paths with" \
    "the same modes, the same $compared ($may_differ aside), $files files the same but the viewer"
