# Sourced by the tests that drive the test extension (tests/peers/ff_extension) over its standard
# input and output: reading its lines with a deadline, and having it connected and greeted.

# extension_await IN_FD LOG SECONDS PATTERN [PROGRAM]: the extension's lines, each appended to LOG,
# until one matches PATTERN (a bash pattern); fails when SECONDS pass without a line, and, given
# the process id of the run PROGRAM (a child of the caller's shell), as soon as the run has ended
# (program_ended then says how), whatever the extension says meanwhile.
extension_await() {
    local fd=$1 log=$2 seconds=$3 pattern=$4 program=${5:-} line part="" waited=0 status
    while ((waited < seconds)); do
        status=0
        IFS= read -r -t 1 line <&"$fd" || status=$?
        # A read that times out keeps what it had of the line: the rest comes with the next.
        line=$part$line part=""
        if ((status == 0)); then
            echo "$line" >>"$log"
            [[ $line == $pattern ]] && return 0
            waited=0
            continue
        fi
        ((status > 128)) || return 1 # the extension's output ended
        part=$line
        waited=$((waited + 1))
        if [[ -n $program ]] && ! kill -0 "$program" 2>/dev/null; then
            program_ended "$program"
            return 1
        fi
    done
    return 1
}

# program_ended PROGRAM: PROGRAM (a run, a child of the caller's shell) has ended; fails (fail,
# from program_on_root.sh) saying how, by its status or the signal that ended it. Once only.
program_ended() {
    [[ -z ${program_end_told:-} ]] || return 0
    program_end_told=1
    local status=0
    wait "$1" || status=$?
    if ((status > 128)); then
        fail "the program ended by signal $(kill -l $((status - 128))) (status $status)"
    else
        fail "the program ended early, status $status"
    fi
}

# extension_greeted OUT_FD IN_FD LOG SECONDS TRIES: "connect" until the extension's first
# connection is made (the program may take a while to start listening; each "connect" tries for
# 15 seconds), at most TRIES times, then waits for the program's greeting (its colours).
extension_greeted() {
    local to=$1 from=$2 log=$3 seconds=$4 tries=$5
    for _ in $(seq "$tries"); do
        echo connect >&"$to"
        extension_await "$from" "$log" "$seconds" "connect*" || return 1
        if tail -1 "$log" | grep -q "connected 1"; then
            extension_await "$from" "$log" "$seconds" "*Backcolor:*"
            return
        fi
    done
    return 1
}

# page_readable ROOT SECONDS: waits until the run on machine ROOT has made its mark that the page
# is readable and the program's start over (scripts/run-vlspeak4 --firefox), so that what the
# extension sends from then on is read; fails when SECONDS pass first.
page_readable() {
    local mark=$1/page-readable tries=$(($2 * 10))
    for _ in $(seq "$tries"); do
        [[ -e $mark ]] && return 0
        sleep 0.1
    done
    return 1
}

# extension_run_ended PROGRAM TO_FD: waits for the run PROGRAM (scripts/run-vlspeak4) to end,
# then has the extension quit; fails (fail, from program_on_root.sh) unless the run ended with
# status 0 (or program_ended has said how it ended).
extension_run_ended() {
    local status=0
    if [[ -z ${program_end_told:-} ]]; then
        wait "$1" || status=$?
        ((status <= 128)) || fail "the program ended by signal $(kill -l $((status - 128)))"
    fi
    echo quit >&"$2"
    [[ $status -eq 0 ]] || fail "run-vlspeak4 ended with status $status"
}

# sentence [CONNECTION]: the extension's next sentence (the caller's `say`, on its newest
# connection, CONNECTION: 1 unless given), read to its last word (the caller's `await`): each one
# word longer than the one before, so that its last word is its own. Counts them in `sentences`,
# which the caller sets to 0.
sentence() {
    local words="" last=$((9 + sentences))
    sentences=$((sentences + 1))
    for i in $(seq 0 "$last"); do words+=" s${sentences}w$i"; done
    say "send speech$words"
    await "cmd ${1:-1} * DoSelection:$last"
}
