#!/bin/sh
# Checks that every package in a list (default tools/packages.txt) is present. As root it
# installs the missing ones with apt-get; otherwise it prints the command to type and fails.
# Usage: ensure-packages.sh [LIST]
set -eu
list="${1:-$(dirname "$0")/packages.txt}"
missing=""

present() { # kind what
    case "$1" in
    command) command -v "$2" >/dev/null 2>&1 ;;
    header) printf '#include <%s>\n' "$2" | ${CXX:-c++} -E -x c++ - >/dev/null 2>&1 ;;
    file) for path in $2; do [ -e "$path" ] && return 0; done; return 1 ;;
    *) return 1 ;;
    esac
}

while read -r package kind what; do
    case "$package" in '' | '#'*) continue ;; esac
    present "$kind" "$what" || missing="$missing $package"
done <"$list"

[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
    echo "installing:$missing"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing >/dev/null
else
    echo "missing packages:$missing" >&2
    echo "install them with: sudo apt-get install -y$missing" >&2
    exit 1
fi
