#!/usr/bin/env bash
# The real VLspeak4 on the Firefox path (scripts/run-vlspeak4 --firefox), as a user meets it.
#   alone: no extension ever connects. No page becomes readable, so the toolbar never shows: the
#          desktop script gives up 30 seconds after the program's start and the run ends by itself
#          with status 3, saying that no extension connected and how to start the test one. Beside
#          it a run that chooses Exit as soon as the program takes it (run-vlspeak4 --exit-after 0)
#          measures the program's start and unload on the same machine at the same moment: the
#          run without an extension takes at least 30 seconds and at most 30 seconds more than
#          twice that.
#   silent: the test extension connects and answers the address command, so the page becomes
#          readable, but sends no text: once its seconds have passed the run ends with status 3,
#          saying that nothing was read, its speech file empty.
#   burst: the test extension (tests/peers/ff_extension) is greeted, then sends COUNT speech texts
#          in one burst and a sentence right after them on the same connection. The program takes
#          a connection's messages in the order sent, so the sentence is read (its fourth word
#          selected) only once the whole burst has been handled: the milliseconds that took are
#          printed, and so are those of a burst of a tenth of COUNT sent before it, the same
#          machine's figure: a burst handled in linear time takes less than ten times its tenth's
#          time (about 5 s quiet in the plain build, the whole burst), one handled in quadratic time
#          about a hundred times, and the bound is twenty times; the program's stack must not have
#          grown by a megabyte (messages are handled one after another, never inside each other),
#          its resident memory by no more than 100 MB (not compared under the sanitizers, whose
#          quarantine and shadow memory grow with every page the heap touches; the plain build's
#          run asserts it), and once the sentence is read to its end Exit is chosen
#          (run-vlspeak4 --exit-on), which ends the program with status 0.
#   preconnect: the test extension is greeted and answers, then stays idle while a connection
#          that says nothing (a browser's pre-connection for a page; here from a dual-stack IPv6
#          socket to ::ffff:127.0.0.1) is opened beside it and greeted: the extension's sentence is
#          read to its last word. Then one such connection opens every 4 seconds for 20 seconds
#          (tests/peers/hostile_sender.py) while the extension sends sentence after sentence: every
#          one is read to its last word, and the silent connections, each greeted, read none of
#          the reading's commands (DoSelection).
# The bridge's port is the fixed 4282, so the test runs in a network of its own (unshare), and is
# skipped (77) where there is none. BACKSTOP (seconds) only ends a run, or a wait for it, that
# hangs.
#   firefox_run_test.sh SOURCE BUILD alone|silent|burst|preconnect BACKSTOP [COUNT [SANITIZED]]
set -uo pipefail
source=$1 build=$2 mode=$3 backstop=$4 count=${5:-100000} sanitized=${6:-OFF}
source "$source/tests/peers/program_on_root.sh"
in_own_network "$0" "$@"
test_folder
run() { # run-vlspeak4 --firefox SECONDS [ARGUMENTS] in the background, its standard error in
    # $out/program
    VOCALINE_BUILD_DIR=$build timeout "$backstop" "$source/scripts/run-vlspeak4" --root "$root" \
        --wav "$out/speech.wav" --png "$out/screen.png" --firefox "$@" >/dev/null \
        2>"$out/program" &
    program=$!
}

if [[ $mode == alone ]]; then
    # The program's start and unload, on a root of its own.
    start_and_exit() {
        VOCALINE_BUILD_DIR=$build timeout "$backstop" "$source/scripts/run-vlspeak4" \
            --root "$out/beside" --wav "$out/beside.wav" --png "$out/beside.png" --exit-after 0 \
            --patience "$backstop"
    }
    alone() {
        run 5
        wait "$program"
    }
    timed_beside took beside start_and_exit alone
    status=$?
    echo "the run without an extension ended with status $status after $took ms; one that" \
        "chose Exit at once took $beside ms"
    [[ $status -eq 3 ]] || fail "run-vlspeak4 ended with status $status, not 3"
    grep -q 'no extension connected to 127.0.0.1:4282' "$out/program" &&
        grep -q 'tests/peers/ff_extension' "$out/program" ||
        fail "the run did not say that no extension connected, and how to start the test one:" \
            "$(cat "$out/program")"
    ((took >= 30000)) || fail "the run ended after $took ms, before the script's 30 s were over"
    at_most_times "the run without an extension, but for the script's 30 s," $((took - 30000)) 2 \
        "$beside" "a run that chose Exit at once"
    exit $failed
fi

source "$source/tests/peers/extension_lines.sh"
coproc EXTENSION { "$build/tests/peers/ff_extension" --no-connect 2>&1; }
say() { echo "$1" >&"${EXTENSION[1]}"; }
await() { extension_await "${EXTENSION[0]}" "$out/extension" "$backstop" "$1"; }
# The extension connected and greeted, and the page readable.
extension_ready() {
    say "on JS:* text http://vocaline.test/page"
    extension_greeted "${EXTENSION[1]}" "${EXTENSION[0]}" "$out/extension" "$backstop" \
        $((backstop / 15)) && page_readable "$root" "$backstop"
}

if [[ $mode == silent ]]; then
    # The program reads for 5 seconds once the page is readable, then Exit is chosen: with nothing
    # sent, nothing is read however long it waits.
    run 5 --patience "$backstop"
    extension_ready || fail "the extension was not greeted, or the page not readable in time"
    wait "$program"
    status=$?
    say quit
    [[ $status -eq 3 ]] || fail "run-vlspeak4 ended with status $status, not 3"
    grep -q "the extension connected but sent no text to read" "$out/program" ||
        fail "the run did not say that nothing was read: $(tail -3 "$out/program")"
    exit $failed
fi

# Exit once the test's steps are done.
run "$backstop" --exit-on "$out/exit" --patience "$backstop"

# preconnect: the extension idle beside a silent connection, then beside one every 4 seconds.
sentences=0
# silent ARGUMENTS: hostile_sender.py's silent connections, in the background (silent_pid),
# their lines in $out/silent as they come.
silent() {
    python3 "$source/tests/peers/hostile_sender.py" 4282 silent "$@" </dev/null \
        >"$out/silent" 2>&1 &
    silent_pid=$!
}
# silent_line PATTERN: waits until the silent connections' lines hold one that matches PATTERN (a
# grep pattern); fails when the sender ends without it.
silent_line() {
    for _ in $(seq $((backstop * 10))); do
        grep -q -- "$1" "$out/silent" && return 0
        kill -0 "$silent_pid" 2>/dev/null || break
        sleep 0.1
    done
    grep -q -- "$1" "$out/silent"
}
silent_report() { # the "ok silent" line: every connection greeted, none read a DoSelection
    silent_line "^ok silent " ||
        { fail "the silent connections did not end: $(cat "$out/silent")"; return; }
    read -r _ _ opened _ greeted _ reading < <(grep "^ok silent " "$out/silent")
    echo "$opened silent connections, $greeted greeted, read $reading DoSelection"
    ((greeted == opened)) || fail "$greeted of $opened silent connections were greeted"
    ((reading == 0)) || fail "the silent connections read $reading DoSelection commands"
}
preconnect_steps() {
    silent 1 1 dual
    if silent_line "^greeted 1$"; then
        sentence || fail "the sentence beside the silent connection was not read to its end"
    else
        fail "the dual-stack silent connection was not greeted: $(cat "$out/silent")"
    fi
    silent_report
    silent 20 4
    from=$sentences
    while kill -0 "$silent_pid" 2>/dev/null && ! grep -q "^ok silent " "$out/silent"; do
        sentence || { fail "sentence $sentences was not read to its last word"; break; }
    done
    echo "$((sentences - from)) sentences were read while the silent connections came"
    silent_report
}

status_of() { # FIELD of the program's /proc status, in kB
    local pid
    pid=$(vlspeak4_on "$root")
    awk -v field="$1:" '$1 == field {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0
}
# burst_ms COUNT: a burst of COUNT messages, then the sentence after it; took is the milliseconds
# until the sentence's fourth word. Fails when that word was not read.
burst_ms() {
    local from
    from=$(now_ms)
    say "send burst $1 && speech Read this. Then that"
    await "*DoSelection:3" || return 1
    took=$(($(now_ms) - from))
    echo "a burst of $1 messages was handled in $took ms"
}
# burst: a burst of a tenth of the messages, the same machine's figure, then the whole burst.
burst_steps() {
    burst_ms $((count / 10)) && await "*DoSelection:-2" ||
        { fail "the sentence after a burst of $((count / 10)) was not read"; return; }
    local tenth=$took
    stack=$(status_of VmStk) resident=$(status_of VmRSS)
    if burst_ms "$count"; then
        at_most_times "a burst of $count messages" "$took" 20 "$tenth" "a tenth of it"
        grown=$(($(status_of VmStk) - stack)) residentGrown=$((($(status_of VmRSS) - resident) / 1024))
        echo "the stack grew by $grown kB, resident memory by $residentGrown MB"
        ((grown < 1024)) || fail "the stack grew by $grown kB"
        [[ $sanitized == ON ]] || ((residentGrown < 100)) ||
            fail "resident memory grew by $residentGrown MB"
        await "*DoSelection:-2" || fail "the sentence after the burst was not read to its end"
    else
        fail "the sentence after the burst was not read"
    fi
}

if extension_ready; then
    "${mode}_steps"
else
    fail "the extension was not greeted, or the page not readable in time"
fi
: >"$out/exit"
extension_run_ended "$program" "${EXTENSION[1]}"
((failed == 0)) || cat "$out/program" "$out/extension" >&2 2>/dev/null
exit $failed
