#!/bin/sh
# Unpacks Debian's packages of another architecture (arm64, armhf) into a folder of their own,
# for a cross build (a sysroot of headers and libraries) or for running its viewer under qemu (a
# userland). The host's dpkg is left alone: mmdebstrap's extract variant only unpacks, runs no
# maintainer script of that architecture and needs no binfmt support. The packages come from the
# build machine's apt sources.
#
# The folder has no package database, so dpkg-shlibdeps could not tell which package holds a
# library. Every package's shlibs and symbols files are therefore gathered in ROOT/DEBIAN/,
# where dpkg-shlibdeps looks for the files of a library that is in no installed package.
# ROOT/.packages names the architecture and the packages asked for, ROOT/.versions what was
# unpacked; a folder made from the same list is kept.
# Usage: arch-root.sh ARCH ROOT PACKAGE...
set -eu
[ "$#" -ge 3 ] || { echo "usage: arch-root.sh ARCH ROOT PACKAGE..." >&2; exit 2; }
arch=$1
root=$2
shift 2
wanted=$(printf '%s\n' "$@" | sort -u)
asked=$(printf 'architecture %s\n%s\n' "$arch" "$wanted")
if [ -f "$root/.packages" ] && [ "$(cat "$root/.packages")" = "$asked" ]; then
    exit 0
fi

# The machine's Debian sources: debian.sources on an installed system, sources.list on an older
# one, the one file mmdebstrap writes (0000SUITE.sources) in a root it made.
for sources in /etc/apt/sources.list.d/debian.sources /etc/apt/sources.list \
    /etc/apt/sources.list.d/*.sources; do
    [ ! -s "$sources" ] || break
done
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")

rm -rf "$root"
mkdir -p "$(dirname "$root")"
# The hook runs on the build machine while the downloaded packages are still in apt's cache.
gather='set -eu
mkdir -p "$1/DEBIAN"
: >"$1/DEBIAN/shlibs"
: >"$1/DEBIAN/symbols"
: >"$1/.versions"
control=$(mktemp -d)
for deb in "$1"/var/cache/apt/archives/*.deb; do
    rm -rf "$control"/*
    dpkg-deb --control "$deb" "$control"
    for file in shlibs symbols; do
        [ ! -f "$control/$file" ] || cat "$control/$file" >>"$1/DEBIAN/$file"
    done
    dpkg-deb --show --showformat="\${Package} \${Version}\n" "$deb" >>"$1/.versions"
done
rm -rf "$control"'
echo "arch-root: unpacking $(echo "$wanted" | wc -l) $arch packages and what they need into $root"
mmdebstrap --quiet --arch="$arch" --variant=extract --include="$(echo "$wanted" | paste -sd,)" \
    --extract-hook="$gather" "$suite" "$root" "$sources" </dev/null
# Merged /usr's links, as an installed system has them: from Debian 13 on the packages put
# their files (the dynamic loader among them) under /usr alone and base-files, which is not
# unpacked here, holds the /lib link that the ELF interpreter path goes through.
for folder in bin sbin lib; do
    [ -e "$root/$folder" ] || [ ! -d "$root/usr/$folder" ] || ln -s "usr/$folder" "$root/$folder"
done
sort -o "$root/.versions" "$root/.versions"
echo "$asked" >"$root/.packages"
