#!/bin/sh
# Copies the source tree as it stands, uncommitted changes and new files included, without
# ignored files (build folders), into FOLDER. With --git the git metadata comes along, from
# which the package takes the last commit's time.
# Usage: copy-sources.sh [--git] FOLDER
set -eu
git_too=
if [ "${1:-}" = --git ]; then
    git_too=.git
    shift
fi
root=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$1"
# Files deleted but not yet committed are still listed by git; only the present ones go.
(cd "$root" && git ls-files -z --cached --others --exclude-standard |
    xargs -0 -r sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh |
    tar -c --null -T - -f - $git_too) | tar -x -C "$1"
