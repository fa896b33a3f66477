# Sourced by the run tests that read pages they make: read_made NAME WORDS... reads the page
# $pages/NAME.html with the caller's `run NAME ARGUMENTS...` (its words in $out/NAME.words, what
# it says in $out/NAME.err, its status), which must end with status 0 having printed these words;
# the milliseconds it took go into $out/NAME.ms.
read_made() {
    local name=$1 started status
    shift
    started=$(date +%s%N)
    run "$name" --page "$pages/$name.html"
    status=$?
    echo $((($(date +%s%N) - started) / 1000000)) >"$out/$name.ms"
    if [[ $status -ne 0 ]]; then
        fail "$name: the run ended with status $status: $(tail -3 "$out/$name.err")"
        return
    fi
    printed=$(tr '\n' ' ' <"$out/$name.words" | sed 's/ $//')
    [[ $printed == "$*" ]] || fail "$name: printed \"$printed\", not \"$*\""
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
