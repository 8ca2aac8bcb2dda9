#!/bin/sh
# The build folders, read from the one place that names them: the environment of the hidden
# preset "folders" in CMakePresets.json. Prints one NAME=FOLDER line a folder (NATIVE_BUILD=build,
# ...), each a plain sh assignment, FOLDER relative to the source tree; with NAME given, prints
# that folder alone. Fails, saying why, when the preset is not found, when a line of its
# environment is not a folder under ${sourceDir}, when it names no folder, or when NAME is not one.
# Usage: build-folders.sh [NAME]   (PRESETS=FILE reads another presets file)
set -eu
presets=${PRESETS:-$(cd "$(dirname "$0")/../.." && pwd)/CMakePresets.json}
fail() {
    echo "build-folders: $*" >&2
    exit 1
}
[ -r "$presets" ] || fail "cannot read $presets"

# The lines between the preset's name and the end of its environment object; sh and sed
# alone, so that a fresh root needs nothing more to run make.
block=$(sed -n '/^ *"name": "folders",\{0,1\} *$/,/^ *}/p' "$presets" |
    sed -n '/^ *"environment": {/,/^ *}/p' | sed '1d;$d')
[ -n "$block" ] || fail "no build folder in the environment of a preset named \"folders\" in $presets"
pattern='^ *"\([A-Z][A-Z0-9_]*\)": "${sourceDir}/\([A-Za-z0-9][A-Za-z0-9._-]*\)",\{0,1\} *$'
odd=$(printf '%s\n' "$block" | grep -v "$pattern" || true)
[ -z "$odd" ] || fail "not a build folder under \${sourceDir} in the preset \"folders\" of $presets:" \
    "$odd"
folders=$(printf '%s\n' "$block" | sed "s|$pattern|\1=\2|")

if [ "$#" -eq 0 ]; then
    printf '%s\n' "$folders"
else
    case $1 in *[!A-Z0-9_]* | '') fail "not a folder's name: $1" ;; esac
    folder=$(printf '%s\n' "$folders" | sed -n "s/^$1=//p")
    [ -n "$folder" ] || fail "the preset \"folders\" of $presets names no $1"
    printf '%s\n' "$folder"
fi
