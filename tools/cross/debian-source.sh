#!/bin/sh
# Fetches and unpacks a Debian source package with `apt-get source`, through a private apt
# configuration under FOLDER: deb-src entries for the same archives and suites the machine's own
# apt sources name, with their Signed-By keys, so the Release signature and every checksum are
# checked as apt always does. The machine's apt files are only read, never changed.
# Usage: debian-source.sh PACKAGE FOLDER [OPTION...]   (the unpacked tree ends up in FOLDER/src/;
# OPTIONs go to apt-get source, e.g. --tar-only to fetch the upstream tarball alone)
set -eu
package=$1
folder=$(mkdir -p "$2" && cd "$2" && pwd)
shift 2
apt_dir=$folder/apt

rm -rf "$apt_dir" "$folder/src"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" \
    "$folder/src"

# deb822 files: every enabled stanza that serves binary packages, with its type made deb-src
# and every other field (URIs, Suites, Components, Signed-By, ...) kept as it is.
for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    awk '
        function flush() {
            if (stanza != "" && binary && enabled) printf "%s\n", stanza
            stanza = ""; binary = 0; enabled = 1
        }
        BEGIN { enabled = 1 }
        /^[ \t]*#/ { next }
        /^[ \t]*$/ { flush(); next }
        tolower($1) == "types:" {
            for (i = 2; i <= NF; i++) if ($i == "deb") binary = 1
            stanza = stanza "Types: deb-src\n"; next
        }
        tolower($1) == "enabled:" && tolower($2) == "no" { enabled = 0 }
        { stanza = stanza $0 "\n" }
        END { flush() }
    ' "$file" >"$apt_dir/sources.list.d/$(basename "$file")"
done

# One-line files: each "deb" line again as "deb-src", options such as [signed-by=...] kept.
: >"$apt_dir/sources.list"
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$file" >>"$apt_dir/sources.list"
done

private_apt() {
    apt-get -q \
        -o Dir::Etc::sourcelist="$apt_dir/sources.list" \
        -o Dir::Etc::sourceparts="$apt_dir/sources.list.d" \
        -o Dir::State::Lists="$apt_dir/lists" \
        -o Dir::Cache="$apt_dir/cache" \
        "$@"
}

# As root, apt downloads as its own unprivileged user, which needs to write here.
if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then
    chown -R _apt "$apt_dir/lists" "$apt_dir/cache" "$folder/src"
fi

private_apt update
cd "$folder/src"
private_apt source "$@" "$package"
