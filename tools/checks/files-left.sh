# Sourced by the package checks. files_left CHECK ROOT LIST: after a package's removal, says on
# standard error, as CHECK, each path of LIST (what dpkg -L gave before it) still under ROOT
# ("" for the machine itself), and fails if there is one. Folders shared with other packages
# (/usr/share and the like) may stay; the package's own folders must go.
files_left() {
    left=0
    while read -r path; do
        if [ -d "$2$path" ] && [ "${path##*/}" != simple-demo ]; then
            continue
        fi
        if [ -e "$2$path" ] || [ -L "$2$path" ]; then
            echo "$1: $path is still there after the removal" >&2
            left=1
        fi
    done <"$3"
    return "$left"
}
