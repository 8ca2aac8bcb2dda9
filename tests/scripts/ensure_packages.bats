#!/usr/bin/env bats
# tools/run/ensure-packages.sh, with dpkg-query, id, apt-get and sleep stubbed: which packages
# it finds missing in its lists, what it does about them as root and as another user, and how
# it meets an apt that is busy elsewhere or a source that cannot be fetched.

load ../support/script_stubs

setup() {
    setup_stubs
    stub sleep '' # the waits between tries take no time here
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

@test "with --update the lists are brought up to date first, nothing missing too, a busy apt waited for" {
    # what apt-get update does | the packages installed | the calls of apt-get, one a word
    while IFS='|' read -r update installed calls; do
        setup
        STUB_UID=0 INSTALLED=$installed APT_UPDATE=$update \
            run "$ROOT/tools/run/ensure-packages.sh" --update "$list"
        assert_success
        assert_equal "$update/$installed: $(calls_of apt-get | awk '{ print $1 }' | tr '\n' ' ')" \
            "$update/$installed: $calls"
    done <<'CASES'
ok|alpha beta gamma|update 
locked=2|alpha beta gamma|update update update 
ok|beta|update install 
CASES
    # Not root: nothing to update, nothing said when nothing is missing.
    STUB_UID=1000 INSTALLED='alpha beta gamma' run "$ROOT/tools/run/ensure-packages.sh" --update "$list"
    assert_success
    assert_output ''
}

@test "as root, the missing packages alone are installed" {
    run_case 0 beta
    assert_success
    assert_output 'installing: alpha gamma'
    assert_equal "$(calls_of apt-get)" "update -qq --error-on=any
install -y -qq -o DPkg::Lock::Timeout=0 alpha gamma"
}

@test "as another user, the one command to run as root, and a failure" {
    run_case 1000 beta
    assert_failure
    assert_line 'missing Debian packages: alpha gamma'
    assert_line 'as root, run: apt-get update && apt-get install -y alpha gamma'
    assert_equal "$(calls_of apt-get)" ''
}

@test "a busy apt is waited for, saying so once; a dead source is said and passed; a failed install fails with apt's words" {
    # what apt-get update does | what apt-get install does | the script's status | what it
    # says, the one line that must be there | the calls of apt-get update | whether it installs
    while IFS='|' read -r update install expected said updates installs; do
        setup
        APT_UPDATE=$update APT_STATUS=$install run_case 0 beta
        assert_equal "$update/$install: $status" "$update/$install: $expected"
        assert_line --partial "$said"
        [ "$(grep -c 'waiting for the package manager' <<<"$output")" -le 1 ] ||
            fail "$update: said more than once that it waits"
        assert_equal "$update: $(calls_of apt-get | grep -c '^update')" "$update: $updates"
        assert_equal "$update: $(calls_of apt-get | grep -c '^install')" "$update: $installs"
    done <<'CASES'
ok|0|0|installing: alpha gamma|1|1
locked=3|0|0|waiting for the package manager, busy elsewhere: Could not get lock /var/lib/apt/lists/lock. It is held by process 4321 (apt-get)|4|1
locked|0|1|ensure-packages: apt was still busy after ten minutes|120|0
unfetchable|0|0|ensure-packages: apt could not update every source, going on with the lists it has: Failed to fetch http://deb.example.org/dists/x/InRelease  404  Not Found|1|1
unfetchable|100|100|ensure-packages: apt could not update every source, going on with the lists it has: Failed to fetch|1|1
malformed|0|1|E: The list of sources could not be read.|1|0
ok|100|100|installing: alpha gamma|1|1
ok|locked|0|waiting for the package manager, busy elsewhere: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4321 (apt)|1|2
CASES
}

@test "the dpkg lock held elsewhere: tried at once, then waited for by apt, ten minutes at most" {
    APT_STATUS=locked run_case 0 beta
    assert_success
    assert_equal "$(calls_of apt-get | grep '^install')" "install -y -qq -o DPkg::Lock::Timeout=0 alpha gamma
install -y -qq -o DPkg::Lock::Timeout=600 alpha gamma"
}

@test "the waits between tries are 5 s each, about ten minutes in all" {
    APT_UPDATE=locked run_case 0 beta
    assert_failure
    assert_equal "$(calls_of sleep | sort -u)" 5
    assert_equal "$(calls_of sleep | wc -l)" 119
}

@test "every list given is read; comments and blank lines name no package" {
    other=$BATS_TEST_TMPDIR/other.txt
    echo delta >"$other"
    INSTALLED='alpha beta gamma' STUB_UID=1000 run "$ROOT/tools/run/ensure-packages.sh" "$list" "$other"
    assert_failure
    assert_line 'missing Debian packages: delta'
    assert_equal "$(calls_of dpkg-query | awk '{ print $NF }' | tr '\n' ' ')" 'alpha beta gamma delta '
}
