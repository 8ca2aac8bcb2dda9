# Stand-ins for the commands that would change the machine or need a real one, put first on
# PATH for the script under test. Every stub writes its name and arguments, one call a line, to
# $CALLS, and answers from the environment:
#   INSTALLED    the packages dpkg-query reports installed (space-separated)
#   STUB_UID     what `id -u` prints
#   APT_STATUS   apt-get's exit status (default 0)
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
    stub apt-get 'exit "${APT_STATUS:-0}"'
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
