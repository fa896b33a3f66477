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
#           three times the one below (nine times the figure without the flood), and the CPU is
#           not compared: each turn's read grows with the machine's connections;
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
# a sentence of 40 words (or more) is read (its last word highlighted), and a fresh connection of
# the extension (as after a page reload) is greeted, after which the older one closes. As many
# rounds run without the flood, three before it and two after: what the same machine takes without
# the flood, at about the same moment. Each sentence and each greeting under the flood takes at
# most three times the slowest step (a sentence or a greeting) of a round without it: a greeting
# is a small step that a machine kept busy by other work delays most when the flood's own
# connections are many. Over the whole flood the program's CPU time stays under half a core.
# Every round's milliseconds and the CPU are printed; under the sanitizers (SANITIZED ON), whose
# program runs several times slower and unevenly, they are not compared: the plain build asserts
# them. The program runs until the test has done its rounds (it makes
# the run's --exit-on file), then Exit ends it with status 0.
# The bridge's port is the fixed 4282, so the test runs in a network of its own (unshare), and is
# skipped (77) where there is none. BACKSTOP (seconds) only ends a run or a wait that hangs.
#   flood_run_test.sh SOURCE BUILD posts|nobody|posts_without_diagnostics FLOOD BACKSTOP
#                     [SANITIZED [WAVES]]
set -uo pipefail
source=$1 build=$2 mode=$3 flood=$4 backstop=$5 sanitized=${6:-OFF} waves=${7:-6}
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
preload=()
if [[ $mode == posts_without_diagnostics ]]; then
    # The sanitizers' runtime would insist on coming first among the program's libraries.
    preload=(env "LD_PRELOAD=$build/tests/peers/libvl_no_sock_diag.so" VOCALINE_DEBUG_OUTPUT=-
        "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0")
fi
# The program reads what the extension sends until the test makes the exit file.
VOCALINE_BUILD_DIR=$build "${preload[@]}" timeout "$backstop" "$source/scripts/run-vlspeak4" \
    --root "$root" --wav "$out/speech.wav" --png "$out/screen.png" --firefox "$backstop" \
    --exit-on "$out/exit" --patience "$backstop" >/dev/null 2>"$out/program" &
program=$!
cpu_ticks() { # the program's user and system time, in clock ticks
    local pid
    pid=$(vlspeak4_on "$root") || return 1
    awk '{print $14 + $15}' "/proc/$pid/stat"
}

coproc EXTENSION { "$build/tests/peers/ff_extension" --no-connect 2>&1; }
say() { echo "$1" >&"${EXTENSION[1]}"; }
await() { extension_await "${EXTENSION[0]}" "$out/extension" "$1" "$2"; }
say "on JS:* text http://vocaline.test/page"
extension_greeted "${EXTENSION[1]}" "${EXTENSION[0]}" "$out/extension" "$backstop" \
    $((backstop / 15)) && page_readable "$root" "$backstop" || {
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
    await "$backstop" "cmd $1 * DoSelection:$last" || return 1
    took=$(($(now_ms) - from))
}
# reconnect CONNECTION: connection CONNECTION opens; took is the milliseconds to its greeting.
# Then the one before it closes.
reconnect() {
    local from
    from=$(now_ms)
    say "connect"
    await "$backstop" "cmd $1 * Backcolor:*" || return 1
    took=$(($(now_ms) - from))
    say "close $(($1 - 1))"
}
# round WHAT: a sentence on the newest connection, then a fresh connection greeted; read_in and
# greeted_in are their milliseconds.
connection=1
round() {
    sentence "$connection" || { fail "$1: the sentence was not read"; return 1; }
    read_in=$took
    reconnect $((connection + 1)) || { fail "$1: a fresh connection was not greeted"; return 1; }
    greeted_in=$took connection=$((connection + 1))
    echo "$1: the sentence read in $read_in ms, the fresh connection greeted in $greeted_in ms"
}
# quiet_round WHAT: a round without the flood, whose slowest step is the same machine's figure
# (quiet_step).
quiet_step=0
quiet_round() {
    round "$1" || return 1
    ((read_in > quiet_step)) && quiet_step=$read_in
    ((greeted_in > quiet_step)) && quiet_step=$greeted_in
    return 0
}
# wave: one wave of the flood, in the background (its pid in attacker).
wave() {
    case $mode in
    posts | posts_without_diagnostics) "$sender" --rate 100 4282 posts "$wave" 4 ;;
    nobody) "${nobody[@]}" "$sender" --rate 5000 4282 knocks "$wave" 4 ;;
    esac </dev/null >>"$out/attack" 2>&1 &
    attacker=$!
}

for _ in 1 2 3; do quiet_round "before the flood" || break; done
case $mode in
posts | posts_without_diagnostics) ;;
nobody)
    # The long table, held through the whole flood (until its standard input ends).
    mkfifo "$out/held"
    exec {holder}> >("${nobody[@]}" "$sender" --hold 9000 4282 hold >"$out/held" 2>&1)
    read -rt "$backstop" held <"$out/held"
    [[ ${held:-} == "ok hold 9000" ]] || fail "nobody's connections were not held: ${held:-}"
    ;;
*) fail "no such flood: $mode" && exit 1 ;;
esac
cpu_before=$(cpu_ticks) flood_from=$(now_ms)
rounds=0 slowest_sentence=0 slowest_greeting=0
wave
wait "$attacker"
for ((w = 2; w <= waves; ++w)); do
    wave
    round "wave $w of the flood" || break
    rounds=$((rounds + 1))
    ((read_in > slowest_sentence)) && slowest_sentence=$read_in
    ((greeted_in > slowest_greeting)) && slowest_greeting=$greeted_in
    wait "$attacker"
done
wait "$attacker"
cpu_after=$(cpu_ticks) || fail "the program ended during the flood"
flood_ms=$(($(now_ms) - flood_from))
[[ -n ${holder:-} ]] && exec {holder}>&-
cat "$out/attack"
# The program runs on after the flood.
quiet_round "after the flood" && quiet_round "after the flood"
cpu_per_mille=$(((cpu_after - cpu_before) * 1000 * 1000 / $(getconf CLK_TCK) / flood_ms))
echo "over $flood_ms ms of flood the program used $cpu_per_mille/1000 of a core; the slowest" \
    "sentence took $slowest_sentence ms, the slowest greeting $slowest_greeting ms; the slowest" \
    "step without the flood $quiet_step ms"
(($(grep -c "^ok " "$out/attack") == waves)) || fail "the flood did not run to its end"
((rounds == waves - 1)) || fail "$rounds rounds of $((waves - 1)) were run under the flood"
# The bounds: three times what the same machine takes without the flood, three times as much
# where the tables are read instead.
factor=3
if [[ $mode == posts_without_diagnostics ]]; then
    factor=9
    told=$(grep -c "socket diagnostics cannot be used" "$out/program")
    ((told == 1)) || fail "the program said $told times that it reads the tables, not once"
fi
if [[ $sanitized != ON ]] && ((quiet_step > 0)); then # the plain build asserts the bounds
    at_most_times "the slowest sentence under the flood" "$slowest_sentence" "$factor" \
        "$quiet_step" "the slowest step without it"
    at_most_times "the slowest greeting under the flood" "$slowest_greeting" "$factor" \
        "$quiet_step" "the slowest step without it"
    [[ $mode == posts_without_diagnostics ]] || ((cpu_per_mille < 500)) ||
        fail "the program used $cpu_per_mille/1000 of a core"
fi
: >"$out/exit"
extension_run_ended "$program" "${EXTENSION[1]}"
((failed == 0)) || cat "$out/program" "$out/extension" >&2 2>/dev/null
exit $failed
