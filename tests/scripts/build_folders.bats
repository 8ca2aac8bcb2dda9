#!/usr/bin/env bats
# The build folders, named once in CMakePresets.json: tools/run/build-folders.sh reads them (and
# refuses a presets file it cannot read whole), make takes them from it, and the source
# package's ignore list, which cannot be computed, names every one.

load ../support/script_stubs

# presets FILE ENVIRONMENT_LINES...: a presets file whose hidden preset "folders" has those
# lines as its environment, followed by a preset of its own with an environment too.
presets() {
    file=$1
    shift
    {
        printf '{\n  "configurePresets": [\n    {\n      "name": "folders",\n'
        printf '      "hidden": true,\n      "environment": {\n'
        [ "$#" -eq 0 ] || printf '        %s\n' "$@"
        printf '      }\n    },\n    {\n      "name": "other",\n'
        printf '      "environment": {\n        "OTHER_BUILD": "${sourceDir}/elsewhere"\n'
        printf '      }\n    }\n  ]\n}\n'
    } >"$file"
}

@test "each folder of the preset \"folders\", and only those, one NAME=FOLDER line each, or one by name" {
    file=$BATS_TEST_TMPDIR/presets.json
    presets "$file" '"NATIVE_BUILD": "${sourceDir}/build",' '"ARM_BUILD": "${sourceDir}/build-arm.1"'
    PRESETS=$file run "$ROOT/tools/run/build-folders.sh"
    assert_success
    assert_output "$(printf 'NATIVE_BUILD=build\nARM_BUILD=build-arm.1')"
    PRESETS=$file run "$ROOT/tools/run/build-folders.sh" ARM_BUILD
    assert_success
    assert_output build-arm.1
}

@test "a presets file not read whole fails, saying what it lacks" {
    file=$BATS_TEST_TMPDIR/presets.json
    # environment line | what the failure names
    while IFS='|' read -r line expected; do
        presets "$file" "$line"
        PRESETS=$file run "$ROOT/tools/run/build-folders.sh"
        assert_failure
        assert_output --partial "$expected"
    done <<'CASES'
"NATIVE_BUILD": "/tmp/build",|not a build folder under ${sourceDir}
"NATIVE_BUILD": "${sourceDir}/../build",|not a build folder under ${sourceDir}
"NATIVE_BUILD": "${sourceDir}/a/b",|not a build folder under ${sourceDir}
"NATIVE_BUILD": "${sourceDir}/$(id)",|not a build folder under ${sourceDir}
"native_build": "${sourceDir}/build",|not a build folder under ${sourceDir}
CASES
    presets "$file"
    PRESETS=$file run "$ROOT/tools/run/build-folders.sh"
    assert_failure
    assert_output --partial 'no build folder in the environment of a preset named "folders"'
    printf '{ "configurePresets": [] }\n' >"$file"
    PRESETS=$file run "$ROOT/tools/run/build-folders.sh"
    assert_failure
    assert_output --partial 'no build folder in the environment of a preset named "folders"'
    PRESETS=$BATS_TEST_TMPDIR/absent.json run "$ROOT/tools/run/build-folders.sh"
    assert_failure
    assert_output --partial "cannot read $BATS_TEST_TMPDIR/absent.json"
}

@test "a name the preset does not give, or one that is not a name, fails" {
    file=$BATS_TEST_TMPDIR/presets.json
    presets "$file" '"NATIVE_BUILD": "${sourceDir}/build"'
    for name in OTHER_BUILD WEB_BUILD 'N.*' ''; do
        PRESETS=$file run "$ROOT/tools/run/build-folders.sh" "$name"
        assert_failure
        refute_output build
    done
}

@test "make stops when the presets lack a folder it uses, naming it" {
    command -v make >/dev/null || skip "make is not installed (tools/packages/viewer.txt)"
    file=$BATS_TEST_TMPDIR/presets.json
    grep -v '"ARMHF_BUILD":' "$ROOT/CMakePresets.json" >"$file"
    PRESETS=$file run make -C "$ROOT" -n configure
    assert_failure
    assert_output --partial 'names no folder for ARMHF_BUILD'
    PRESETS=$BATS_TEST_TMPDIR/absent.json run make -C "$ROOT" -n configure
    assert_failure
    assert_output --partial 'cannot read the build folders'
}

@test "every preset builds in a folder of the preset \"folders\", each kept out of the source tarball" {
    run "$ROOT/tools/run/build-folders.sh"
    assert_success
    folders=$output
    [ "$(printf '%s\n' "$folders" | grep -c .)" -gt 0 ]
    # binaryDir is "$env{NAME}" for a NAME the folders give.
    dirs=$(sed -n 's/^ *"binaryDir": "\$env{\([A-Z0-9_]*\)}",\{0,1\}$/\1/p' "$ROOT/CMakePresets.json")
    [ "$(grep -c '"binaryDir"' "$ROOT/CMakePresets.json")" -eq "$(printf '%s\n' "$dirs" | grep -c .)" ]
    for name in $dirs; do
        printf '%s\n' "$folders" | grep -q "^$name=" || fail "a preset builds in \$env{$name}, not a folder of \"folders\""
    done
    # dpkg-source's tar-ignore patterns match a name at any depth, so each folder stands alone.
    for folder in $(printf '%s\n' "$folders" | sed 's/^[^=]*=//'); do
        grep -qx "tar-ignore = $folder" "$ROOT/debian/source/options" ||
            fail "debian/source/options has no 'tar-ignore = $folder': $folder/ would enter the source tarball"
    done
}
