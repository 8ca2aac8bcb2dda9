# Sourced by .ci/run, from the tree's root: its steps, run side by side where nothing orders
# them. Needs $ci_logs, a fresh folder of the caller's.
#
# step NAME [--after 'PREREQ...'] [--counts 'CHECK'] COMMAND...
#   starts COMMAND in the background once every PREREQ (a step declared before) has passed;
#   its output, standard error too, goes to $ci_logs/NAME.log alone. Then CHECK, shell text run
#   in a subshell of its own (the count functions of .ci/counts.sh, which read that log), adds
#   its line to the log; when it fails, so does the step. A step whose prerequisite failed is
#   not run, and once any step has failed no other step starts: those already running finish.
#   Steps that share a build folder, a display or apt are ordered by --after, not left to chance.
# steps_end
#   prints every step's log whole, in the order the steps were declared, each as soon as it and
#   those before it are done, then fails, naming them, when any step failed or was not run; a
#   failed step's failed tests and the end of its log are shown again last, where a long log's
#   reader looks first.
# Each step's command runs under setsid, in a process group of its own: an interrupted or
# stopped run ends every such group, so that nothing a step started is left running.
# At most CI_STEPS steps run at once: half the cores, at least one, unless told. Each step's
# make and ctest use every core already (JOBS); on a few cores, several suites at once starve
# the waits that have bounds (a window manager's start, a viewer's first frame), while on many
# the steps beside each other fill the cores one step's serial parts leave idle. Of the steps
# ready to start, the one declared first goes first.
ci_steps=
ci_declared=0
ci_started=$(date +%s)
ci_slots=${CI_STEPS:-$(($(nproc) / 2))}
case $ci_slots in '' | *[!0-9]*) echo "ci: CI_STEPS is a number of steps, not '$ci_slots'" >&2 && exit 2 ;; esac
[ "$ci_slots" -ge 1 ] || ci_slots=1

# ci_stop STATUS: ends every step still running (each job's process group), then exits. A job
# that records its group after this looked sees the stopping mark and ends its group itself.
ci_stop() {
    trap - INT TERM HUP
    : >"$ci_logs/stopping"
    for _job in $ci_steps; do
        [ -f "$ci_logs/$_job.status" ] || [ ! -f "$ci_logs/$_job.pid" ] ||
            kill -TERM "-$(cat "$ci_logs/$_job.pid")" 2>/dev/null || true
    done
    wait
    exit "$1"
}
trap 'ci_stop 130' INT
trap 'ci_stop 143' TERM HUP

ci_fail() {
    echo "ci: $*" >&2
    ci_stop 2
}

# ci_wait NAME: waits for step NAME to end; then $ci_logs/NAME.status holds its status, a
# number or "not-run". (No command substitution around it: the run's traps wait for none.)
ci_wait() {
    while [ ! -f "$ci_logs/$1.status" ]; do
        sleep 1
    done
}

# ci_stopped_why: why no step starts any more, when one has failed or the run is stopped.
ci_stopped_why() {
    if [ -f "$ci_logs/failed" ]; then
        echo "step $(head -n 1 "$ci_logs/failed") had failed"
    else
        echo "the run was stopped"
    fi
}

# ci_ready INDEX: marks the step declared INDEX-th as ready to start.
ci_ready() {
    mkdir -p "$ci_logs/ready"
    : >"$ci_logs/ready/$1"
}

# ci_take_slot INDEX: waits until the step declared INDEX-th may start, that is until fewer
# steps declared before it are ready than slots are free, then takes one of the $ci_slots slots,
# each a folder made by one step alone, and sets $_slot to it, and $_waited to how long it
# waited (none when it did not); fails when a step fails or the run is stopped meanwhile.
ci_take_slot() {
    ci_ready "$1"
    _waited=
    _since=$(date +%s)
    while [ ! -f "$ci_logs/stopping" ] && [ ! -f "$ci_logs/failed" ]; do
        _before=$(ls "$ci_logs/ready" | awk -v me="$1" '$1 < me' | wc -l)
        _taken=$(find "$ci_logs" -maxdepth 1 -name 'slot-*' | wc -l)
        if [ "$_before" -lt "$((ci_slots - _taken))" ]; then
            _slot=1
            while [ "$_slot" -le "$ci_slots" ]; do
                mkdir "$ci_logs/slot-$_slot" 2>/dev/null && rm "$ci_logs/ready/$1" && return 0
                _slot=$((_slot + 1))
            done
        fi
        sleep 0.2
        _waited="$(($(date +%s) - _since)) s"
    done
    rm -f "$ci_logs/ready/$1"
    return 1
}

# ci_job INDEX NAME PREREQS COUNTS COMMAND...: the body of a step's background job.
ci_job() {
    _index=$1 _name=$2 _after=$3 _counts=$4
    shift 4
    _log=$ci_logs/$_name.log
    _why=
    for _before in $_after; do
        ci_wait "$_before"
        [ "$(cat "$ci_logs/$_before.status")" = 0 ] || { _why="its prerequisite $_before did not pass" && break; }
    done
    [ -n "$_why" ] || ci_take_slot "$_index" || _why="$(ci_stopped_why)"
    if [ -n "$_why" ]; then
        rm -f "$ci_logs/ready/$_index"
        echo "ci: $_name not run: $_why" >"$_log"
        echo not-run >"$ci_logs/$_name.status"
        return 0
    fi
    _began=$(date +%s)
    _status=0
    setsid "$@" </dev/null >"$_log" 2>&1 &
    echo "$!" >"$ci_logs/$_name.pid"
    [ ! -f "$ci_logs/stopping" ] || kill -TERM "-$!" 2>/dev/null || true
    wait "$!" || _status=$?
    rmdir "$ci_logs/slot-$_slot" || true
    [ -z "$_waited" ] || echo "ci: $_name waited $_waited for one of the $ci_slots steps at once" >>"$_log"
    if [ "$_status" -eq 0 ] && [ -n "$_counts" ]; then
        # In the background, so that set -e holds in it (an || around it would turn it off).
        (eval "$_counts") </dev/null >"$ci_logs/$_name.counts" 2>&1 &
        wait "$!" || _status=$?
        cat "$ci_logs/$_name.counts" >>"$_log"
    fi
    echo "ci: $_name took $(($(date +%s) - _began)) s" >>"$_log"
    if [ "$_status" -ne 0 ]; then
        echo "ci: $_name FAILED with status $_status" >>"$_log"
        echo "$_name" >>"$ci_logs/failed"
    fi
    echo "$_status" >"$ci_logs/$_name.status.new"
    mv "$ci_logs/$_name.status.new" "$ci_logs/$_name.status"
}

step() {
    _name=$1
    shift
    _after=
    _counts=
    while :; do
        case ${1:-} in
        --after) _after=$2 && shift 2 ;;
        --counts) _counts=$2 && shift 2 ;;
        *) break ;;
        esac
    done
    case $_name in *[!a-z0-9-]* | '') ci_fail "not a step's name: '$_name'" ;; esac
    case " $ci_steps " in *" $_name "*) ci_fail "step $_name is declared twice" ;; esac
    for _before in $_after; do
        case " $ci_steps " in *" $_before "*) ;; *) ci_fail "step $_name comes after $_before, not declared before it" ;; esac
    done
    [ "$#" -gt 0 ] || ci_fail "step $_name has no command"
    ci_declared=$((ci_declared + 1))
    # A step that waits for none is ready as it is declared, in the declared order.
    [ -n "$_after" ] || ci_ready "$ci_declared"
    ci_job "$ci_declared" "$_name" "$_after" "$_counts" "$@" &
    ci_steps="$ci_steps $_name"
}

steps_end() {
    _failed=
    _not_run=
    for _name in $ci_steps; do
        ci_wait "$_name"
        _status=$(cat "$ci_logs/$_name.status")
        cat "$ci_logs/$_name.log"
        case $_status in
        0) ;;
        not-run) _not_run="$_not_run $_name" ;;
        *) _failed="$_failed $_name" ;;
        esac
    done
    wait
    _count=$(echo $ci_steps | wc -w)
    if [ -z "$_failed$_not_run" ]; then
        echo "ci: all $_count steps passed in $(($(date +%s) - ci_started)) s"
        return 0
    fi
    for _name in $_failed; do
        echo "ci: ---- $_name failed; its failed tests and the end of its log:" >&2
        tools/run/failed-tests.sh "$ci_logs/$_name.log" 60 >&2
    done
    echo "ci: FAILED:${_failed:- none}; not run:${_not_run:- none} (of $_count steps, in" \
        "$(($(date +%s) - ci_started)) s)" >&2
    return 1
}
