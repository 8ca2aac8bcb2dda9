# Sourced by the scripts in tools/: `temp_folder NAME` makes a fresh folder NAME-XXXXXX under
# $TMPDIR (or /tmp when it is unset or empty) and prints its path; when it cannot, it says so
# in one line and fails, which stops a script under `set -e`.
temp_folder() {
    _base=${TMPDIR:-/tmp}
    mktemp -d "$_base/$1-XXXXXX" 2>/dev/null ||
        { echo "$1: cannot make a temporary folder in $_base" >&2; return 1; }
}
