#!/bin/sh
# Checks an installed viewer's files as a desktop and man(1) see them: each file is there, the
# menu entry is valid and its Exec= and Icon= name the installed program and icon, the man page
# renders cleanly and states the given version, and every compressed file was compressed
# without a time stamp or file name (so that the same sources give the same files).
# Usage: check-installed-files.sh DESTDIR PREFIX VERSION   (the files are under DESTDIR/PREFIX;
#        DESTDIR may be empty, for an installed package)
set -eu
destdir=$1
prefix=$2
version=$3
tree=$destdir$prefix
failed=0
fail() {
    echo "check-installed-files: $*" >&2
    failed=1
}

files="bin/simple-demo share/simple-demo/wood.ppm share/man/man1/simple-demo.1.gz
    share/applications/simple-demo.desktop share/icons/hicolor/scalable/apps/simple-demo.svg
    share/doc/simple-demo/copyright share/doc/simple-demo/changelog.gz"
count=0
for file in $files; do
    count=$((count + 1))
    [ -f "$tree/$file" ] || fail "no $file in $tree"
done
[ -x "$tree/bin/simple-demo" ] || fail "$tree/bin/simple-demo is not executable"
[ "$failed" -eq 0 ] || exit 1

# A name without a slash is looked up where the tree keeps programs, and icons in the hicolor
# theme or the fallback pixmaps folder.
entry=$tree/share/applications/simple-demo.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate finds fault with $entry"
value() { sed -n "s/^$1=//p" "$entry" | head -n 1; }
command=$(value Exec | cut -d ' ' -f 1)
case "$command" in
'') fail "the menu entry has no Exec=" ;;
/*) [ -x "$destdir$command" ] || fail "Exec=$command: no such program installed" ;;
*) [ -x "$tree/bin/$command" ] || fail "Exec=$command: no $command in $tree/bin" ;;
esac
icon=$(value Icon)
case "$icon" in
'') fail "the menu entry has no Icon=" ;;
/*) [ -f "$destdir$icon" ] || fail "Icon=$icon: no such file installed" ;;
*)
    found=$(find "$tree/share/icons/hicolor" "$tree/share/pixmaps" \( -name "$icon.png" -o \
        -name "$icon.svg" -o -name "$icon.xpm" \) 2>/dev/null || true)
    [ -n "$found" ] || fail "Icon=$icon: no $icon.png, .svg or .xpm in the icon folders of $tree"
    ;;
esac

page=$tree/share/man/man1/simple-demo.1.gz
# groff's warnings leave its exit status at 0: any line it writes is a fault.
warnings=$(zcat "$page" | groff -man -ww -z 2>&1) || true
[ -z "$warnings" ] || fail "groff warns about $page: $warnings"
title=$(zcat "$page" | grep -m 1 '^\.TH ' || true)
case "$title" in
*"\"simple-demo $version\""*) ;;
*) fail "the man page's title line does not state version $version: $title" ;;
esac

# gzip's header: byte 3 holds the flags (8: a file name follows), bytes 4 to 7 the time stamp.
compressed=0
for file in $files; do
    case "$file" in *.gz) ;; *) continue ;; esac
    header=$(od -An -tu1 -j 3 -N 5 "$tree/$file" | tr -s ' ' | sed 's/^ //')
    [ "$header" = "0 0 0 0 0" ] || fail "$file holds a time stamp or file name (gzip -n leaves both out)"
    compressed=$((compressed + 1))
done

[ "$failed" -eq 0 ] || exit 1
echo "check-installed-files: $count files, the menu entry's Exec= and Icon=, man page version" \
    "$version, $compressed compressed files without time stamp: in order"
