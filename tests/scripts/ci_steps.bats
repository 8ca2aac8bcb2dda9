#!/usr/bin/env bats
# CI's step runner (.ci/steps.sh), driven by stand-in steps: what orders the steps, what runs
# side by side, the logs shown whole and in order, and a failure's name, log and status.
# Steps meet through marker files; a wait for one that runs out fails, naming it.

load ../support/script_stubs

setup() {
    setup_stubs
    MARKS=$BATS_TEST_TMPDIR/marks
    LOGS=$BATS_TEST_TMPDIR/logs
    mkdir -p "$MARKS" "$LOGS"
    export MARKS LOGS
    # Enough steps at once for the cases whose steps wait for each other, whatever the cores.
    export CI_STEPS=4
    # await FILE: waits up to 20 s for FILE.
    stub await '
tries=0
while [ ! -e "$1" ]; do
    tries=$((tries + 1))
    [ "$tries" -le 200 ] || { echo "await: waited 20 s for $1" >&2; exit 1; }
    sleep 0.1
done'
}

# steps FILE: a run of the steps declared on standard input, written to FILE; like .ci/run it
# runs from the tree's root.
steps() {
    {
        printf 'set -eu\ncd "%s"\nci_logs=$LOGS\n. .ci/steps.sh\n' "$ROOT"
        cat
        printf 'steps_end\n'
    } >"$1"
}

# The lines of the output that are not the times the steps took.
untimed() {
    printf '%s\n' "$output" | grep -v '^ci: .* took [0-9]* s$' | grep -v '^ci: all .* steps passed in'
}

@test "a step starts once its prerequisites pass; steps nothing orders run side by side" {
    steps "$BATS_TEST_TMPDIR/run" <<'STEPS'
step slow sh -c 'await "$MARKS/quick"; echo slow saw quick; touch "$MARKS/slow"'
step quick sh -c 'touch "$MARKS/quick"; echo quick'
step after --after 'slow quick' sh -c '[ -e "$MARKS/slow" ] && echo after came after slow'
STEPS
    run sh "$BATS_TEST_TMPDIR/run"
    assert_success
    assert_equal "$(untimed)" "$(printf '%s\n' 'slow saw quick' quick 'after came after slow')"
    assert_line --regexp '^ci: slow took [0-9]+ s$'
    assert_line --regexp '^ci: all 3 steps passed in [0-9]+ s$'
}

@test "each log is shown whole and in the declared order, though later steps end first" {
    steps "$BATS_TEST_TMPDIR/run" <<'STEPS'
step first sh -c 'echo first 1; touch "$MARKS/first"; await "$MARKS/third"; echo first 2 >&2'
step second sh -c 'await "$MARKS/first"; echo second 1; echo second 2'
step third --after second sh -c 'echo third 1; touch "$MARKS/third"'
STEPS
    run sh "$BATS_TEST_TMPDIR/run"
    assert_success
    expected=$(printf '%s\n' 'first 1' 'first 2' 'second 1' 'second 2' 'third 1')
    assert_equal "$(untimed)" "$expected"
    [ "$(sed -n 1p "$LOGS/first.log")" = 'first 1' ]
}

@test "no more than CI_STEPS steps run at once, the first declared first; the others wait their turn, and a failure ends the wait" {
    # Each step notes itself running while it runs, then how many ran beside it at most.
    cat >"$BATS_TEST_TMPDIR/busy" <<'EOF'
#!/bin/sh
touch "$MARKS/running.$1"
sleep 0.5
ls "$MARKS" | grep -c '^running\.' >"$MARKS/beside.$1"
rm "$MARKS/running.$1"
EOF
    chmod +x "$BATS_TEST_TMPDIR/busy"
    export BUSY=$BATS_TEST_TMPDIR/busy
    # steps at once | the most seen running together
    while read -r at_once most; do
        rm -f "$MARKS"/*
        LOGS=$BATS_TEST_TMPDIR/logs-$at_once
        mkdir "$LOGS"
        steps "$BATS_TEST_TMPDIR/run" <<'STEPS'
step a "$BUSY" a
step b "$BUSY" b
step c "$BUSY" c
step d "$BUSY" d
STEPS
        CI_STEPS=$at_once run sh "$BATS_TEST_TMPDIR/run"
        assert_success
        assert_equal "$at_once $(cat "$MARKS"/beside.* | sort -n | tail -n 1)" "$at_once $most"
        # One at a time, they ran in the declared order.
        [ "$at_once" -ne 1 ] || assert_equal "$(cd "$MARKS" && ls -tr beside.* | tr '\n' ' ')" \
            'beside.a beside.b beside.c beside.d '
        [ "$at_once" -eq 4 ] || assert_line --regexp "^ci: [a-d] waited [0-9]+ s for one of the $at_once steps at once\$"
    done <<'CASES'
1 1
2 2
4 4
CASES

    # A step still waiting for its turn when another fails does not run.
    LOGS=$BATS_TEST_TMPDIR/logs-failed
    mkdir "$LOGS"
    steps "$BATS_TEST_TMPDIR/run" <<'STEPS'
step bad sh -c 'sleep 1; exit 1'
step waiting sh -c 'touch "$MARKS/waiting"'
STEPS
    CI_STEPS=1 run sh "$BATS_TEST_TMPDIR/run"
    assert_failure 1
    assert_line 'ci: waiting not run: step bad had failed'
    [ ! -e "$MARKS/waiting" ]

    LOGS=$BATS_TEST_TMPDIR/logs-many
    mkdir "$LOGS"
    CI_STEPS=many run sh "$BATS_TEST_TMPDIR/run"
    assert_failure 2
    assert_output "ci: CI_STEPS is a number of steps, not 'many'"
}

@test "a failing step fails the run, named and its log shown; what depends on it and what starts later do not run" {
    steps "$BATS_TEST_TMPDIR/run" <<'STEPS'
step bad sh -c 'echo "bad: its own words"; exit 3'
step beside sh -c 'await "$LOGS/bad.status"; echo beside finished'
step dependent --after bad sh -c 'touch "$MARKS/dependent"'
step late --after beside sh -c 'touch "$MARKS/late"'
STEPS
    run sh "$BATS_TEST_TMPDIR/run"
    assert_failure 1
    assert_line 'ci: bad FAILED with status 3'
    assert_line 'beside finished'
    assert_line 'ci: dependent not run: its prerequisite bad did not pass'
    assert_line 'ci: late not run: step bad had failed'
    [ ! -e "$MARKS/dependent" ] && [ ! -e "$MARKS/late" ]
    # Shown in its place, then again at the end, after its name.
    [ "$(printf '%s\n' "$output" | grep -c '^bad: its own words$')" -eq 2 ]
    last=$(printf '%s\n' "$output" | tail -n 6)
    assert_equal "$(printf '%s\n' "$last" | sed -n 1,3p)" "$(printf '%s\n' \
        'ci: ---- bad failed; its failed tests and the end of its log:' \
        '---- the end of the log:' 'bad: its own words')"
    assert_equal "$(printf '%s\n' "$last" | tail -n 1 | sed 's/, in [0-9]* s)$/)/')" \
        'ci: FAILED: bad; not run: dependent late (of 4 steps)'
}

@test "a step's count line stands in its log, and a count that fails fails the step" {
    # --counts | the run's status | the lines after the step's own
    case=0
    while IFS='|' read -r counts want_status want_lines; do
        case=$((case + 1))
        LOGS=$BATS_TEST_TMPDIR/logs-$case
        mkdir "$LOGS"
        printf "step counted --counts '%s' sh -c 'echo made 2'\n" "$counts" |
            steps "$BATS_TEST_TMPDIR/run"
        run sh "$BATS_TEST_TMPDIR/run"
        assert_equal "$status" "$want_status"
        assert_equal "$(sed '/took [0-9]* s$/d' "$LOGS/counted.log" | tr '\n' '|')" "made 2|$want_lines|"
    done <<'CASES'
echo "ci: counted: $(sed -n "s/made //p" "$LOGS/counted.log") things"|0|ci: counted: 2 things
echo "ci: counted: 0 things" >&2; exit 1|1|ci: counted: 0 things|ci: counted FAILED with status 1
false; echo "not reached"|1|ci: counted FAILED with status 1
CASES
}

@test "a step declared wrongly stops the run before it waits for anything" {
    # the declarations | what the run says
    while IFS='|' read -r declarations message; do
        printf '%s\n' "$declarations" | tr ';' '\n' | steps "$BATS_TEST_TMPDIR/run"
        run sh "$BATS_TEST_TMPDIR/run"
        assert_failure 2
        assert_output --partial "$message"
        refute_output --partial 'ci: all'
    done <<'CASES'
step one --after two true;step two true|step one comes after two, not declared before it
step one true;step one true|step one is declared twice
step one --after one true|step one comes after one, not declared before it
step one --counts true|step one has no command
step One true|not a step's name: 'One'
CASES
}

@test "an interrupted run ends every process its steps started and says so by its status" {
    steps "$BATS_TEST_TMPDIR/run" <<'STEPS'
step long sh -c 'echo $$ >"$MARKS/long"; sleep 300 & sleep 301'
step other sh -c 'echo $$ >"$MARKS/other"; sleep 302'
step later --after long sh -c 'touch "$MARKS/later"'
STEPS
    sh "$BATS_TEST_TMPDIR/run" >"$BATS_TEST_TMPDIR/out" 2>&1 &
    runner=$!
    await "$MARKS/long"
    await "$MARKS/other"
    # Each step's command leads a process group of its own.
    groups="$(cat "$MARKS/long") $(cat "$MARKS/other")"
    kill -TERM "$runner"
    tries=0
    while kill -0 "$runner" 2>/dev/null && [ "$(ps -o stat= -p "$runner")" != Z ]; do
        tries=$((tries + 1))
        if [ "$tries" -gt 200 ]; then
            for group in $groups; do kill -TERM "-$group" 2>/dev/null || true; done
            kill -TERM "$runner" 2>/dev/null || true
            fail "the run did not end within 20 s of its TERM"
        fi
        sleep 0.1
    done
    status=0
    wait "$runner" || status=$?
    [ "$status" -eq 143 ]
    [ ! -e "$MARKS/later" ]
    # The dead wait for PID 1 to reap them, which in a container it may never do.
    for group in $groups; do
        run sh -c 'ps -eo pgid=,stat=,args= | awk -v group="$1" '\''$1 == group && $2 !~ /^Z/'\' sh "$group"
        assert_success
        assert_output ''
    done
}
