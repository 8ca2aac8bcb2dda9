# Sourced by the checks that run in a fresh Debian root made by mmdebstrap, of a release they
# name, with recommended packages turned off as on many small systems, so that a package a list
# forgets is not brought in by another's recommendation. Run as root; needs the network to
# Debian's archive.

# machine_release: the code name of this machine's own Debian release (bookworm, trixie).
machine_release() {
    sed -n 's/^VERSION_CODENAME=//p' /etc/os-release
}

# fresh_root RELEASE FOLDER [MMDEBSTRAP_OPTION...]: makes a root of RELEASE in FOLDER from the
# machine's own Debian sources (the same archive, its suites renamed for RELEASE: bookworm,
# bookworm-updates, bookworm-security become trixie, trixie-updates, trixie-security), then
# mounts in it what the builds and the tests need: /proc (the viewer finds its texture from
# /proc/self/exe), a /dev/pts of its own (Wine's and apt's terminals) and a /dev/shm of its own
# (the browsers' and the X server's shared memory). The root trusts the certificate authorities
# the machine itself added (/usr/local/share/ca-certificates), as it reaches the network
# through the machine: behind a proxy that signs with its own, npm's registry answers only so.
# They join the root's bundle when the ca-certificates package is installed there.
fresh_root() {
    release=$1
    target=$2
    shift 2
    machine=$(machine_release)
    [ -n "$machine" ] || { echo "fresh-root: no VERSION_CODENAME in /etc/os-release" >&2; return 1; }
    sources=$(mktemp -d)
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] && grep -q debian-archive-keyring "$file" || continue
        # The code name as a word: alone, or before a dash (bookworm-updates).
        sed "s/\\<$machine\\>/$release/g" "$file" >"$sources/$(basename "$file")"
    done
    files=$(find "$sources" -type f | sort)
    if [ -z "$files" ]; then
        rm -rf "$sources"
        echo "fresh-root: no Debian sources signed by debian-archive-keyring in /etc/apt" >&2
        return 1
    fi
    status=0
    # shellcheck disable=SC2086 # one argument per sources file
    mmdebstrap --quiet --variant=apt --aptopt='APT::Install-Recommends "false"' "$@" "$release" \
        "$target" $files || status=$?
    rm -rf "$sources"
    [ "$status" -eq 0 ] || return "$status"
    if [ -d /usr/local/share/ca-certificates ]; then
        mkdir -p "$target/usr/local/share/ca-certificates"
        cp -R /usr/local/share/ca-certificates/. "$target/usr/local/share/ca-certificates/"
    fi
    mount -t proc proc "$target/proc"
    mkdir -p "$target/dev/pts" "$target/dev/shm"
    mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$target/dev/pts"
    mount -t tmpfs -o mode=1777 tmpfs "$target/dev/shm"
}

# in_root FOLDER DIR COMMAND: runs the shell command COMMAND in the root in FOLDER, from DIR
# inside it, with a cleared environment.
in_root() {
    chroot "$1" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root TMPDIR=/tmp \
        LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive sh -c "cd $2 && $3"
}

# mounts_under FOLDER: the mount points inside FOLDER, deepest first.
mounts_under() {
    awk -v top="$1/" 'index($2 "/", top) == 1 { print $2 }' /proc/mounts | sort -r
}

# remove_root FOLDER...: unmounts what is mounted in each root and removes it, but never a tree
# that still has something mounted in it (the machine's /proc, say): that one is left, with a
# line saying so, and the status is 1.
remove_root() {
    kept=0
    for target; do
        [ -d "$target" ] || continue
        target=$(cd "$target" && pwd -P)
        for point in $(mounts_under "$target"); do
            umount "$point" || umount --lazy "$point" || true
        done
        left=$(mounts_under "$target")
        if [ -n "$left" ]; then
            echo "fresh-root: $left still mounted, so $target is left in place" >&2
            kept=1
        else
            rm -rf "$target"
        fi
    done
    return "$kept"
}

# on_exit COMMAND: runs COMMAND when the script ends, by exit or by INT, TERM or HUP: a shell
# killed by a signal it has no trap for runs no EXIT trap, and would leave a root mounted.
on_exit() {
    trap "$1" EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    trap 'exit 129' HUP
}
