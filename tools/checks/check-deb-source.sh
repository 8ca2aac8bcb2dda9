#!/bin/sh
# The Debian source package (debian/) built the way a Debian developer builds it: dpkg-buildpackage
# in a fresh root of the machine's own Debian release holding only what `apt-get build-dep`
# installs. First with the nocheck option and profile, from the Build-Depends that profile
# keeps; then, with the rest of the Build-Depends added, in full, its test suite run by
# dh_auto_test. Then:
# - its autopkgtest (debian/tests) passes on the full build's .deb;
# - lintian --pedantic finds no tag in the full build's .changes (but, with a lintian older than
#   the package's policy, the one that says so);
# - the nocheck .deb is byte-identical to the full build's;
# - the .deb has the paths, modes, Depends and files (the viewer aside) of CPack's package;
# - reprotest builds the package twice under varied conditions and finds no difference;
# - the arm64 cross build (dpkg-buildpackage -aarm64 -Pcross,nocheck), in a root of its own with
#   the arm64 architecture added, matches make arm64's package the same way.
# Each step says what it checked and how long it took.
# Usage: check-deb-source.sh BUILD_DIR ARM64_BUILD_DIR   (as root; the two folders hold the
#        packages of make package and make arm64; needs the network to Debian's archive)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tools/run/temp-folder.sh"
. "$root/tools/checks/fresh-root.sh"
work=$(temp_folder deb-source)
native=$work/native
cross=$work/cross
release=$(machine_release)
on_exit 'remove_root "$native" "$cross" && rm -rf "$work"'

fail() {
    echo "check-deb-source: $*" >&2
    exit 1
}
one_package() {
    set -- "$1"/simple-demo_*_"$2".deb
    [ "$#" -eq 1 ] && [ -f "$1" ] || fail "not one $2 package made by CPack: $*"
    echo "$1"
}
cpack_deb=$(one_package "$1" amd64)
cpack_arm64_deb=$(one_package "$2" arm64)
version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
jobs="parallel=2"

started=$(date +%s)
step_done() {
    echo "check-deb-source: $* ($(($(date +%s) - started)) s)"
    started=$(date +%s)
}
# build_in ROOT NAME OPTIONS ARGUMENTS: dpkg-buildpackage ARGUMENTS with DEB_BUILD_OPTIONS set
# to OPTIONS, in a fresh copy of the sources, /src/NAME/simple-demo in ROOT; what it makes, and
# its log, go to /src/NAME.
build_in() {
    "$root/tools/checks/copy-sources.sh" "$1/src/$2/simple-demo"
    in_root "$1" "/src/$2/simple-demo" \
        "DEB_BUILD_OPTIONS='$3' dpkg-buildpackage -us -uc $4 >../build.log 2>&1" ||
        { "$root/tools/run/failed-tests.sh" "$1/src/$2/build.log" 60 >&2; fail "dpkg-buildpackage $4 failed in $1/src/$2"; }
}

"$root/tools/checks/check-build-depends.sh"

# The source tarball holds the sources and nothing else, even from a tree full of what builds
# leave: the files copy-sources.sh copies, git's list, but for .gitignore, which dpkg-source's
# default patterns leave out with the rest of version control.
tree=$work/tarball/simple-demo
"$root/tools/checks/copy-sources.sh" "$tree"
(cd "$tree" && find . -type f ! -name .gitignore | sed 's|^\./||' | sort) >"$work/sources.list"
# In every build folder the presets name, a file at its top and one deeper.
"$root/tools/run/build-folders.sh" >"$work/folders"
folders=$(sed 's/^[^=]*=//' "$work/folders")
leftovers=
for folder in $folders; do
    leftovers="$leftovers $folder/CMakeCache.txt $folder/sysroot/usr/x"
done
for made in $leftovers \
    obj-x86_64-linux-gnu/Makefile driver/browser/node_modules/puppeteer-core/package.json \
    debian/.debhelper/generated/x debian/tmp/usr/bin/simple-demo debian/simple-demo/DEBIAN/control \
    debian/files debian/debhelper-build-stamp debian/simple-demo.substvars \
    debian/simple-demo.debhelper.log; do
    mkdir -p "$(dirname "$tree/$made")"
    echo made >"$tree/$made"
done
(cd "$work/tarball" && dpkg-source --build simple-demo >"$work/dpkg-source.log" 2>&1) ||
    { cat "$work/dpkg-source.log" >&2; fail "dpkg-source --build failed"; }
tar -tf "$work/tarball/simple-demo_${version}.tar.xz" | grep -v '/$' | sed 's|^simple-demo/||' |
    sort >"$work/tarball.list"
diff -u "$work/sources.list" "$work/tarball.list" >&2 ||
    fail "the source tarball's files are not the sources' (- sources only, + tarball only)"
step_done "the source tarball: the $(wc -l <"$work/sources.list") source files, no build output" \
    "(leftovers in the $(echo $folders | wc -w) build folders:" $folders")"

# mmdebstrap leaves no package lists behind.
fresh_root "$release" "$native"
in_root "$native" / "apt-get update -qq"
"$root/tools/checks/copy-sources.sh" "$native/src/control"
step_done "a fresh $release root, recommends off"

in_root "$native" /src/control "apt-get build-dep -qq -y -Pnocheck ./ >/dev/null"
build_in "$native" nocheck "nocheck $jobs" -Pnocheck
nocheck_deb=$native/src/nocheck/simple-demo_${version}_amd64.deb
[ -f "$nocheck_deb" ] || fail "the nocheck build made no $(basename "$nocheck_deb")"
step_done "built with the nocheck option and profile from the Build-Depends it keeps"

in_root "$native" /src/control "apt-get build-dep -qq -y ./ >/dev/null"
build_in "$native" full "$jobs" ""
full=$native/src/full
ran=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$full/build.log" | head -n 1)
[ "${ran:-0}" -gt 0 ] || fail "dh_auto_test ran no test (see $full/build.log)"
# The Windows and arm64 checks need builds that are not made here: CTest reports them skipped.
skipped=$(grep -cE '^[[:space:]]*[0-9]+ - .* \(Skipped\)$' "$full/build.log" || true)
step_done "built in full, with every Build-Depends: dh_auto_test passed $((ran - skipped)) tests" \
    "($skipped skipped: the Windows and arm64 checks, whose builds are not made here)"

# The full build's package as Debian's CI tests it: its autopkgtest, in a testbed of its own.
"$root/tools/checks/check-autopkgtest.sh" "$full/simple-demo_${version}_amd64.deb"
step_done "autopkgtest on the full build's package"

# Experimental tags are not shown; any other tag, of any level, info included, is shown and fails,
# but one: the package follows the policy of the newest release it is built on (Debian 13's),
# which an older lintian does not know yet (Debian 12's knows 4.6.2), and says so with its tag
# newer-standards-version. Whether it knows it is read from lintian's own list of releases.
standards=$(sed -n 's/^Standards-Version: *//p' "$root/debian/control")
known_policy=$(grep -c "\"version\" *: *\"$standards\.[0-9]*\"" \
    /usr/share/lintian/data/debian-policy/releases.json || true)
TMPDIR=$work lintian --pedantic --display-info --fail-on error \
    "$full/simple-demo_${version}_amd64.changes" >"$work/lintian.out" 2>/dev/null ||
    { cat "$work/lintian.out" >&2; fail "lintian failed on the .changes"; }
let_through= but=
if [ "$known_policy" -eq 0 ]; then
    let_through="W: simple-demo source: newer-standards-version $standards (current is "
    grep -qF "$let_through" "$work/lintian.out" ||
        fail "lintian does not know policy $standards, yet did not say the package's is newer"
    but=", but newer-standards-version: this lintian knows no policy $standards"
fi
tags=$(awk -v skip="$let_through" 'skip == "" || index($0, skip) != 1' "$work/lintian.out")
[ -z "$tags" ] || { echo "$tags" >&2; fail "lintian has tags for the .changes"; }
step_done "lintian --pedantic: no tag for the source, the .deb and the -dbgsym .deb$but"

for deb in "simple-demo_${version}_amd64.deb" "simple-demo-dbgsym_${version}_amd64.deb"; do
    cmp "$full/$deb" "$native/src/nocheck/$deb" || fail "$deb differs between the full and the nocheck build"
done
"$root/tools/checks/compare-debs.sh" "$cpack_deb" "$full/simple-demo_${version}_amd64.deb"
step_done "the nocheck build's 2 packages byte-identical to the full build's; CPack's package matched"

# reprotest on this machine (its null virtual server), from a copy of the sources: every
# variation but user_group, which runs the second build through sudo -h as a build user named in
# user_group.available: bookworm's sudo refuses -h; trixie's takes it, but that user cannot write
# where reprotest, run as root, puts the build (dpkg-deb's temporary file, the .buildinfo).
# Two variations need what a machine may lack, each asked for rather than assumed:
# - domain_host makes the second build's UTS namespace through a user namespace
#   (unshare -r), which the kernel refuses inside a chroot (a fresh root's, say); root then
#   makes it through sudo instead, the variation kept.
# - fileordering runs the second build on disorderfs, a FUSE file system: where disorderfs
#   cannot mount one (a root made by mmdebstrap has no /dev/fuse) it is turned off, and the
#   step says so.
vary=-user_group
off=
if ! unshare -r --uts true 2>/dev/null; then
    vary="$vary,domain_host.use_sudo=1"
fi
mkdir -p "$work/fuse/from" "$work/fuse/on"
if disorderfs -q "$work/fuse/from" "$work/fuse/on" 2>"$work/fuse/said"; then
    fusermount -u "$work/fuse/on"
else
    vary="$vary,-fileordering"
    off=", fileordering off: disorderfs cannot mount here: $(head -n 1 "$work/fuse/said")"
fi
"$root/tools/checks/copy-sources.sh" "$work/reprotest/simple-demo"
(cd "$work/reprotest" && TMPDIR=$work reprotest --vary="$vary" \
    -c "DEB_BUILD_OPTIONS='nocheck $jobs' dpkg-buildpackage --no-sign -b -Pnocheck" \
    simple-demo '../*.deb' -- null >"$work/reprotest.log" 2>&1) ||
    { tail -n 60 "$work/reprotest.log" >&2; fail "reprotest found the builds differ, or failed (--vary=$vary)"; }
grep -q '^No differences in' "$work/reprotest.log" || { tail -n 20 "$work/reprotest.log" >&2; fail "reprotest compared nothing"; }
step_done "reprotest $(dpkg-query -W -f='${Version}' reprotest): 2 builds under varied conditions" \
    "(--vary=$vary$off), no difference"

# The arm64 cross build, in a root of its own: multiarch changes the dpkg it is added to.
fresh_root "$release" "$cross" --architectures=amd64,arm64 --include=crossbuild-essential-arm64
in_root "$cross" / "apt-get update -qq"
"$root/tools/checks/copy-sources.sh" "$cross/src/control"
in_root "$cross" /src/control "apt-get build-dep -qq -y -aarm64 -Pcross,nocheck ./ >/dev/null"
build_in "$cross" arm64 "nocheck $jobs" "-aarm64 -Pcross,nocheck"
"$root/tools/checks/check-arch-package.sh" arm64 "$cross/src/arm64"
"$root/tools/checks/compare-debs.sh" "$cpack_arm64_deb" "$cross/src/arm64/simple-demo_${version}_arm64.deb"
step_done "cross-built for arm64 in a root with the arm64 architecture; make arm64's package matched"
