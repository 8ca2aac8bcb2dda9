#!/usr/bin/env bats
# Each package list in tools/packages/ against the commands its make goal runs: every command
# must come from a package the list names, or one such a package depends on (Depends and
# Pre-Depends, followed all the way; Recommends stay off, as on a fresh machine), or from an
# essential package. A command missing from its list shows only on a fresh machine, since CI
# installs every list at once. Each command is looked up where Debian puts it, through its
# alternatives (readlink -f), in the package database (dpkg -S); a command not installed here
# skips its list's case, saying which.

load ../support/script_stubs

# The packages a list gives a machine: those it names, what they depend on, and the essential ones.
given_by() {
    {
        packages_in "$ROOT/tools/packages/$1" |
            xargs apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts \
                --no-breaks --no-replaces --no-enhances | grep -v '^ '
        dpkg-query -W -f '${Package} ${Essential}\n' | awk '$2 == "yes" { print $1 }'
    } | sort -u
}

# The package that holds a file, also when merged /usr shows a /bin file under /usr/bin.
owner_of() {
    { dpkg -S "$1" 2>/dev/null || dpkg -S "${1#/usr}" 2>/dev/null; } | head -n 1 | sed 's/[:,].*//'
}

# commands_come_from LIST COMMAND...: each COMMAND comes from what LIST gives.
commands_come_from() {
    list=$1
    shift
    given=$(given_by "$list")
    [ -n "$given" ] || fail "$list: no package found for it"
    missing=
    for command in "$@"; do
        path=
        case $command in
        /*) [ ! -e "$command" ] || path=$(readlink -f "$command") ;; # a program off PATH
        *)
            for folder in /usr/bin /usr/sbin /bin /sbin; do
                [ -e "$folder/$command" ] && { path=$(readlink -f "$folder/$command"); break; }
            done
            ;;
        esac
        [ -n "$path" ] || { missing="$missing $command"; continue; }
        package=$(owner_of "$path")
        [ -n "$package" ] || fail "$list: $command ($path) comes from no package"
        grep -qx "$package" <<<"$given" ||
            fail "$list: $command comes from $package, which the list does not give"
    done
    [ -z "$missing" ] || skip "not installed here:$missing"
}

# One case a list: the list, then the commands its goal runs.
@test "viewer.txt (make build, make run)" { commands_come_from viewer.txt cmake c++ g++ make; }
@test "test.txt (make test)" {
    commands_come_from test.txt Xvfb openbox xprop xwininfo xmessage fc-cache flock apitrace bats \
        desktop-file-validate groff ps setsid
}
@test "package.txt (make package)" {
    commands_come_from package.txt dpkg-shlibdeps dpkg-buildflags file lintian \
        desktop-file-validate groff hardening-check diffoscope git
}
@test "screenshots.txt (make screenshots)" { commands_come_from screenshots.txt convert; }
@test "fuzz.txt (make fuzz)" { commands_come_from fuzz.txt clang++; }
@test "arm64.txt (make arm64, make test-arm64)" {
    commands_come_from arm64.txt aarch64-linux-gnu-g++ aarch64-linux-gnu-strip mmdebstrap \
        qemu-aarch64 arch-test
}
@test "armhf.txt (make armhf, make test-armhf)" {
    commands_come_from armhf.txt arm-linux-gnueabihf-g++ arm-linux-gnueabihf-strip \
        arm-linux-gnueabihf-readelf mmdebstrap qemu-arm arch-test
}
@test "windows.txt (make windows, make test-windows)" {
    commands_come_from windows.txt x86_64-w64-mingw32-g++ x86_64-w64-mingw32-ar dpkg-source \
        wine wineserver zip git
}
@test "web.txt (make web, make test-web)" {
    # MiniBrowser lies among WebKitGTK's own files, where the browser driver finds it.
    commands_come_from web.txt emcc emcmake node dpkg-source chromium firefox-esr WebKitWebDriver \
        "/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/webkit2gtk-4.1/MiniBrowser"
}
@test "npm.txt (make test-web, where node has no npm)" { commands_come_from npm.txt npm; }
@test "deb-source.txt (make deb-source)" {
    commands_come_from deb-source.txt mmdebstrap lintian dpkg-buildpackage dh reprotest \
        disorderfs faketime sudo diffoscope autopkgtest
}
@test "fresh.txt (make check-fresh, make check-release)" {
    commands_come_from fresh.txt mmdebstrap unshare chroot
}

@test "every list in tools/packages/ has its case here" {
    for list in "$ROOT"/tools/packages/*.txt; do
        grep -q "^@test \"${list##*/} " "$BATS_TEST_FILENAME" || fail "no case for ${list##*/}"
    done
}
