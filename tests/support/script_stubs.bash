# Stand-ins for the commands that would change the machine or need a real one, put first on
# PATH for the script under test. Every stub writes its name and arguments, one call a line, to
# $CALLS, and answers from the environment:
#   INSTALLED    the packages dpkg-query reports installed (space-separated)
#   STUB_UID     what `id -u` prints
#   APT_STATUS   apt-get install's (and any other call's) exit status (default 0), or locked:
#                the dpkg lock is held by another program for the first call of install, which
#                fails at once unless it is given a lock timeout
#   APT_UPDATE   what apt-get update does: ok (the default), locked=N (the lists' lock is held
#                by another apt for its first N calls), locked (held for good), unfetchable
#                (a source cannot be fetched, which only --error-on=any makes a failure) or
#                malformed (a list of sources apt cannot read, which fails every apt command)
bats_load_library bats-support
bats_load_library bats-assert

ROOT=$(cd "$BATS_TEST_DIRNAME/../.." && pwd)

setup_stubs() {
    STUBS=$BATS_TEST_TMPDIR/stubs
    CALLS=$BATS_TEST_TMPDIR/calls
    export CALLS
    mkdir -p "$STUBS"
    : >"$CALLS"
    stub dpkg-query '
for package in $INSTALLED; do
    [ "$package" = "$3" ] && { printf "ii "; exit 0; }
done
echo "dpkg-query: no packages found matching $3" >&2
exit 1'
    stub id '[ "$1" = -u ] && echo "$STUB_UID"'
    stub apt-get '
if [ "$1" = update ]; then
    calls=$(grep -c "^apt-get update" "$CALLS")
    case "${APT_UPDATE:-ok}" in
    locked | locked=*)
        held=${APT_UPDATE#locked}
        if [ -z "$held" ] || [ "$calls" -le "${held#=}" ]; then
            echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4321 (apt-get)" >&2
            echo "E: Unable to lock directory /var/lib/apt/lists/" >&2
            exit 100
        fi ;;
    unfetchable)
        echo "E: Failed to fetch http://deb.example.org/dists/x/InRelease  404  Not Found" >&2
        case " $* " in *" --error-on=any "*) exit 100 ;; esac
        exit 0 ;;
    malformed)
        echo "E: Malformed entry 1 in list file /etc/apt/sources.list.d/x.list (Component)" >&2
        echo "E: The list of sources could not be read." >&2
        exit 100 ;;
    esac
    exit 0
fi
if [ "${APT_STATUS:-0}" = locked ]; then
    [ "$(grep -c "^apt-get install" "$CALLS")" -eq 1 ] || exit 0
    case " $* " in *" DPkg::Lock::Timeout=0 "*) ;; *) exit 0 ;; esac # waited for it
    echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4321 (apt)" >&2
    echo "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another process using it?" >&2
    exit 100
fi
exit "${APT_STATUS:-0}"'
    stub make ''
    PATH=$STUBS:$PATH
}

# stub NAME BODY: a command NAME that records its call, then runs BODY.
stub() {
    printf '#!/bin/sh\necho "%s $*" >>"$CALLS"\n%s\n' "$1" "$2" >"$STUBS/$1"
    chmod +x "$STUBS/$1"
}

# The recorded calls of one command, without the command's name.
calls_of() {
    sed -n "s/^$1 //p" "$CALLS"
}

# Every package a list names, one a line.
packages_in() {
    sed 's/#.*//' "$@" | awk 'NF { print $1 }'
}

# The files of the X server at display $1 (its socket, its lock file), each as "PATH@INODE@CHANGED".
server_files() {
    stat -c %n@%i@%.9Z "/tmp/.X11-unix/X${1#:}" "/tmp/.X${1#:}-lock" 2>/dev/null || true
}

# Fails, saying so after $2, if a file $1 names ("PATH@INODE@CHANGED", as server_files gave it)
# is still there: a server started since may have taken the number, but its files are others.
assert_gone() {
    for file in $1; do
        [ "$(stat -c %n@%i@%.9Z "${file%%@*}" 2>/dev/null)" != "$file" ] || fail "${2:-}left: ${file%%@*}"
    done
}
