#!/bin/sh
# Runs a command in a fresh Debian root of the release named (bookworm, trixie), made by
# mmdebstrap with recommended packages off (fresh-root.sh), holding a copy of the source tree
# with its git metadata in /src, from where the command starts with a cleared environment.
# The whole run, mmdebstrap's too, is inside new mount and PID namespaces (unshare): the root's
# /proc, /dev/pts and /dev/shm are mounted in that mount namespace alone, and every process the
# command starts is in that PID namespace, so that a normal end, a failure, TERM, Ctrl-C or even
# KILL of this script leaves nothing mounted on the machine and nothing running: the kernel
# ends the namespace's processes when its first one ends, and drops its mounts with its last.
# The root's folder is removed at the end; only KILL of this script, which nothing can catch,
# leaves it on disk (under TMPDIR, named in-release-...), with nothing mounted in it.
# With --build FOLDER, that build folder's package (simple-demo_*.deb) and its tools/wood-probe
# are copied into the root's /given-build, for check-package.sh to install a package built
# elsewhere. JOBS, when set, is passed on to the command (make's parallel jobs).
# Usage: in-release.sh [--build FOLDER] RELEASE COMMAND [ARGUMENT...]
#   (as root; needs the network to Debian's archive)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
usage="usage: in-release.sh [--build FOLDER] RELEASE COMMAND [ARGUMENT...]"
build=
if [ "${1:-}" = --build ]; then
    [ "$#" -ge 2 ] || { echo "in-release: --build needs a folder; $usage" >&2; exit 2; }
    build=$2
    shift 2
fi
[ "$#" -ge 2 ] || { echo "in-release: $usage" >&2; exit 2; }
release=$1
case "$release" in
    bookworm | trixie) ;;
    *) echo "in-release: unknown release \"$release\" (bookworm or trixie); $usage" >&2; exit 2 ;;
esac
if [ -n "$build" ]; then
    debs=$(find "$build" -maxdepth 1 -name 'simple-demo_*_*.deb' 2>/dev/null | wc -l)
    [ "$debs" -eq 1 ] && [ -x "$build/tools/wood-probe" ] ||
        { echo "in-release: $build holds not one package and tools/wood-probe" >&2; exit 2; }
    build=$(cd "$build" && pwd)
fi

# Outside the namespaces: this script again inside them, as the PID namespace's first process.
# unshare ignores TERM and INT, so a signal here is handed on to that process as TERM, and
# waited for while it cleans up. Should this script be killed, setpriv's death signal ends
# unshare, and unshare's (--kill-child) sends TERM in.
if [ -z "${IN_RELEASE_INSIDE:-}" ]; then
    # The package's files are dated from the last commit, which a copy of a worktree's .git
    # (a file naming a folder outside) cannot give inside the root.
    epoch=${SOURCE_DATE_EPOCH:-$(git -C "$here/../.." log -1 --format=%ct 2>/dev/null || true)}
    IN_RELEASE_INSIDE=1 IN_RELEASE_BUILD=$build IN_RELEASE_EPOCH=$epoch \
        setpriv --pdeathsig KILL unshare --mount --propagation=private --pid --fork \
        --kill-child=SIGTERM --mount-proc "$here/in-release.sh" "$@" &
    namespaces=$!
    # stop STATUS: TERM to the first process inside, then its end waited for.
    stop() {
        trap - INT TERM HUP
        inside=$(cat "/proc/$namespaces/task/$namespaces/children" 2>/dev/null || true)
        [ -z "$inside" ] || kill -TERM $inside 2>/dev/null || true
        wait "$namespaces" || true
        exit "$1"
    }
    trap 'stop 130' INT
    trap 'stop 143' TERM HUP
    status=0
    wait "$namespaces" || status=$?
    exit "$status"
fi

# Inside: the root, the sources, the command, each in the background so that a signal is
# handled at once rather than when the command ends.
. "$here/../run/temp-folder.sh"
. "$here/fresh-root.sh"
work=$(temp_folder in-release)
root=$work/root
# end_the_others: KILL to every process of the namespace but this one, twice over for any
# started meanwhile (the shell's kill takes no -1).
end_the_others() {
    for pass in 1 2; do
        for process in /proc/[0-9]*; do
            process=${process#/proc/}
            [ "$process" -eq 1 ] || kill -s KILL "$process" 2>/dev/null || true
        done
        [ "$pass" -eq 2 ] || sleep 1
    done
}
# finish STATUS: ends every other process of the namespace (the command's, however deep), then
# unmounts the root's file systems and removes it.
finish() {
    trap - EXIT INT TERM HUP
    # Only as the namespace's first process, whose /proc lists the namespace's processes alone.
    [ "$$" -ne 1 ] || end_the_others
    wait 2>/dev/null || true
    remove_root "$root" && rm -rf "$work"
    exit "$1"
}
# waited COMMAND...: COMMAND in the background, waited for, so that a signal is handled at once.
waited() {
    "$@" &
    wait "$!"
}
trap 'finish $?' EXIT
trap 'echo "in-release: stopped by a signal" >&2; finish 130' INT
trap 'echo "in-release: stopped by a signal" >&2; finish 143' TERM HUP
echo "in-release: a fresh $release root in $root, in its own mount and PID namespaces"
started=$(date +%s)
waited fresh_root "$release" "$root" --include=mount
waited "$here/copy-sources.sh" --git "$root/src"
if [ -n "${IN_RELEASE_BUILD:-}" ]; then
    mkdir -p "$root/given-build/tools"
    cp "$IN_RELEASE_BUILD"/simple-demo_*_*.deb "$root/given-build/"
    cp "$IN_RELEASE_BUILD/tools/wood-probe" "$root/given-build/tools/"
fi
echo "in-release: the $release root made in $(($(date +%s) - started)) s"
shift
status=0
# The command runs in a mount namespace of its own whose root is the fresh root (pivot_root),
# not merely chrooted: the kernel lets no chrooted process make a user namespace, which the
# foreign installs' private binfmt_misc needs. The machine's tree is then detached from that
# namespace, by the root's own umount (mount is not essential: the fresh root gets it), and
# chroot to where the root already is starts the command.
unshare --mount --propagation=private sh -c '
    mount --rbind "$0" "$0" && cd "$0" && mkdir -p .machine && pivot_root . .machine &&
        umount --lazy .machine && rmdir .machine && exec chroot . "$@"' "$root" \
    env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root TMPDIR=/tmp \
    LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive ${JOBS:+JOBS="$JOBS"} \
    ${IN_RELEASE_EPOCH:+SOURCE_DATE_EPOCH="$IN_RELEASE_EPOCH"} \
    sh -c 'cd /src && exec "$@"' sh "$@" </dev/null &
wait "$!" || status=$?
echo "in-release: $* ended with status $status in the $release root after $(($(date +%s) - started)) s"
finish "$status"
