#!/usr/bin/env bash
# The real VLspeak4 on the Firefox path (scripts/run-vlspeak4 --firefox) under a flood of
# connections that the bridge turns away, while the test extension (tests/peers/ff_extension) goes
# on being served. The flood comes from processes of its own (tests/peers/hostile_sender.py):
#   posts:  a web page has the browser post to the bridge's port, 4 loops at 100 connections a
#           second in all (each is closed unread);
#   posts_without_diagnostics: the same where the kernel's socket diagnostics are refused, as in a
#           sandbox (a preload, tests/peers/no_sock_diag, fails the netlink socket): the owner of
#           each connection comes from the kernel's tables of TCP sockets, read once a turn for all
#           those waiting, and the program says so once in its log. A real-clock bound here is
#           three times the figure below (6 s, 3 s), and the CPU is not compared: each turn's read
#           grows with the machine's connections;
#   nobody: another local user (nobody) holds 9,000 loopback connections of its own, so that the
#           machine's table of TCP sockets is long, and connects and closes in 4 loops, at most
#           5,000 connections a second in all (each is refused): fifty times a browser's rate,
#           and one the loops keep on a loaded machine, so that the program's CPU is compared for
#           the same flood wherever the test runs (the program's time grows with the rate, most of
#           it the kernel's accepting and resetting). It needs root to run a process as nobody;
#           without root the test says so and is skipped (77).
# The flood lasts FLOOD seconds (default 30: the goal is under a flood of 60 s, and half of that
# shows it), in WAVES waves of equal length, one right after the other. The first wave runs alone;
# as each later one begins, the extension, connected before the flood, does what a user's does:
# a sentence of 40 words (or more) is read (its last word highlighted) within 2 seconds of being
# sent, and a fresh connection of the extension (as after a page reload) is greeted within 1
# second, after which the older one closes. Over the whole flood the program's CPU time stays under half a
# core. After the flood the program runs on: a last sentence is read, and Exit ends it with
# status 0. Every round's milliseconds and the CPU are printed; under the sanitizers (SANITIZED
# ON), whose program runs several times slower, they are not compared: the plain build asserts
# them.
# The bridge's port is the fixed 4282, so the test runs in a network of its own (unshare), and is
# skipped (77) where there is none.
#   flood_run_test.sh SOURCE BUILD posts|nobody|posts_without_diagnostics [FLOOD [SANITIZED [WAVES]]]
set -uo pipefail
source=$1 build=$2 mode=$3 flood=${4:-30} sanitized=${5:-OFF} waves=${6:-6}
if [[ $mode == nobody && $(id -u) -ne 0 ]]; then
    echo "SKIPPED: running a peer as another user (nobody) needs root" >&2
    exit 77
fi
source "$source/tests/peers/program_on_root.sh"
in_own_network "$0" "$@"
test_folder
source "$source/tests/peers/extension_lines.sh"
sender=$source/tests/peers/hostile_sender.py
nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
wave=$((flood / waves))
# The program reads once the page is readable for the flood and a margin of its own, then the
# desktop script chooses Exit.
margin=30
[[ $sanitized == ON ]] && margin=120
preload=()
if [[ $mode == posts_without_diagnostics ]]; then
    # The sanitizers' runtime would insist on coming first among the program's libraries.
    preload=(env "LD_PRELOAD=$build/tests/peers/libvl_no_sock_diag.so" VOCALINE_DEBUG_OUTPUT=-
        "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0")
fi
VOCALINE_BUILD_DIR=$build "${preload[@]}" timeout $((flood * 3 + margin * 3)) "$source/scripts/run-vlspeak4" \
    --root "$root" --wav "$out/speech.wav" --png "$out/screen.png" --firefox $((flood + margin)) \
    >/dev/null 2>"$out/program" &
program=$!
now_ms() { echo $((${EPOCHREALTIME/./} / 1000)); }
cpu_ticks() { # the program's user and system time, in clock ticks
    local pid
    pid=$(vlspeak4_on "$root") || return 1
    awk '{print $14 + $15}' "/proc/$pid/stat"
}

coproc EXTENSION { "$build/tests/peers/ff_extension" --no-connect 2>&1; }
say() { echo "$1" >&"${EXTENSION[1]}"; }
await() { extension_await "${EXTENSION[0]}" "$out/extension" "$1" "$2"; }
say "on JS:* text http://vocaline.test/page"
extension_greeted "${EXTENSION[1]}" "${EXTENSION[0]}" "$out/extension" 120 9 &&
    page_readable "$root" 120 || {
    fail "the extension was not greeted, or the page not readable in time"
    kill "$program" 2>/dev/null
    wait "$program"
    cat "$out/program" "$out/extension" >&2
    exit 1
}

# sentence CONNECTION: a sentence of 40 words or more on the newest connection; took is the
# milliseconds to its last word's highlight. Each is one word longer than the one before, so that
# its last word is its own: a greeting's address reply marks the last text ready again, and the
# program may read that one again first.
sentences=0
sentence() {
    local from words="" last=$((39 + sentences))
    sentences=$((sentences + 1))
    for i in $(seq 0 "$last"); do words+=" s${sentences}w$i"; done
    from=$(now_ms)
    say "send speech$words"
    await 60 "cmd $1 * DoSelection:$last" || return 1
    took=$(($(now_ms) - from))
}
# reconnect CONNECTION: connection CONNECTION opens; took is the milliseconds to its greeting.
# Then the one before it closes.
reconnect() {
    local from
    from=$(now_ms)
    say "connect"
    await 60 "cmd $1 * Backcolor:*" || return 1
    took=$(($(now_ms) - from))
    say "close $(($1 - 1))"
}
# wave: one wave of the flood, in the background (its pid in attacker).
wave() {
    case $mode in
    posts | posts_without_diagnostics) "$sender" --rate 100 4282 posts "$wave" 4 ;;
    nobody) "${nobody[@]}" "$sender" --rate 5000 4282 knocks "$wave" 4 ;;
    esac </dev/null >>"$out/attack" 2>&1 &
    attacker=$!
}

case $mode in
posts | posts_without_diagnostics) ;;
nobody)
    # The long table, held through the whole flood (until its standard input ends).
    mkfifo "$out/held"
    exec {holder}> >("${nobody[@]}" "$sender" --hold 9000 4282 hold >"$out/held" 2>&1)
    read -rt 120 held <"$out/held"
    [[ ${held:-} == "ok hold 9000" ]] || fail "nobody's connections were not held: ${held:-}"
    ;;
*) fail "no such flood: $mode" && exit 1 ;;
esac
cpu_before=$(cpu_ticks) flood_from=$(now_ms)
connection=1 rounds=0 slowest_sentence=0 slowest_greeting=0
wave
wait "$attacker"
for ((w = 2; w <= waves; ++w)); do
    wave
    sentence "$connection" || { fail "round $rounds: the sentence was not read"; break; }
    read_in=$took
    reconnect $((connection + 1)) || { fail "round $rounds: a fresh connection was not greeted"; break; }
    connection=$((connection + 1)) rounds=$((rounds + 1))
    ((read_in > slowest_sentence)) && slowest_sentence=$read_in
    ((took > slowest_greeting)) && slowest_greeting=$took
    echo "wave $w of the flood: the sentence read in $read_in ms, the fresh connection greeted in $took ms"
    wait "$attacker"
done
wait "$attacker"
cpu_after=$(cpu_ticks) || fail "the program ended during the flood"
flood_ms=$(($(now_ms) - flood_from))
[[ -n ${holder:-} ]] && exec {holder}>&-
cat "$out/attack"
cpu_per_mille=$(((cpu_after - cpu_before) * 1000 * 1000 / $(getconf CLK_TCK) / flood_ms))
echo "over $flood_ms ms of flood the program used $cpu_per_mille/1000 of a core; the slowest" \
    "sentence took $slowest_sentence ms, the slowest greeting $slowest_greeting ms"
(($(grep -c "^ok " "$out/attack") == waves)) || fail "the flood did not run to its end"
((rounds == waves - 1)) || fail "$rounds rounds of $((waves - 1)) were run under the flood"
if [[ $mode == posts_without_diagnostics ]]; then
    told=$(grep -c "socket diagnostics cannot be used" "$out/program")
    ((told == 1)) || fail "the program said $told times that it reads the tables, not once"
    if [[ $sanitized != ON ]]; then
        ((slowest_sentence <= 6000)) || fail "a sentence took $slowest_sentence ms, more than 6 s"
        ((slowest_greeting <= 3000)) || fail "a greeting took $slowest_greeting ms, more than 3 s"
    fi
elif [[ $sanitized != ON ]]; then # the plain build asserts the bounds
    ((slowest_sentence <= 2000)) || fail "a sentence took $slowest_sentence ms, more than 2 s"
    ((slowest_greeting <= 1000)) || fail "a greeting took $slowest_greeting ms, more than 1 s"
    ((cpu_per_mille < 500)) || fail "the program used $cpu_per_mille/1000 of a core"
fi

# The program runs on after the flood, then Exit ends it.
if sentence "$connection"; then
    echo "after the flood the sentence was read in $took ms"
else
    fail "the sentence after the flood was not read"
fi
extension_run_ended "$program" "${EXTENSION[1]}"
((failed == 0)) || cat "$out/program" "$out/extension" >&2 2>/dev/null
exit $failed
