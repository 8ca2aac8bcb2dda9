#!/bin/sh
# Makes sure every Debian package named in the given lists is installed. As root it installs
# the missing ones with apt-get; otherwise it prints the one command to run as root and fails.
# With --update (as root) the package lists are brought up to date first, even when nothing is
# missing, waiting as below for an apt busy elsewhere (CI's first step).
# Usage: ensure-packages.sh [--update] LIST...   (a list names one package a line; '#' starts a
#        comment)
set -eu
refresh=false
if [ "${1:-}" = --update ]; then
    refresh=true
    shift
fi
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

# What apt-get says when another program holds one of its locks.
locked() {
    grep -q '/lists/lock\|/archives/lock\|/dpkg/lock' "$errors"
}

# apt-get update, which fails at once while another apt (the automatic updates of a fresh
# desktop, say) holds the package lists' lock: tried again every 5 s, 120 times (ten minutes),
# saying once that it waits. A source that cannot be fetched (--error-on=any makes it a failure)
# is said in one line, and the install goes on with the lists apt has: Debian's own archive may
# hold every package. A list of sources apt cannot read stops it, since no apt command then runs.
update() {
    tries=0
    while :; do
        if apt-get update -qq --error-on=any 2>"$errors"; then
            cat "$errors" >&2 # its warnings, if any
            return 0
        fi
        if ! locked; then
            if grep -q '^E: The list of sources could not be read' "$errors"; then
                cat "$errors" >&2
                return 1
            fi
            echo "ensure-packages: apt could not update every source, going on with the lists it" \
                "has: $(sed -n 's/^E: //p' "$errors" | head -n 1)" >&2
            return 0
        fi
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

# apt-get install of the missing packages, waiting $1 s at most for the dpkg lock.
install() {
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o DPkg::Lock::Timeout="$1" \
        $missing >/dev/null 2>"$errors"
}

[ -n "$missing" ] || $refresh || exit 0
if [ "$(id -u)" -eq 0 ]; then
    [ -z "$missing" ] || echo "installing:$missing"
    errors=$(mktemp)
    trap 'rm -f "$errors"' EXIT
    update
    [ -n "$missing" ] || exit 0
    # The dpkg lock, held by another program, is said once and then waited for by apt itself,
    # for ten minutes at most: apt says nothing while it waits.
    status=0
    install 0 || status=$?
    if [ "$status" -ne 0 ] && locked; then
        echo "waiting for the package manager, busy elsewhere:" \
            "$(sed -n 's/^E: //p' "$errors" | head -n 1)"
        status=0
        install 600 || status=$?
    fi
    cat "$errors" >&2 # apt's words: its warnings, or why it failed
    exit "$status"
else
    [ -n "$missing" ] || exit 0 # the lists are root's to update
    echo "missing Debian packages:$missing" >&2
    echo "as root, run: apt-get update && apt-get install -y$missing" >&2
    exit 1
fi
