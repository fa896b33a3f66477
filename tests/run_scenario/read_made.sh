# Sourced by the run tests that read pages they make: read_made NAME WORDS... reads the page
# $pages/NAME.html with the caller's `run NAME ARGUMENTS...` (its words in $out/NAME.words, what
# it says in $out/NAME.err, its status), which must end with status 0 having printed these words;
# the milliseconds it took go into $out/NAME.ms, and the processor time its processes used, in
# milliseconds, into $out/NAME.cpu (run_timed).
read_made() {
    local name=$1 status
    shift
    run_timed "$name" --page "$pages/$name.html"
    status=$?
    if [[ $status -ne 0 ]]; then
        fail "$name: the run ended with status $status: $(tail -3 "$out/$name.err")"
        return
    fi
    printed=$(tr '\n' ' ' <"$out/$name.words" | sed 's/ $//')
    [[ $printed == "$*" ]] || fail "$name: printed \"$printed\", not \"$*\""
}

# run_timed NAME ARGUMENTS...: the caller's `run NAME ARGUMENTS...`, its milliseconds in
# $out/NAME.ms and the processor time its processes used, in milliseconds, in $out/NAME.cpu; its
# status.
run_timed() {
    local name=$1 started status cpu_before cpu_after
    children_cpu_ms cpu_before "$out/$name"
    started=$(date +%s%N)
    run "$@"
    status=$?
    echo $((($(date +%s%N) - started) / 1000000)) >"$out/$name.ms"
    children_cpu_ms cpu_after "$out/$name"
    echo $((cpu_after - cpu_before)) >"$out/$name.cpu"
    return $status
}

# children_cpu_ms VARIABLE SCRATCH: sets VARIABLE to the processor time, user and system, of the
# shell's children that have ended, in milliseconds. The shell's own figures go through the file
# SCRATCH: in a command substitution, a new process, `times` would give that process's.
children_cpu_ms() {
    times >"$2.times"
    local children
    children=$(tail -1 "$2.times")
    [[ $children =~ ^([0-9]+)m([0-9]+)\.([0-9]+)s\ ([0-9]+)m([0-9]+)\.([0-9]+)s$ ]] || return 1
    local r=("${BASH_REMATCH[@]}")
    printf -v "$1" '%s' $(((10#${r[1]} + 10#${r[4]}) * 60000 + (10#${r[2]} + 10#${r[5]}) * 1000 +
        10#${r[3]} + 10#${r[6]}))
}

# read_side_by_side NAME OTHER WORDS...: reads the pages NAME and OTHER as read_made does, both at
# once (OTHER on a machine root of its own beside $root), so that the milliseconds of each are the
# same machine's under the same load: the one is judged against the other.
read_side_by_side() {
    local name=$1 other=$2
    shift 2
    (
        root=$root-beside
        read_made "$other" "$@"
        exit "$failed"
    ) &
    local beside=$!
    read_made "$name" "$@"
    wait "$beside" || failed=1
}
