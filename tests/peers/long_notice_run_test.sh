#!/usr/bin/env bash
# The real VLspeak4 on the Firefox path (scripts/run-vlspeak4 --firefox) and long navigation
# notices from the test extension (tests/peers/ff_extension), each in one send, which reaches the
# program in many reads:
#   - a notice just below the message limit is handled as one notice, and the sentence after it is
#     read to its last word; the program's processor time for the two is at most three times that
#     for an encoded message of the same length and the same sentence, measured beside it in the
#     same run (the plain build asserts it; under the sanitizers (SANITIZED ON) it is printed);
#   - a notice past the limit, on a connection of its own, is refused: the connection is closed
#     and the program's log says why; the extension's own connection reads on.
# Then Exit is chosen (run-vlspeak4 --exit-on): the program must end with status 0. A program that
# ends before fails the test as soon as it has, saying how. BACKSTOP (seconds) only ends the run
# or a wait that hangs. The bridge's port is the fixed 4282, so the test runs in a network of its
# own (unshare), and is skipped (77) where there is none.
#   long_notice_run_test.sh SOURCE BUILD BACKSTOP [SANITIZED]
set -uo pipefail
source=$1 build=$2 backstop=$3 sanitized=${4:-OFF}
source "$source/tests/peers/program_on_root.sh"
in_own_network "$0" "$@"
test_folder
source "$source/tests/peers/extension_lines.sh"
page=http://vocaline.test/page
limit=$((4 << 20)) # the bridge's bound on one message, in characters
VOCALINE_BUILD_DIR=$build VOCALINE_DEBUG_OUTPUT=- timeout "$backstop" \
    "$source/scripts/run-vlspeak4" --root "$root" --wav "$out/speech.wav" --png "$out/screen.png" \
    --firefox "$backstop" --exit-on "$out/exit" --patience "$backstop" >/dev/null 2>"$out/program" &
program=$!
coproc EXTENSION { "$build/tests/peers/ff_extension" --no-connect 2>&1; }
say() { echo "$1" >&"${EXTENSION[1]}"; }
await() { extension_await "${EXTENSION[0]}" "$out/extension" "$backstop" "$1" "$program"; }
sentences=0 # sentence (extension_lines.sh) reads the extension's next one to its last word
cpu_ticks() { # the program's user and system time, in clock ticks
    local pid
    pid=$(vlspeak4_on "$root") || return 1
    awk '{print $14 + $15}' "/proc/$pid/stat"
}
# timed_step WHAT REPLY: the extension sends REPLY, then a sentence read to its last word; ticks
# is the program's processor time for both.
timed_step() {
    local before
    before=$(cpu_ticks) || { fail "$1: the program is gone"; return 1; }
    say "send $2"
    sentence || { fail "$1: the sentence after it was not read"; return 1; }
    ticks=$(($(cpu_ticks) - before))
}

steps() {
    say "on JS:* text $page"
    extension_greeted "${EXTENSION[1]}" "${EXTENSION[0]}" "$out/extension" "$backstop" \
        $((backstop / 15)) && page_readable "$root" "$backstop" ||
        { fail "the extension was not greeted, or the page not readable in time"; return; }
    local length=$((limit - 64 * 1024)) filler
    filler=$(head -c $((length - ${#page} - 7)) /dev/zero | tr '\0' a)
    # An encoded message of the same length: a text reply nobody waits for, decoded and ignored.
    timed_step "the encoded message" "raw [$(head -c $(((length - 2) / 3)) /dev/zero |
        sed 's/\x0/41 /g' | head -c $((length - 2)))]" || return
    local reference=$ticks
    # The page's own address again after the long one, so that its site is the page's.
    timed_step "the long notice" "nav $page?$filler && nav $page" || return
    echo "processor time: $ticks ticks for a notice of $length characters and a sentence," \
        "$reference for an encoded message as long and a sentence"
    if [[ $sanitized != ON ]]; then
        ((ticks <= 3 * reference)) ||
            fail "the long notice took $ticks ticks, more than three times the $reference ticks" \
                "of the encoded message as long"
    fi
    grep -q "an incomplete message" "$out/program" &&
        fail "a part of the notice was dropped: $(grep "an incomplete message" "$out/program")"

    say "connect"
    await "connected 2" || { fail "the second connection was not made"; return; }
    say "send nav $page?$filler$filler"
    await "closed 2" || { fail "the notice past the limit was not refused"; return; }
    grep -q "closed connection .*: it sent a message longer than the limit" "$out/program" ||
        fail "the program's log does not say why the notice was refused"
    sentence || fail "the extension's connection did not read on"
    ! grep -q "^closed 1" "$out/extension" || fail "the program closed the extension's connection"
}
steps
: >"$out/exit"
extension_run_ended "$program" "${EXTENSION[1]}"
((failed == 0)) || cat "$out/program" "$out/extension" >&2 2>/dev/null
exit $failed
