# Sourced by the checks that run in a fresh Debian bookworm root made by mmdebstrap, with
# recommended packages turned off as on many small systems, so that a package a list forgets is
# not brought in by another's recommendation. Run as root; needs the network to Debian's archive.

# fresh_root FOLDER [MMDEBSTRAP_OPTION...]: makes the root in FOLDER from the machine's own
# Debian sources (the same archive and suites), then mounts /proc in it: the viewer finds its
# texture from /proc/self/exe, and the build tools need it too.
fresh_root() {
    target=$1
    shift
    sources=
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] && grep -q debian-archive-keyring "$file" && sources="$sources $file"
    done
    [ -n "$sources" ] || { echo "fresh-root: no Debian sources signed by debian-archive-keyring in /etc/apt" >&2; return 1; }
    # shellcheck disable=SC2086 # one argument per sources file
    mmdebstrap --quiet --variant=apt --aptopt='APT::Install-Recommends "false"' "$@" bookworm \
        "$target" $sources
    mount -t proc proc "$target/proc"
}

# in_root FOLDER DIR COMMAND: runs the shell command COMMAND in the root in FOLDER, from DIR
# inside it, with a cleared environment.
in_root() {
    chroot "$1" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root TMPDIR=/tmp \
        LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive sh -c "cd $2 && $3"
}

# remove_root FOLDER...: unmounts /proc in each root and removes it, but never a tree that
# still has the machine's /proc in it: that one is left, with a line saying so, and the status
# is 1.
remove_root() {
    kept=0
    for target; do
        [ -d "$target" ] || continue
        if mountpoint -q "$target/proc"; then
            umount "$target/proc" || true
        fi
        if mountpoint -q "$target/proc"; then
            echo "fresh-root: $target/proc is still mounted, so $target is left in place" >&2
            kept=1
        else
            rm -rf "$target"
        fi
    done
    return "$kept"
}
