#!/usr/bin/env bash
# The real VLspeak4 on the Firefox path (scripts/run-vlspeak4 --firefox) and messages past the
# bridge's limit from the test extension (tests/peers/ff_extension), each in one send on a
# connection of its own, which reaches the program in many reads:
#   - an encoded message past the limit is refused: its connection is closed, and the program's
#     log says why; this is the same machine's figure for the program's processor time;
#   - a navigation notice as long is refused the same way (it was taken in pieces, each handled,
#     and never refused), for at most three times the processor time of the encoded message,
#     measured beside it in the same run (the plain build asserts it; under the sanitizers
#     (SANITIZED ON) it is printed);
#   - the extension's own connection reads on: its sentence is read to its last word;
#   - ROUNDS times, the extension's own connection sends a notice as long (a page's data address):
#     the program closes it; the extension connects again, is greeted and answers the address
#     command, and its first sentence is read to its last word.
# Then Exit is chosen (run-vlspeak4 --exit-on): the program must end with status 0. A program that
# ends before fails the test as soon as it has, saying how. BACKSTOP (seconds) only ends the run
# or a wait that hangs. The bridge's port is the fixed 4282, so the test runs in a network of its
# own (unshare), and is skipped (77) where there is none.
#   long_notice_run_test.sh SOURCE BUILD BACKSTOP [SANITIZED [ROUNDS]]
set -uo pipefail
source=$1 build=$2 backstop=$3 sanitized=${4:-OFF} rounds=${5:-4}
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
# refused CONNECTION WHAT REPLY: connection CONNECTION opens and sends REPLY, past the limit;
# ticks is the program's processor time until the program has closed it.
refused() {
    local before
    say "connect"
    await "connected $1" || { fail "$2: its connection was not made"; return 1; }
    before=$(cpu_ticks) || { fail "$2: the program is gone"; return 1; }
    say "send $3"
    await "closed $1" || { fail "$2 was not refused"; return 1; }
    ticks=$(($(cpu_ticks) - before))
    (($(grep -c "closed connection .*: it sent a message longer than the limit" \
        "$out/program") == $1 - 1)) || fail "the program's log does not say why $2 was refused"
}

steps() {
    say "on JS:* text $page"
    extension_greeted "${EXTENSION[1]}" "${EXTENSION[0]}" "$out/extension" "$backstop" \
        $((backstop / 15)) && page_readable "$root" "$backstop" ||
        { fail "the extension was not greeted, or the page not readable in time"; return; }
    local length=$((limit + 64 * 1024))
    refused 2 "an encoded message past the limit" "raw [$(head -c $((length / 3 + 1)) /dev/zero |
        sed 's/\x0/41 /g' | head -c $((length - 2)))]" || return
    local reference=$ticks
    refused 3 "a notice past the limit" \
        "nav $page?$(head -c $((length - ${#page} - 7)) /dev/zero | tr '\0' a)" || return
    echo "processor time: $ticks ticks for a notice of $length characters, $reference for an" \
        "encoded message as long"
    if [[ $sanitized != ON ]]; then
        ((ticks <= 3 * reference)) ||
            fail "the notice took $ticks ticks, more than three times the $reference ticks of" \
                "the encoded message as long"
    fi
    sentence || fail "the extension's connection did not read on"
    ! grep -q "^closed 1" "$out/extension" || fail "the program closed the extension's connection"

    # The extension's own connection, then each it makes again, sends the long notice.
    local round reading=1 next=4 notice
    notice="nav $page?$(head -c $((length - ${#page} - 7)) /dev/zero | tr '\0' a)"
    for ((round = 1; round <= rounds; ++round)); do
        say "send $notice"
        await "closed $reading" || { fail "round $round: the long notice was not refused"; return; }
        say "connect"
        await "connected $next" && await "cmd $next * Backcolor:*" ||
            { fail "round $round: the extension's new connection was not greeted"; return; }
        reading=$next next=$((next + 1))
        sentence "$reading" ||
            { fail "round $round: the first sentence after the reconnection was not read"; return; }
    done
    echo "$rounds long notices on the reading's connection, each reconnection's first sentence read"
}
steps
: >"$out/exit"
extension_run_ended "$program" "${EXTENSION[1]}"
((failed == 0)) || cat "$out/program" "$out/extension" >&2 2>/dev/null
exit $failed
