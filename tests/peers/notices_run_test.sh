#!/usr/bin/env bash
# The real VLspeak4 on the Firefox path (scripts/run-vlspeak4 --firefox) while the test extension
# (tests/peers/ff_extension) sends fast, RATE messages a second, each in a send of its own:
#   - notices: ROUNDS bursts of 40 to 200 navigation notices (a page whose script changes its
#     address that often), each followed by a sentence: every sentence is read to its last word,
#     the one right after a burst too;
#   - places: the extension sends a word to speak at RATE a second while three other connections
#     of the same user that have spoken hold the other places and newcomers that begin with a
#     message (tests/peers/page_reloads.py) take a place each: the extension's connection, whose
#     messages wait or are being raised, is never taken for the one silent longest, and the
#     sentence it sends after its words is read to its last word.
# Then Exit is chosen (run-vlspeak4 --exit-on): the program must end with status 0. A program that
# ends before fails the test as soon as it has, saying how. BACKSTOP (seconds) only ends the run
# or a wait that hangs. The bridge's port is the fixed 4282, so the test runs in a network of its
# own (unshare), and is skipped (77) where there is none.
#   notices_run_test.sh SOURCE BUILD RATE ROUNDS BACKSTOP
set -uo pipefail
source=$1 build=$2 rate=$3 rounds=$4 backstop=$5
source "$source/tests/peers/program_on_root.sh"
in_own_network "$0" "$@"
test_folder
source "$source/tests/peers/extension_lines.sh"
page=http://vocaline.test/page
VOCALINE_BUILD_DIR=$build VOCALINE_DEBUG_OUTPUT=- timeout "$backstop" \
    "$source/scripts/run-vlspeak4" --root "$root" --wav "$out/speech.wav" --png "$out/screen.png" \
    --firefox "$backstop" --exit-on "$out/exit" --patience "$backstop" >/dev/null 2>"$out/program" &
program=$!
coproc EXTENSION { "$build/tests/peers/ff_extension" --no-connect 2>&1; }
say() { echo "$1" >&"${EXTENSION[1]}"; }
await() { extension_await "${EXTENSION[0]}" "$out/extension" "$backstop" "$1" "$program"; }
every=$((1000 / rate))
sentences=0 # sentence (extension_lines.sh) reads the extension's next one to its last word

steps() {
    say "on JS:* text $page"
    extension_greeted "${EXTENSION[1]}" "${EXTENSION[0]}" "$out/extension" "$backstop" \
        $((backstop / 15)) && page_readable "$root" "$backstop" ||
        { fail "the extension was not greeted, or the page not readable in time"; return; }
    local round notices
    for ((round = 1; round <= rounds; ++round)); do
        notices=$((40 + (round - 1) * 80 % 200))
        say "repeat $notices $every nav $page?p{k}"
        sentence || { fail "round $round: the sentence after $notices notices was not read"; return; }
    done
    echo "$rounds bursts of notices, each followed by a sentence read to its end"

    # The extension sends its words (the script's next lines wait for them), while three other
    # connections that speak after them hold the other places.
    say "repeat $((rate * 4)) $every speech word{k}"
    # Held open until the sender's standard input ends; its lines read as they come.
    mkfifo "$out/others"
    exec {others}> >(timeout "$backstop" "$source/tests/peers/hostile_sender.py" 4282 notices 3 \
        "$page" >"$out/others" 2>&1)
    exec {others_said}<"$out/others"
    local spoken
    read -rt "$backstop" -u "$others_said" spoken
    [[ ${spoken:-} == "ok notices 3" ]] ||
        { fail "the other connections did not speak: ${spoken:-}"; return; }
    timeout "$backstop" "$source/tests/peers/page_reloads.py" 4282 4 "$backstop" >"$out/reloads"
    grep -q "^ok reloads 4 " "$out/reloads" ||
        { fail "the newcomers were not greeted: $(tail -1 "$out/reloads")"; return; }
    sentence || { fail "the sentence after the words was not read"; return; }
    ! grep -q "^closed 1" "$out/extension" || fail "the program closed the extension's connection"
    grep -c "it had been silent longest" "$out/program" | sed 's/^/connections that gave way: /'
    exec {others}>&- {others_said}<&-
}
steps
: >"$out/exit"
extension_run_ended "$program" "${EXTENSION[1]}"
((failed == 0)) || cat "$out/program" "$out/extension" >&2 2>/dev/null
exit $failed
