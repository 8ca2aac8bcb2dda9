#!/bin/sh
# A cross-built ARM package (arm64, armhf) as a user of that architecture gets it: installed with
# `apt-get install ./PACKAGE.deb` in a fresh Debian root of that architecture, which must resolve
# every dependency from the archive; the installed /usr/bin/simple-demo run there against the
# run's X server must draw the native build's first frame (at most 250 of its 250,000 pixels
# may differ, as under make test-arm64) and quit on ESC; its man page and menu entry must be in
# order; and purging it must leave none of its files and no trace in dpkg (its dependencies may
# stay).
#
# The root's programs run through qemu's static emulators, unpacked from Debian's packages
# (qemu-user-static, or on Debian 13 the qemu-user it stands for; never installed) and
# registered with binfmt_misc with the F flag (the kernel opens the emulator at registration,
# so it need not be inside the root). Where the kernel allows it (Linux 6.7 and later) the
# registration lives in a private binfmt_misc of a user and mount namespace of this check's
# own, gone with it; elsewhere it is made system-wide and removed on every exit. The root's
# mounts (/proc, /dev, the X socket folder) are made in a mount namespace of its own, so they
# vanish with it and removing the root cannot reach through them. The inner part runs as the first process of a PID namespace of its own, which the kernel
# ends whole when it dies, and it dies with the outer part (PR_SET_PDEATHSIG), also when that is
# killed with SIGKILL; a watcher then undoes what the outer part's own clean-up would have (see
# below), so a killed run leaves no process, no folder and no registration.
# Usage: check-foreign-install.sh ARCH ARCH_BUILD NATIVE_BUILD
#        (as root; a native build with the driver tools; needs a display: see with-display.sh)
set -eu
checks=$(cd "$(dirname "$0")" && pwd)
self=$checks/$(basename "$0")
. "$checks/../run/temp-folder.sh"
. "$checks/files-left.sh"

fail() {
    echo "check-foreign-install: $*" >&2
    exit 1
}

# At most this many of the first frame's pixels may differ from the native build's.
tolerance=250

# The part run inside the mount namespace (and, with "private", the user namespace):
#   check-foreign-install.sh --inside private|shared ARCH DEB NATIVE_BUILD WORK ENTRY
inside() {
    mode=$1 arch=$2 deb=$3 native=$4 work=$5 entry=$6
    root=$work/root
    if [ "$mode" = private ]; then
        # Wait until the outer part has written this namespace's user and group maps.
        while [ -z "$(cat /proc/self/uid_map)" ]; do sleep 0.1; done
        # Exit status 75: the kernel gives no private binfmt_misc; the outer part falls back.
        mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc 2>/dev/null || exit 75
        printf '%s\n' "$entry" >/proc/sys/fs/binfmt_misc/register 2>/dev/null || exit 75
    fi
    arch-test "$arch" >/dev/null || fail "arch-test says $arch programs cannot run here"

    # debian.sources on an installed system, sources.list on an older one, the one file
    # mmdebstrap writes (0000SUITE.sources) in a root it made.
    for sources in /etc/apt/sources.list.d/debian.sources /etc/apt/sources.list \
        /etc/apt/sources.list.d/*.sources; do
        [ ! -s "$sources" ] || break
    done
    suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
    echo "check-foreign-install: making a Debian $suite root for $arch ($mode binfmt_misc)"
    # A user namespace may not mount sysfs, which the root's package scripts do without.
    mmdebstrap --quiet --arch="$arch" --variant=apt --skip=chroot/mount/sys "$suite" "$root" \
        "$sources" </dev/null

    mount --rbind /proc "$root/proc"
    mount --rbind /dev "$root/dev"
    mkdir -p "$root/tmp/.X11-unix"
    mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    name=$(basename "$deb")
    cp "$deb" "$root/tmp/$name"

    in_root() { chroot "$root" env DEBIAN_FRONTEND=noninteractive "$@"; }
    # mmdebstrap leaves the root without package lists, as Debian's images are.
    in_root apt-get update -qq
    in_root apt-get install -y -q "/tmp/$name" >"$work/install.log" 2>&1 ||
        { cat "$work/install.log" >&2; fail "apt-get install /tmp/$name failed in the $arch root"; }
    rm "$root/tmp/$name"
    in_root dpkg -L simple-demo >"$work/files"
    pulled=$(grep -c '^Setting up ' "$work/install.log" || true)
    "$checks/check-installed-files.sh" "$root" /usr "$(dpkg-deb --field "$deb" Version)"

    # The first frames, each written as a PPM by the driver; the installed viewer starts in
    # the root's / (chroot's folder), so its texture can only come from /usr/share/simple-demo.
    driver=$native/tools/viewer-driver
    "$driver" --cwd "$native" "start $native/simple-demo" "grab $work/native.ppm" focus "quit 30"
    "$driver" --window-wait 120 --prefix "chroot $root" "start /usr/bin/simple-demo" \
        "grab $work/foreign.ppm" focus "quit 30" ||
        fail "the installed /usr/bin/simple-demo did not show a frame and quit cleanly" \
            "in the $arch root"
    header=$(head -n 3 "$work/native.ppm" | wc -c)
    [ "$(head -c "$header" "$work/native.ppm")" = "$(head -c "$header" "$work/foreign.ppm")" ] ||
        fail "the first frames differ in size: $(head -n 2 "$work/native.ppm" | tail -n 1) natively"
    # cmp -l lists each differing byte by its offset (from 1); three bytes make a pixel.
    count='BEGIN { last = -1 }
        { pixel = int(($1 - 1 - header) / 3) }
        pixel != last { n++; last = pixel }
        END { print n + 0 }'
    differing=$( (cmp -l "$work/native.ppm" "$work/foreign.ppm" || true) |
        awk -v header="$header" "$count")
    echo "check-foreign-install: first frame in the $arch root: $differing pixels differ" \
        "from the native build's"
    [ "$differing" -le "$tolerance" ] ||
        fail "more than $tolerance pixels differ from the native first frame"

    in_root apt-get purge -y -qq simple-demo >"$work/purge.log" ||
        { cat "$work/purge.log" >&2; fail "apt-get purge simple-demo failed in the $arch root"; }
    files_left check-foreign-install "$root" "$work/files" || exit 1
    if in_root dpkg-query --status simple-demo >/dev/null 2>&1; then
        fail "dpkg still knows simple-demo after the purge"
    fi
    echo "check-foreign-install: $name in a Debian root for $arch: apt resolved it with" \
        "$pulled packages set up, $(wc -l <"$work/files") paths installed, the native first" \
        "frame, purged with none left"
}

if [ "${1:-}" = --inside ]; then
    shift
    inside "$@"
    exit 0
fi

# The watcher: it reads the work folder, then what the outer part set up machine-wide (lines
# "registered PATH" and "mounted"), from a pipe only the outer part holds open for writing, and
# once the pipe ends (the outer part has ended, however) it undoes them and removes the folder.
# After a normal end the outer part has done all that and ended the watcher first.
if [ "${1:-}" = --watch ]; then
    read -r work || exit 0
    registered= mounted=false
    while read -r what path; do
        case "$what" in registered) registered=$path ;; mounted) mounted=true ;; esac
    done
    # The inner part's PID namespace ends with it, at once; its mount namespace with the last
    # process in it.
    sleep 1
    [ -z "$registered" ] || echo -1 >"$registered" 2>/dev/null || true
    ! $mounted || umount /proc/sys/fs/binfmt_misc 2>/dev/null || true
    rm -rf --one-file-system "$work"
    exit 0
fi

usage="usage: check-foreign-install.sh ARCH ARCH_BUILD NATIVE_BUILD"
[ "$#" -eq 3 ] || { echo "$usage" >&2; exit 2; }
arch=$1
build=$(cd "$2" && pwd)
native=$(cd "$3" && pwd)
case "$arch" in
arm64) emulator=aarch64 ;;
armhf) emulator=arm ;;
*) fail "no emulator known for architecture '$arch'" ;;
esac
[ "$(id -u)" -eq 0 ] || fail "needs root (it makes a Debian root with mmdebstrap and chroot)"
[ -n "${DISPLAY:-}" ] || fail "needs a display (run it under tools/run/with-display.sh)"
[ -d /tmp/.X11-unix ] || fail "no X socket folder /tmp/.X11-unix to share with the root"
[ -x "$native/tools/viewer-driver" ] || fail "no $native/tools/viewer-driver: build $native first"
set -- "$build"/simple-demo_*_"$arch".deb
[ "$#" -eq 1 ] && [ -f "$1" ] || fail "not one $arch package in $build: $*"
deb=$1

work=$(temp_folder check-foreign-install)
binfmt=/proc/sys/fs/binfmt_misc
inner=
registered=
mounted=false
watcher=
cleanup() {
    if [ -n "$inner" ]; then
        kill "$inner" 2>/dev/null || true
        wait "$inner" 2>/dev/null || true
    fi
    [ -z "$registered" ] || echo -1 >"$registered" || true
    ! $mounted || umount "$binfmt" || true
    # The root's mounts were in the namespace, which has ended: nothing mounted is under $work.
    rm -rf --one-file-system "$work"
    [ -z "$watcher" ] || { kill "$watcher" 2>/dev/null || true; wait "$watcher" 2>/dev/null || true; }
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
# In a session of its own, out of reach of a signal to the check's group.
mkfifo "$work/alive"
setsid "$self" --watch <"$work/alive" >/dev/null 2>&1 &
watcher=$!
exec 4>"$work/alive"
rm "$work/alive"
echo "$work" >&4
# The inner part, as the first process of a PID namespace of its own (unshare's forked child,
# which unshare's end kills, and the whole namespace with it), killed when the outer part dies.
# Run as a job: the job's process becomes unshare's.
#   in_namespaces UNSHARE_OPTION... -- ARGUMENT... &
in_namespaces() {
    options=
    while [ "$1" != -- ]; do options="$options $1" && shift; done
    shift
    exec setpriv --pdeathsig KILL unshare $options --pid --fork --kill-child=KILL \
        --propagation private "$self" --inside "$@" 4>&-
}

# The static emulator, unpacked from its package, and its binfmt entry with the emulator's
# unpacked path and the F flag alone. Debian 12's qemu-user-static holds both; Debian 13's
# qemu-user holds the static emulators themselves and qemu-user-binfmt the entries, and
# qemu-user-static only links its old names to them: what the first lacks comes from those.
unpack() {
    (cd "$work" && apt-get download -q -o APT::Sandbox::User=root "$@" >/dev/null)
    for package; do
        dpkg-deb --extract "$work/${package}"_*.deb "$work/qemu"
        rm "$work/${package}"_*.deb
    done
}
unpack qemu-user-static
[ -f "$work/qemu/usr/lib/binfmt.d/qemu-$emulator.conf" ] || unpack qemu-user qemu-user-binfmt
interpreter=$work/qemu/usr/bin/qemu-$emulator-static
[ -f "$interpreter" ] || fail "no static emulator qemu-$emulator-static in Debian's packages"
case "$interpreter" in *:* | *"
"*) fail "the emulator's path may hold no ':' or line break: $interpreter" ;; esac
entry=$(sed "s|:[^:]*:[^:]*\$|:$interpreter:F|" "$work/qemu/usr/lib/binfmt.d/qemu-$emulator.conf")

# Linux 6.7 and later give each user namespace a binfmt_misc of its own.
version=$(uname -r | sed 's/^\([0-9]*\)\.\([0-9]*\).*/\1 \2/')
status=75
if [ "$(echo "$version" | awk '{ print ($1 > 6 || ($1 == 6 && $2 >= 7)) }')" = 1 ]; then
    in_namespaces --user --mount -- private "$arch" "$deb" "$native" "$work" "$entry" &
    inner=$!
    own=$(readlink /proc/self/ns/user)
    while [ "$(readlink "/proc/$inner/ns/user" 2>/dev/null || echo gone)" = "$own" ]; do
        sleep 0.05
    done
    # The namespace's root is the machine's root, with the ids the root's packages use. When
    # the namespace could not be made or mapped, the outer part falls back.
    if echo '0 0 65536' >"/proc/$inner/uid_map" && echo '0 0 65536' >"/proc/$inner/gid_map"; then
        status=0
        wait "$inner" || status=$?
    else
        kill "$inner" 2>/dev/null || true
        wait "$inner" || true
    fi
    inner=
fi
[ "$status" -ne 75 ] || {
    echo "check-foreign-install: no private binfmt_misc here (Linux $(uname -r)):" \
        "registering qemu-$emulator system-wide for this run"
    if [ ! -e "$binfmt/register" ]; then
        mount -t binfmt_misc binfmt_misc "$binfmt"
        mounted=true
        echo mounted >&4
    fi
    # An entry of this check's own whose emulator is gone was left by a run killed before its
    # watcher could remove it (a machine stopped meanwhile clears binfmt_misc anyway).
    left=$(sed -n 's|^interpreter \(.*/check-foreign-install-[^/]*/qemu/usr/bin/qemu-.*-static\)$|\1|p' \
        "$binfmt/qemu-$emulator" 2>/dev/null || true)
    if [ -n "$left" ] && [ ! -e "$left" ]; then
        echo -1 >"$binfmt/qemu-$emulator"
        echo "check-foreign-install: removed the binfmt entry qemu-$emulator that a killed run" \
            "left (its emulator $left is gone)"
    fi
    if [ -e "$binfmt/qemu-$emulator" ]; then
        # The machine's own entry is left alone: it serves if the kernel opened its emulator.
        grep -q '^flags:.*F' "$binfmt/qemu-$emulator" ||
            fail "the machine's binfmt entry qemu-$emulator lacks the F flag; it is left as it is"
    else
        printf '%s\n' "$entry" >"$binfmt/register"
        registered=$binfmt/qemu-$emulator
        echo "registered $registered" >&4
    fi
    status=0
    in_namespaces --mount -- shared "$arch" "$deb" "$native" "$work" "$entry" &
    inner=$!
    wait "$inner" || status=$?
    inner=
}
exit "$status"
