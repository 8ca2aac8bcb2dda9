#!/usr/bin/env bats
# tools/run/ensure-packages.sh, with dpkg-query, id and apt-get stubbed: which packages it finds
# missing in its lists, and what it does about them as root and as another user.

load ../support/script_stubs

setup() {
    setup_stubs
    list=$BATS_TEST_TMPDIR/packages.txt
    printf '%s\n' '# a comment line' 'alpha' '' 'beta  # what it is for' '  gamma' >"$list"
}

# run_case UID INSTALLED...: runs the script on the fixture list as user UID.
run_case() {
    STUB_UID=$1
    shift
    INSTALLED="$*"
    export STUB_UID INSTALLED
    run "$ROOT/tools/run/ensure-packages.sh" "$list"
}

@test "nothing missing: no install and no output, as root or not" {
    for uid in 0 1000; do
        run_case "$uid" alpha beta gamma
        assert_success
        assert_output ''
        assert_equal "$(calls_of apt-get)" ''
    done
}

@test "as root, the missing packages alone are installed" {
    run_case 0 beta
    assert_success
    assert_output 'installing: alpha gamma'
    assert_equal "$(calls_of apt-get)" "update -qq
install -y -qq alpha gamma"
}

@test "as another user, the one command to run as root, and a failure" {
    run_case 1000 beta
    assert_failure
    assert_line 'missing Debian packages: alpha gamma'
    assert_line 'as root, run: apt-get update && apt-get install -y alpha gamma'
    assert_equal "$(calls_of apt-get)" ''
}

@test "a failing apt-get fails the script" {
    export APT_STATUS=100
    run_case 0
    assert_failure
}

@test "every list given is read; comments and blank lines name no package" {
    other=$BATS_TEST_TMPDIR/other.txt
    echo delta >"$other"
    INSTALLED='alpha beta gamma' STUB_UID=1000 run "$ROOT/tools/run/ensure-packages.sh" "$list" "$other"
    assert_failure
    assert_line 'missing Debian packages: delta'
    assert_equal "$(calls_of dpkg-query | awk '{ print $NF }' | tr '\n' ' ')" 'alpha beta gamma delta '
}
