#!/usr/bin/env bash
# The real VLspeak4 on the Firefox path (scripts/run-vlspeak4 --firefox) against a local program
# that misbehaves (tests/peers/hostile_sender.py), while an extension (tests/peers/ff_extension)
# is connected from the start, so that the page is readable and the run goes on to its Exit
# whatever the attacks take. Each step waits for the one before it: the first extension greeted,
# the program's start over (its page-readable mark), then the attacks, each a process of its own:
# an HTTP post (closed unread), a burst of messages (all read), a message that never ends (closed
# on its bound) and a flood of silent connections (closed on their bound). Afterwards the test
# extension is greeted and its sentence read word by word, the program's resident memory is within
# 100 MB of where it was before the attacks, and only then is Exit chosen (run-vlspeak4 --exit-on),
# which ends the program with status 0. The bridge's port is the fixed 4282, so the test runs in a
# network of its own (unshare), and is skipped (77) where there is none. BACKSTOP (seconds) only
# ends the run, or a wait for it, when it hangs.
# Under the sanitizers (SANITIZED ON) resident memory is not compared: the address sanitizer keeps
# freed memory in quarantine and its shadow grows with every page the heap has touched, so the
# figure says nothing about what the program still holds; the plain build's run asserts it.
#   hostile_run_test.sh SOURCE BUILD BACKSTOP [SANITIZED]
set -uo pipefail
source=$1 build=$2 backstop=$3 sanitized=${4:-OFF}
source "$source/tests/peers/program_on_root.sh"
in_own_network "$0" "$@"
test_folder
sender=$source/tests/peers/hostile_sender.py
source "$source/tests/peers/extension_lines.sh"
# The steps after the page became readable end with the exit mark.
VOCALINE_BUILD_DIR=$build timeout "$backstop" "$source/scripts/run-vlspeak4" --root "$root" \
    --wav "$out/speech.wav" --png "$out/screen.png" --firefox "$backstop" \
    --exit-on "$out/exit" --patience "$backstop" >/dev/null 2>"$out/program" &
program=$!
resident() { # VLspeak4's resident memory in MiB
    local pid
    pid=$(vlspeak4_on "$root")
    awk '/^VmRSS/ {print int($2 / 1024)}' "/proc/$pid/status" 2>/dev/null || echo 0
}
took() { echo "$1 after $((SECONDS - started)) s"; }
started=$SECONDS
# The first extension: it answers the address command and stays connected until the end.
mkfifo "$out/first.in" "$out/first.out"
"$build/tests/peers/ff_extension" --no-connect <"$out/first.in" >"$out/first.out" 2>&1 &
exec 5>"$out/first.in" 6<"$out/first.out"
coproc EXTENSION { "$build/tests/peers/ff_extension" --no-connect 2>&1; }
say() { echo "$1" >&"${EXTENSION[1]}"; }
await() { extension_await "${EXTENSION[0]}" "$out/extension" "$backstop" "$1"; }

# Each step returns at the first failure: what comes after it waits on it.
steps() {
    echo "on JS:* text http://vocaline.test/page" >&5
    extension_greeted 5 6 "$out/first" "$backstop" $((backstop / 15)) ||
        { fail "the first extension was not greeted"; return; }
    took "the first extension greeted"
    cat <&6 >>"$out/first" & # what it is told from now on, so that its output never fills
    # Until the start is over, its own steps stop what is read.
    page_readable "$root" "$backstop" || { fail "the page was not readable in time"; return; }
    took "the start over"
    # The sender bounds its wait for the program's close; timeout bounds its sending too.
    timeout "$backstop" "$sender" --until-closed "$backstop" 4282 post </dev/null >"$out/post" ||
        { fail "the HTTP post was not closed: $(cat "$out/post")"; return; }
    took "the post closed"
    before=$(resident)
    timeout "$backstop" "$sender" 4282 burst 2000 </dev/null >"$out/burst"
    grep -q "^ok burst 2000" "$out/burst" ||
        { fail "the burst was not read: $(cat "$out/burst")"; return; }
    took "the burst sent"
    if ! timeout "$backstop" "$sender" --until-closed "$backstop" 4282 stream $((256 << 20)) \
        </dev/null >"$out/stream"; then
        fail "the endless message's connection was not closed: $(tail -1 "$out/stream")"
        return
    fi
    took "the endless message closed"
    if ! timeout "$backstop" "$sender" --until-closed "$backstop" 4282 flood 1100 </dev/null \
        >"$out/flood"; then
        fail "the silent connections were not all closed: $(head -1 "$out/flood")," \
            "$(grep -c '^closed' "$out/flood") closed"
        return
    fi
    took "the flood closed"
    after=$(resident)
    echo "resident memory $before MiB before the attacks, $after MiB after"
    if [[ $sanitized != ON ]]; then
        ((after - before < 100)) || fail "resident memory grew from $before to $after MiB"
    fi
    # The served extension leaves the address command unanswered (the program knows the page's
    # address from the first): a reply marks the bridge ready, and the pointer still resting on
    # the page then reads the bridge's last text again, the burst's last word, after which a text
    # is read only once the pointer moves, as a user's next hover would bring it.
    say "connect"
    { await "connected 1" && await "*Backcolor:*" && say "send speech Read this. Then that" &&
        await "*DoSelection:-2"; } || { fail "the extension was not served afterwards"; return; }
    took "the extension served"
}
steps
: >"$out/exit" # Exit, now that every step has had its turn
wait "$program"
status=$?
took "the program ended"
echo quit >&5
say quit
[[ $status -eq 0 ]] || fail "run-vlspeak4 ended with status $status"
words=$(grep -o "DoSelection:[0-9-]*" "$out/extension" 2>/dev/null | head -5 | tr '\n' ' ')
[[ $words == "DoSelection:0 DoSelection:1 DoSelection:2 DoSelection:3 DoSelection:-2 " ]] ||
    fail "the extension was told \"$words\""
((failed == 0)) || cat "$out/program" "$out/first" "$out/extension" >&2 2>/dev/null
exit $failed
