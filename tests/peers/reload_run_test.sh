#!/usr/bin/env bash
# The real VLspeak4 on the Firefox path (scripts/run-vlspeak4 --firefox) while connections come and
# go around the extension's reading, so that greetings run (and pump) while other connections'
# messages and closings wait:
#   - the test extension (tests/peers/ff_extension), connected and reading sentence after sentence;
#   - the same user's silent connections, 20 a second, each left open until the program closes it,
#     as a browser's pre-connections (tests/peers/hostile_sender.py silent);
#   - ROUNDS connections of the extension after a page reload (tests/peers/page_reloads.py), one a
#     round: each begins with a navigation notice, answers the address command each time it reads
#     it and closes as soon as it reads the colours, in the middle of its greeting.
# A round: a reload is greeted, then a sentence is read to its last word (a navigation stops what
# is read, so the sentence comes after the reload; the program handles messages in the order they
# came, the notice before the sentence). Every round must be done, the extension's connection must
# stay open (the reloads take the place of a silent connection, not the extension's), and once the
# rounds are done Exit is chosen (run-vlspeak4 --exit-on): the program must end with status 0,
# never by a signal. A program that ends before (a crash) fails the test as soon as it has ended,
# saying the signal. BACKSTOP (seconds) only ends the run or a wait that hangs. The bridge's port
# is the fixed 4282, so the test runs in a network of its own (unshare), and is skipped (77) where
# there is none.
#   reload_run_test.sh SOURCE BUILD ROUNDS BACKSTOP
set -uo pipefail
source=$1 build=$2 rounds=$3 backstop=$4
source "$source/tests/peers/program_on_root.sh"
in_own_network "$0" "$@"
test_folder
source "$source/tests/peers/extension_lines.sh"
# The program reads what the extension sends until the test makes the exit file.
VOCALINE_BUILD_DIR=$build timeout "$backstop" "$source/scripts/run-vlspeak4" \
    --root "$root" --wav "$out/speech.wav" --png "$out/screen.png" --firefox "$backstop" \
    --exit-on "$out/exit" --patience "$backstop" >/dev/null 2>"$out/program" &
program=$!
coproc EXTENSION { "$build/tests/peers/ff_extension" --no-connect 2>&1; }
say() { echo "$1" >&"${EXTENSION[1]}"; }
# Each wait ends as soon as the program has (program_ended says how: a crash is told at once).
await() { extension_await "${EXTENSION[0]}" "$out/extension" "$backstop" "$1" "$program"; }

sentences=0 # sentence (extension_lines.sh) reads the extension's next one to its last word

rounds_steps() {
    say "on JS:* text http://vocaline.test/page"
    extension_greeted "${EXTENSION[1]}" "${EXTENSION[0]}" "$out/extension" "$backstop" $((backstop / 15)) &&
        page_readable "$root" "$backstop" ||
        { fail "the extension was not greeted, or the page not readable in time"; return; }
    sentence || { fail "the first sentence was not read"; return; }
    "$source/tests/peers/hostile_sender.py" 4282 silent "$backstop" 0.05 </dev/null \
        >"$out/silent" 2>&1 &
    silent=$!
    local round
    for ((round = 1; round <= rounds; ++round)); do
        timeout "$backstop" "$source/tests/peers/page_reloads.py" 4282 1 "$backstop" >>"$out/reloads"
        kill -0 "$program" 2>/dev/null || { program_ended "$program"; break; }
        grep -q "^ok reloads 1 " <(tail -1 "$out/reloads") ||
            { fail "round $round: the reload was not greeted: $(tail -1 "$out/reloads")"; break; }
        sentence || { fail "round $round: the sentence after the reload was not read"; break; }
    done
    kill "$silent" 2>/dev/null
    wait "$silent" 2>/dev/null
    echo "$((round - 1)) rounds: $(grep -c "^greeted" "$out/reloads") reloads greeted" \
        "($(awk '/^ok reloads/ {n += $5} END {print n + 0}' "$out/reloads") refused first," \
        "$(awk '/^ok reloads/ {n += $9} END {print n + 0}' "$out/reloads") address commands" \
        "answered), $sentences sentences read, $(grep -c "^greeted" "$out/silent")" \
        "silent connections greeted"
    ! grep -q "^closed 1" "$out/extension" || fail "the program closed the extension's connection"
}
rounds_steps
: >"$out/exit"
extension_run_ended "$program" "${EXTENSION[1]}"
if ((failed != 0)); then
    cat "$out/program" "$out/extension" >&2 2>/dev/null
    tail -5 "$out/reloads" >&2 2>/dev/null
fi
exit $failed
