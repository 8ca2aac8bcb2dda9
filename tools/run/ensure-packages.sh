#!/bin/sh
# Makes sure every Debian package named in the given lists is installed. As root it installs
# the missing ones with apt-get; otherwise it prints the one command to run as root and fails.
# Usage: ensure-packages.sh LIST...   (a list names one package a line; '#' starts a comment)
set -eu
[ "$#" -gt 0 ] || set -- "$(dirname "$0")/../packages/viewer.txt"

installed() {
    [ "$(dpkg-query -W -f='${db:Status-Abbrev}' "$1" 2>/dev/null)" = "ii " ]
}

missing=""
for list in "$@"; do
    while read -r package _; do
        case "$package" in '' | '#'*) continue ;; esac
        installed "$package" || missing="$missing $package"
    done <"$list"
done

[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
    echo "installing:$missing"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing >/dev/null
else
    echo "missing Debian packages:$missing" >&2
    echo "as root, run: apt-get update && apt-get install -y$missing" >&2
    exit 1
fi
