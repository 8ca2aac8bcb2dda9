#!/usr/bin/env bats
# The two build scripts that make downloads the same bytes on every build: the Windows zip's
# packer (cmake/windows-zip.cmake) and the page's package id (cmake/web-package-id.cmake), run
# on small files of their own.

load ../support/script_stubs

# pack FOLDER ZIP: the zip packer run on FOLDER's simple-demo.exe and wood.ppm.
pack() {
    (cd "$1" && cmake -Dsource_dir="$1" -Dzip="$2" -Dstage="$1/stage" \
        -P "$ROOT/cmake/windows-zip.cmake" -- simple-demo.exe wood.ppm)
}

# two_files FOLDER: a stand-in executable and texture in FOLDER.
two_files() {
    mkdir -p "$1"
    printf 'MZ stand-in' >"$1/simple-demo.exe"
    printf 'P6\n1 1\n255\n\1\2\3' >"$1/wood.ppm"
}

@test "the same files give the same zip in another folder, at another time, zone and mode" {
    command -v zip >/dev/null || skip "zip is not installed (tools/packages/windows.txt)"
    first=$BATS_TEST_TMPDIR/first
    second=$BATS_TEST_TMPDIR/second
    two_files "$first"
    two_files "$second"
    touch -d '2001-02-03 04:05:06' "$second/simple-demo.exe"
    chmod 600 "$second/wood.ppm"
    SOURCE_DATE_EPOCH=1700000000 TZ=UTC run pack "$first" "$first/out.zip"
    assert_success
    SOURCE_DATE_EPOCH=1700000000 TZ=Pacific/Kiritimati run pack "$second" "$second/out.zip"
    assert_success
    cmp "$first/out.zip" "$second/out.zip"
    # 1700000000 is 2023-11-14 22:13:20 UTC; the executable alone is executable.
    run zipinfo "$first/out.zip"
    assert_line --regexp '^-rwxr-xr-x .* 23-Nov-14 22:13 simple-demo\.exe$'
    assert_line --regexp '^-rw-r--r-- .* 23-Nov-14 22:13 wood\.ppm$'
    # No extra field: no owner, access or change time.
    run zipinfo -v "$first/out.zip"
    assert_output --partial 'length of extra field:                          0 bytes'
    refute_output --partial 'universal time'
    [ ! -e "$first/stage" ]
}

@test "the zip packer stops with no commit time, or with nothing to pack" {
    command -v zip >/dev/null || skip "zip is not installed (tools/packages/windows.txt)"
    folder=$BATS_TEST_TMPDIR/no-git
    two_files "$folder"
    GIT_CEILING_DIRECTORIES=$BATS_TEST_TMPDIR SOURCE_DATE_EPOCH= run pack "$folder" "$folder/out.zip"
    assert_failure
    assert_output --partial 'no commit time'
    [ ! -e "$folder/out.zip" ]
    SOURCE_DATE_EPOCH=1700000000 run cmake -Dsource_dir="$folder" -Dzip="$folder/out.zip" \
        -Dstage="$folder/stage" -P "$ROOT/cmake/windows-zip.cmake"
    assert_failure
    assert_output --partial 'no files to pack'
}

# package_id SCRIPT DATA: the page's package id script run on copies of SCRIPT's text and DATA's
# bytes; prints the package_uuid entries of the result.
package_id() {
    printf '%s' "$1" >"$BATS_TEST_TMPDIR/page.js"
    printf '%s' "$2" >"$BATS_TEST_TMPDIR/page.data"
    cmake -Djs="$BATS_TEST_TMPDIR/page.js" -Ddata="$BATS_TEST_TMPDIR/page.data" \
        -P "$ROOT/cmake/web-package-id.cmake" || return
    grep -o '"package_uuid":"[^"]*"' "$BATS_TEST_TMPDIR/page.js"
}

@test "the page's package id comes from its data, not from the packager's random one" {
    script() { echo "loadPackage({\"remote_package_size\":9,\"package_uuid\":\"$1\"});var x=1"; }
    run package_id "$(script 39abacfd-b3fa-4dd9-8b96-42b824a0d486)" wood-data
    assert_success
    # A name-based (SHA-1, version 5) UUID of the RFC 4122 variant.
    assert_output --regexp '^"package_uuid":"[0-9a-f]{8}-[0-9a-f]{4}-5[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"$'
    first=$output
    # The rest of the script is left as it was.
    grep -q '^loadPackage({"remote_package_size":9,"package_uuid":"[^"]*"});var x=1$' \
        "$BATS_TEST_TMPDIR/page.js"
    run package_id "$(script 4555a7bf-e4a6-4f0a-a588-cc664fd3f034)" wood-data
    assert_output "$first"
    run package_id "$(script 4555a7bf-e4a6-4f0a-a588-cc664fd3f034)" other-data
    assert_success
    refute_output "$first"
}

@test "the page's package id script stops unless there is one random id or none to replace" {
    id=39abacfd-b3fa-4dd9-8b96-42b824a0d486
    # Two ids, or one in another form: a packager this script does not know.
    for text in "{\"package_uuid\":\"$id\"};{\"package_uuid\":\"$id\"}" \
        '{"package_uuid":"sha256-0f1e"}' 'var package_uuid=makeId()'; do
        run package_id "$text" wood-data
        assert_failure
        assert_output --regexp 'web-package-id: [02] package_uuid entries'
    done
    # No id at all (Emscripten 3.1.69 writes none without --use-preload-cache): left as it was.
    printf 'var x=1' >"$BATS_TEST_TMPDIR/page.js"
    printf wood-data >"$BATS_TEST_TMPDIR/page.data"
    run cmake -Djs="$BATS_TEST_TMPDIR/page.js" -Ddata="$BATS_TEST_TMPDIR/page.data" \
        -P "$ROOT/cmake/web-package-id.cmake"
    assert_success
    [ "$(cat "$BATS_TEST_TMPDIR/page.js")" = 'var x=1' ]
}
