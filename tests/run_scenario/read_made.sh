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
