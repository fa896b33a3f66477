#!/usr/bin/env bash
# The real VLspeak4 on the Firefox path (scripts/run-vlspeak4 --firefox), as a user meets it.
#   alone: no extension ever connects. No page becomes readable, so the toolbar never shows: the
#          desktop script gives up after its 30 seconds and the run ends by itself with status 3,
#          saying that no extension connected and how to start the test one, within BOUND
#          seconds more (the program's start and unload).
#   silent: the test extension connects and answers the address command, so the page becomes
#          readable, but sends no text: once its seconds have passed the run ends with status 3,
#          saying that nothing was read, its speech file empty.
#   burst: the test extension (tests/peers/ff_extension) is greeted, then sends COUNT speech texts
#          in one burst and a sentence right after them on the same connection. The program takes
#          a connection's messages in the order sent, so the sentence is read (its fourth word
#          selected) only once the whole burst has been handled: the seconds that took are
#          printed and must stay within half of BOUND (about 5 s of 60 quiet in the plain build;
#          a loaded machine takes longer, a burst handled in quadratic time far longer, and the
#          sentence is waited for BOUND seconds in all); the program's stack must not have
#          grown by a megabyte (messages are handled one after another, never inside each other),
#          its resident memory by no more than 100 MB (not compared under the sanitizers, whose
#          quarantine and shadow memory grow with every page the heap touches; the plain build's
#          run asserts it), and once the sentence is read to its end Exit is chosen
#          (run-vlspeak4 --exit-on), which ends the program with status 0.
# The bridge's port is the fixed 4282, so the test runs in a network of its own (unshare), and is
# skipped (77) where there is none.
#   firefox_run_test.sh SOURCE BUILD alone|silent|burst [BOUND [COUNT [SANITIZED]]]
set -uo pipefail
source=$1 build=$2 mode=$3 bound=${4:-60} count=${5:-100000} sanitized=${6:-OFF}
source "$source/tests/peers/program_on_root.sh"
in_own_network "$0" "$@"
test_folder
run() { # run-vlspeak4 --firefox SECONDS [ARGUMENTS] in the background, its standard error in
    # $out/program
    VOCALINE_BUILD_DIR=$build timeout $((bound * 3)) "$source/scripts/run-vlspeak4" --root "$root" \
        --wav "$out/speech.wav" --png "$out/screen.png" --firefox "$@" >/dev/null 2>"$out/program" &
    program=$!
}

if [[ $mode == alone ]]; then
    started=$SECONDS
    run 5
    wait "$program"
    status=$? took=$((SECONDS - started))
    echo "the run without an extension ended with status $status after $took seconds"
    [[ $status -eq 3 ]] || fail "run-vlspeak4 ended with status $status, not 3"
    grep -q 'no extension connected to 127.0.0.1:4282' "$out/program" &&
        grep -q 'tests/peers/ff_extension' "$out/program" ||
        fail "the run did not say that no extension connected, and how to start the test one:" \
            "$(cat "$out/program")"
    ((took >= 30 && took <= 30 + bound)) ||
        fail "the run ended after $took seconds, not within 30 to $((30 + bound))"
    exit $failed
fi

source "$source/tests/peers/extension_lines.sh"
coproc EXTENSION { "$build/tests/peers/ff_extension" --no-connect 2>&1; }
say() { echo "$1" >&"${EXTENSION[1]}"; }
await() { extension_await "${EXTENSION[0]}" "$out/extension" "$bound" "$1"; }
# The extension connected and greeted, and the page readable.
extension_ready() {
    say "on JS:* text http://vocaline.test/page"
    extension_greeted "${EXTENSION[1]}" "${EXTENSION[0]}" "$out/extension" "$bound" $((bound / 15)) &&
        page_readable "$root" "$bound"
}

if [[ $mode == silent ]]; then
    # The program reads for a twelfth of the bound once the page is readable (as the run scenario's
    # Firefox run does), then Exit is chosen.
    run $((bound / 12))
    extension_ready || fail "the extension was not greeted, or the page not readable in time"
    wait "$program"
    status=$?
    say quit
    [[ $status -eq 3 ]] || fail "run-vlspeak4 ended with status $status, not 3"
    grep -q "the extension connected but sent no text to read" "$out/program" ||
        fail "the run did not say that nothing was read: $(tail -3 "$out/program")"
    exit $failed
fi

# Exit once the test's steps are done (or, when one hangs, after BOUND seconds).
run "$bound" --exit-on "$out/exit"
status_of() { # FIELD of the program's /proc status, in kB
    local pid
    pid=$(vlspeak4_on "$root")
    awk -v field="$1:" '$1 == field {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0
}
if extension_ready; then
    stack=$(status_of VmStk) resident=$(status_of VmRSS)
    started=$SECONDS
    say "send burst $count && speech Read this. Then that"
    if await "*DoSelection:3"; then
        took=$((SECONDS - started))
        echo "a burst of $count messages was handled in $took seconds"
        ((took <= bound / 2)) || fail "the burst took $took seconds, more than $((bound / 2))"
        grown=$(($(status_of VmStk) - stack)) residentGrown=$((($(status_of VmRSS) - resident) / 1024))
        echo "the stack grew by $grown kB, resident memory by $residentGrown MB"
        ((grown < 1024)) || fail "the stack grew by $grown kB"
        [[ $sanitized == ON ]] || ((residentGrown < 100)) ||
            fail "resident memory grew by $residentGrown MB"
        await "*DoSelection:-2" || fail "the sentence after the burst was not read to its end"
    else
        fail "the sentence after the burst was not read"
    fi
else
    fail "the extension was not greeted, or the page not readable in time"
fi
: >"$out/exit"
extension_run_ended "$program" "${EXTENSION[1]}"
((failed == 0)) || cat "$out/program" "$out/extension" >&2 2>/dev/null
exit $failed
