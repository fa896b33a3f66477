#!/usr/bin/env bash
# Runs scripts/run-vlspeak4 on this build and checks what the user would see: the program ends with
# status 0, the highlighted words are the words read, in order (the whole page from its first
# paragraph when hovering, the first paragraph with Play), and the speech and screen files exist.
# With firefox, the test extension (tests/peers/ff_extension) plays an extension of the user's own
# on the Firefox path: it is greeted, answers the address, sends a sentence, and is told each word
# by the number it counts; the program then ends with status 0. The bridge's port is the fixed
# 4282, so that mode runs in a network of its own (unshare), and is skipped (77) where there is none.
# SECONDS bounds the program's run (default 60; the Firefox run has 30 more), only so that a run
# that hangs ends.
#   run_scenario_test.sh SOURCE BUILD hover|play|firefox [SECONDS]
set -uo pipefail
source=$1 build=$2 mode=$3 bound=${4:-60}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
args=(--wav "$out/speech.wav" --png "$out/screen.png")
if [[ $mode == firefox ]]; then
    if [[ ${VOCALINE_OWN_NETWORK:-} != 1 ]]; then
        unshare -rn true 2>/dev/null || { echo "SKIPPED: no network namespace" >&2; exit 77; }
        VOCALINE_OWN_NETWORK=1 exec unshare -rn "$0" "$@"
    fi
    ip link set lo up || exit 1
    # The program reads for a fixed time once the page is readable, and then ends: a twelfth of
    # the bound (5 seconds; 20 under the sanitizers, where the speech starts that much later).
    VOCALINE_BUILD_DIR=$build timeout $((bound + 30)) "$source/scripts/run-vlspeak4" "${args[@]}" \
        --firefox $((bound / 12)) >/dev/null 2>"$out/program" &
    program=$!
    coproc EXTENSION { "$build/tests/peers/ff_extension" --no-connect 2>&1; }
    say() { echo "$1" >&"${EXTENSION[1]}"; }
    # Its lines until one matches PATTERN (a bash pattern), within the run's bound.
    await() {
        local line
        while IFS= read -r -t "$bound" line <&"${EXTENSION[0]}"; do
            echo "$line" >>"$out/extension"
            [[ $line == $1 ]] && return 0
        done
        return 1
    }
    say "on JS:* text http://vocaline.test/page"
    connected=1
    # The program may take a while to start listening; each "connect" tries for 15 seconds.
    for _ in $(seq $((bound / 15))); do
        say "connect"
        await "connect*" || break
        if tail -1 "$out/extension" | grep -q "connected 1"; then connected=0 && break; fi
    done
    [[ $connected -eq 0 ]] && await "*Backcolor:*" && say "send speech Read this. Then that" &&
        await "*DoSelection:-2"
    wait "$program"
    status=$?
    say quit
    failed=0
    [[ $status -eq 0 ]] || { echo "FAILED: run-vlspeak4 ended with status $status" >&2 && failed=1; }
    words=$(grep -o "DoSelection:[0-9-]*" "$out/extension" | head -6 | tr '\n' ' ')
    if [[ $words != "DoSelection:0 DoSelection:1 DoSelection:2 DoSelection:3 DoSelection:-2 "* ]]; then
        echo "FAILED: the extension was told \"$words\"; what it read:" >&2
        cat "$out/extension" "$out/program" >&2
        failed=1
    fi
    exit $failed
fi
paragraphs='<p'
if [[ $mode == play ]]; then
    args+=(--play)
    paragraphs='<p id=start>'
fi
VOCALINE_BUILD_DIR=$build timeout "$bound" "$source/scripts/run-vlspeak4" "${args[@]}" >"$out/words"
status=$?
failed=0
fail() {
    echo "FAILED: $*" >&2
    failed=1
}
[[ $status -eq 0 ]] || fail "run-vlspeak4 ended with status $status"
# The paragraphs' words, one a line, as the page shows them.
grep "$paragraphs" "$source/data/Sample.html" | sed -e 's/<[^>]*>//g' | tr -s ' \t\r' '\n' |
    sed '/^$/d' >"$out/expected"
if ! diff "$out/expected" "$out/words" >"$out/diff"; then
    fail "the highlighted words are not the page's (expected < > printed):"
    cat "$out/diff" >&2
fi
[[ -s $out/speech.wav ]] || fail "no speech in $out/speech.wav"
[[ -s $out/screen.png ]] || fail "no screen picture in $out/screen.png"
exit $failed
