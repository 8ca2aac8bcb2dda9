#!/bin/sh
# Checks that every relative link and image in the given Markdown pages names a file that
# exists, taken from the page's own folder. Web addresses and anchors within a page are left
# alone, and so is anything inside code. It prints how many links it checked and fails when one
# is broken, or when it found none at all.
# Usage: check-links.sh [PAGE...]   (default: README.md and docs/*.md of the project)
set -eu
if [ "$#" -eq 0 ]; then
    cd "$(dirname "$0")/../.."
    set -- README.md
    for page in docs/*.md; do
        [ -f "$page" ] && set -- "$@" "$page"
    done
fi

# One link target a line: the part between "](" and ")", or after "]: " in a reference line.
targets() {
    awk '
        /^[ \t]*(```|~~~)/ { fenced = !fenced; next }
        fenced { next }
        {
            line = $0
            gsub(/`[^`]*`/, "", line) # code spans
            if (match(line, /^[ \t]*\[[^]]+\]:[ \t]+/)) {
                rest = substr(line, RLENGTH + 1)
                sub(/[ \t].*/, "", rest)
                print rest
                next
            }
            while (match(line, /\]\([^)]*\)/)) {
                print substr(line, RSTART + 2, RLENGTH - 3)
                line = substr(line, RSTART + RLENGTH)
            }
        }' "$1"
}

checked=0
broken=0
for page in "$@"; do
    [ -f "$page" ] || { echo "check-links: no page $page" >&2; broken=$((broken + 1)); continue; }
    folder=$(dirname "$page")
    # `read` takes the target up to the first blank: a link's "title" is dropped with the rest.
    while read -r target _; do
        target=${target#<}
        target=${target%>}
        case "$target" in
        '' | '#'* | *://* | mailto:*) continue ;;
        esac
        file=${target%%#*}
        checked=$((checked + 1))
        if [ ! -e "$folder/$file" ]; then
            echo "check-links: $page links to $target, which does not exist" >&2
            broken=$((broken + 1))
        fi
    done <<EOF
$(targets "$page")
EOF
done

if [ "$broken" -gt 0 ]; then
    echo "check-links: $broken broken of $checked links in $# pages" >&2
    exit 1
fi
if [ "$checked" -eq 0 ]; then
    echo "check-links: no relative links found in $# pages" >&2
    exit 1
fi
echo "check-links: $checked relative links and images in $# pages, each names a file that exists"
