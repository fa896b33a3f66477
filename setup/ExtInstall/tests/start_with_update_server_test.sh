#!/usr/bin/env bash
# The program's start while the add-on installer asks the update server, across real processes:
# scripts/run-vlspeak4 reads a one-sentence page by hovering and ends by the tray's Exit, in a
# network of its own whose only name server is a loopback port that reads every question and
# answers none. Whether the start or an Exit waited on the update server, and for how long, is
# judged by what the program did: the installer notes how each fetch ended in the debugger output
# (its deadline passed, or it was given up because the program was ending). The seconds from the
# start to the first highlighted word and from Exit to the end are printed (after the last word
# the desktop script waits until the start is over, since a hover tick inside the start may read
# the page first and the start ignores the tray's clicks, then 1 s; then it chooses Exit). They
# are judged against the first run's, on the same machine in the same test, with nothing
# fetched: a later run reads its first word within three times as long (and, when it fetches,
# the fetch's deadline) and ends within three times as long after Exit, which a run that waited
# on a server would not.
#   - Update.ini as shipped names no server: nothing is fetched.
#   - The same while the model browser fetches a page that sends a byte a second.
#   - An update server named whose name is never answered, one that never answers, and one that
#     sends a byte a second: the version file's fetch ends when its deadline (3 s) passes, so the
#     start is held no longer, and the version file is asked once.
#   - Exit chosen 0.5, 1.5 and 2.5 s after the start, with each of those servers: the program
#     ends with status 0; an Exit chosen while the version file (or the server's name) was waited
#     on, that is after it was asked and before its fetch ended, gives the fetch up (had the Exit
#     waited on it, the fetch would have ended at its deadline); with each server at least one
#     Exit came so. (Later in the load the tray's clicks do nothing until the program runs.)
# BACKSTOP (seconds) bounds each run, only so that a run that hangs ends.
#   start_with_update_server_test.sh SOURCE BUILD BACKSTOP
set -uo pipefail
source=$1 build=$2 backstop=$3
if [[ ${VOCALINE_OWN_NETWORK:-} != 1 ]]; then
    unshare -rnm true 2>/dev/null || { echo "SKIPPED: no network and mount namespaces" >&2; exit 77; }
    VOCALINE_OWN_NETWORK=1 exec unshare -rnm "$0" "$@"
fi
ip link set lo up || exit 1
out=$(mktemp -d)
source "$source/tests/peers/program_on_root.sh"
own_machine_root "$out"
servers=()
trap 'kill "${servers[@]}" 2>/dev/null; rm -rf "$out"' EXIT

# The name server that never answers (each question noted in looked-up), and the update servers
# that misbehave: each request's path is noted in asked; on port 8081 nothing is ever answered, on
# 8082 the head and then a byte a second. All end with the test (its trap), or by themselves once
# it has gone.
printf 'nameserver 127.0.0.1\noptions timeout:30 attempts:2\n' >"$out/resolv.conf"
mount --bind "$out/resolv.conf" /etc/resolv.conf || exit 1
python3 - "$out/asked" "$out/looked-up" <<'PY' &
import os, socket, sys, threading, time

silent = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
silent.bind(("127.0.0.1", 53))

def note_questions():
    while True:
        silent.recvfrom(4096)
        with open(sys.argv[2], "a") as looked_up:
            looked_up.write("question\n")

def serve(port, trickle):
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen()
    while True:
        connection, _ = listener.accept()
        threading.Thread(target=answer, args=(connection, trickle), daemon=True).start()

def answer(connection, trickle):
    head = b""
    while b"\r\n\r\n" not in head and len(head) < 65536:
        piece = connection.recv(4096)
        if not piece:
            return
        head += piece
    with open(sys.argv[1], "a") as asked:
        asked.write(head.split(b" ")[1].decode() + "\n")
    if not trickle:
        time.sleep(300)
        return
    try:
        connection.sendall(b"HTTP/1.1 200 OK\r\n\r\n")
        for _ in range(300):
            connection.sendall(b"7")
            time.sleep(1)
    except OSError:
        pass

for port, trickle in ((8081, False), (8082, True)):
    threading.Thread(target=serve, args=(port, trickle), daemon=True).start()
threading.Thread(target=note_questions, daemon=True).start()
test = os.getppid()
while os.getppid() == test:
    time.sleep(1)
PY
servers+=($!)
printf '<html><body><p>Read these few words.</p></body></html>\n' >"$out/page.html"

failed=0
fail() {
    echo "FAILED: $*" >&2
    failed=1
}
now() { cut -d' ' -f1 /proc/uptime; }

# The program's debugger output, each run's own: the installer's line for each fetch.
export VOCALINE_DEBUG_OUTPUT=$out/debug
# The installer's line for the version file's fetch ("" when none was made): "... its 3000 ms
# deadline passed after 3004 ms", "... given up, the program is ending after 812 ms", ...
version_fetch() { grep -a '^ExtInstall: .*/Firefox4Version.ini: ' "$out/debug" 2>/dev/null; }

# program_started RUN: the moment VLspeak4 runs, looked for while the run script RUN (a process
# id) prepares it; nothing when RUN ends first.
program_started() {
    while kill -0 "$1" 2>/dev/null; do
        vlspeak4_on "$root" >/dev/null && now && return
        sleep 0.01
    done
}

# The moment of Exit, in seconds since the epoch: when the tray menu (the pop-up menu library's
# stand-in, whose answer is Exit) was last written to; nothing when no menu was shown.
exit_chosen() {
    local menu=$root/doubles/VLMenu.clsMenu.calls
    grep -q '^ShowTray(' "$menu" 2>/dev/null && stat -c %.9Y "$menu"
}

# One run: "FIRST END STATUS", the seconds from the start to the first word and from Exit to the
# end, and the run's status; "- - STATUS" when no word was read or no Exit chosen. With OPEN set,
# the machine's web browser (the model desktop's) is handed that address at the first word.
run() {
    local words=$out/words
    rm -f "$out/debug"
    (VOCALINE_BUILD_DIR=$build timeout "$backstop" "$source/scripts/run-vlspeak4" --root "$root" \
        --page "$out/page.html" --wav "$out/speech.wav" --png "$out/screen.png" \
        --patience "$backstop" "$@" 2>"$out/program" |
        while IFS= read -r word; do
            echo "$(now) $word"
            # The program's browser takes addresses once its load is over, which may be just
            # after the first word: a few tries.
            for _ in $(seq 20); do
                [[ -n ${OPEN:-} ]] || break
                VOCALINE_ROOT=$root VOCALINE_PROGRAM_FOLDER=$root/program \
                    "$root/program/vlbrowser" "$OPEN" 2>/dev/null && OPEN=""
                [[ -z $OPEN ]] || sleep 0.1
            done
        done >"$words"
    status=${PIPESTATUS[0]}
    echo "end $(date +%s.%N) $status" >>"$words") &
    local runner=$! started
    started=$(program_started "$runner")
    wait "$runner"
    local first end status exit
    first=$(grep -v '^end ' "$words" | head -1 | cut -d' ' -f1)
    read -r end status < <(grep '^end ' "$words" | cut -d' ' -f2,3)
    exit=$(exit_chosen)
    # What the program said goes with any run that did not end well, for the reader of a failure.
    [[ -n $started && -n $first && -n $exit && $status == 0 ]] || cat "$out/program" >&2
    if [[ -z $started || -z $first || -z $exit ]]; then
        echo "- - $status"
        return
    fi
    printf '%.2f %.2f %s\n' "$(echo "$first - $started" | bc)" "$(echo "$end - $exit" | bc)" \
        "$status"
}

# The same machine's figures, from the first run (nothing fetched): the first word after the
# start (about 1 s quiet; a fetch adds its deadline, 3 s) and the end after Exit (about 1.9 s
# quiet: the unload's own pauses take about 1.7 s). Each later run's are within three times as
# long.
firstBound="" exitBound=""

# check WHAT FIRST END STATUS [DEADLINE]: a run's figures; DEADLINE (seconds) is that of a fetch
# the run waits on before its first word.
check() {
    local what=$1 first=$2 end=$3 status=$4 deadline=${5:-0}
    echo "$what: first word after ${first} s, ended ${end} s after Exit, status $status"
    [[ $status == 0 ]] || fail "$what: the run ended with status $status"
    [[ $first != - ]] || { fail "$what: no word was read, or no Exit chosen"; return; }
    if [[ -z $firstBound ]]; then
        firstBound=$(echo "3 * $first" | bc) exitBound=$(echo "3 * $end" | bc)
        echo "the bounds: the first word within $firstBound s (and a fetch's deadline), the end" \
            "within $exitBound s after Exit"
        return
    fi
    (($(echo "$first <= $firstBound + $deadline" | bc))) ||
        fail "$what: the first word came ${first} s after the start (at most $firstBound s" \
            "and the fetch's $deadline s)"
    (($(echo "$end <= $exitBound" | bc))) ||
        fail "$what: the program ended ${end} s after Exit (at most $exitBound s)"
}

read -r first end status < <(run)
check "Update.ini as shipped" "$first" "$end" "$status"
[[ -n $firstBound ]] || { echo "FAILED: the first run gave no figures to judge by" >&2; exit 1; }
[[ ! -s $out/asked ]] || fail "a server was asked: $(cat "$out/asked")"
[[ -z $(version_fetch) ]] || fail "Update.ini as shipped: the version file was fetched"

# A page that sends a byte a second, opened in the model browser while the program reads: Exit
# does not wait for it.
read -r first end status < <(OPEN=http://127.0.0.1:8082/slow.html run)
check "a trickling page in the model browser" "$first" "$end" "$status"
grep -q '^/slow.html$' "$out/asked" || fail "the model browser did not ask for the page"

for server in http://update.vocaline.example http://127.0.0.1:8081 http://127.0.0.1:8082; do
    : >"$out/asked"
    read -r first end status < <(run --update-server "$server")
    check "update server $server" "$first" "$end" "$status" 3
    fetched=$(version_fetch)
    echo "update server $server: ${fetched:-no version file fetched}"
    [[ $fetched == *": its 3000 ms deadline passed after "* ]] ||
        fail "$server: the version file's fetch did not end at its deadline: ${fetched:-none}"
    if [[ $server == *127.0.0.1* ]]; then
        asked=$(grep -c Firefox4Version.ini "$out/asked")
        [[ $asked -eq 1 ]] || fail "$server: the version file was asked $asked times"
    fi
done

# One run that chooses Exit MS milliseconds after the program's start: "SECONDS STATUS WAITING",
# the seconds from Exit (when the tray menu, the pop-up menu library's stand-in, was last written
# to: its answer is Exit) to the program's end, the program's exit status, and 1 when Exit came
# while the version file was waited on: ASKED (the file of the server's requests, or of the
# names looked up) was written before Exit, and the installer's line after it or never (the
# line's moment is the debugger output's when nothing wrote there after it; else the run does
# not count); "- STATUS -" when no Exit was chosen.
exit_run() {
    local ms=$1 asked=$2
    shift 2
    rm -f "$out/debug"
    VOCALINE_BUILD_DIR=$build timeout "$backstop" "$source/scripts/run-vlspeak4" --root "$root" \
        --page "$out/page.html" --wav "$out/speech.wav" --png "$out/screen.png" \
        --exit-after "$ms" --patience "$backstop" "$@" >/dev/null 2>"$out/program"
    local status=$? end exit waiting=0
    end=$(date +%s.%N)
    exit=$(exit_chosen)
    if [[ -z $exit ]]; then
        cat "$out/program" >&2
        echo "- $status -"
        return
    fi
    local fetchEnded=""
    [[ -z $(version_fetch) ]] || [[ $(tail -1 "$out/debug") != ExtInstall:* ]] ||
        fetchEnded=$(stat -c %.9Y "$out/debug")
    if [[ -s $asked ]] && (($(echo "$(stat -c %.9Y "$asked") <= $exit" | bc))) &&
        { [[ -z $(version_fetch) ]] ||
            { [[ -n $fetchEnded ]] && (($(echo "$exit < $fetchEnded" | bc))); }; }; then
        waiting=1
    fi
    printf '%.2f %s %s\n' "$(echo "$end - $exit" | bc -l)" "$status" "$waiting"
}

# With each server at least one Exit must have come while the version file was waited on, or its
# name (a slow build may choose the earliest before the installer asks: that Exit must end it
# too).
for server in http://update.vocaline.example http://127.0.0.1:8081 http://127.0.0.1:8082; do
    duringFetch=0
    for ms in 500 1500 2500; do
        what="Exit ${ms} ms after the start, update server $server"
        : >"$out/asked"
        : >"$out/looked-up"
        asked=$out/asked
        [[ $server == *127.0.0.1* ]] || asked=$out/looked-up
        read -r took status waiting < <(exit_run "$ms" "$asked" --update-server "$server")
        fetched=$(version_fetch)
        echo "$what: ended ${took} s after Exit, status $status; ${fetched:-no version file fetched}"
        [[ $took != - ]] || { fail "$what: no Exit was chosen (status $status)"; continue; }
        [[ $status == 0 ]] || { cat "$out/program" >&2; fail "$what: status $status"; }
        (($(echo "$took <= $exitBound" | bc))) ||
            fail "$what: the program ended ${took} s after Exit (at most $exitBound s)"
        if [[ $waiting == 1 ]]; then
            duringFetch=$((duringFetch + 1))
            [[ $fetched == *": given up, the program is ending after "* ]] ||
                fail "$what: Exit came while the version file was waited on, and waited on" \
                    "it: ${fetched:-no fetch noted}"
        fi
    done
    echo "update server $server: $duringFetch of 3 Exits while the version file was waited on"
    [[ $duringFetch -gt 0 ]] || fail "$server: no Exit came while the version file was waited on"
done
exit $failed
