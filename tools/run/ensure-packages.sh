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

# apt-get update, which fails at once while another apt (the automatic updates of a fresh
# desktop, say) holds the package lists' lock: tried again every 5 s, 120 times (ten minutes),
# saying once that it waits. Any other failure, a source that cannot be fetched among them
# (--error-on=any), stops it with apt's own message.
update() {
    tries=0
    while :; do
        if apt-get update -qq --error-on=any 2>"$errors"; then
            cat "$errors" >&2 # its warnings, if any
            return 0
        fi
        grep -q '/lists/lock\|/archives/lock\|/dpkg/lock' "$errors" || { cat "$errors" >&2; return 1; }
        tries=$((tries + 1))
        if [ "$tries" -ge 120 ]; then
            cat "$errors" >&2
            echo "ensure-packages: apt was still busy after ten minutes" >&2
            return 1
        fi
        [ "$tries" -gt 1 ] || echo "waiting for the package manager, busy elsewhere:" \
            "$(sed -n 's/^E: //p' "$errors" | head -n 1)"
        sleep 5
    done
}

[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
    echo "installing:$missing"
    errors=$(mktemp)
    trap 'rm -f "$errors"' EXIT
    update
    # The dpkg lock is waited for by apt itself, for ten minutes at most.
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o DPkg::Lock::Timeout=600 \
        $missing >/dev/null
else
    echo "missing Debian packages:$missing" >&2
    echo "as root, run: apt-get update && apt-get install -y$missing" >&2
    exit 1
fi
