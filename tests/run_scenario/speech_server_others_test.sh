#!/usr/bin/env bash
# The test speech server of a run (scripts/run-vlspeak4 --speech-server) and another local user,
# nobody, who has found its address (as `ss` shows it), and a web page the user has open: while
# the run plays a paragraph through the server, nobody asks it, in 4 loops as fast as it is
# answered or refused, for speeches of its own and for the bookmark XML and MP3 of speech N = 0, 1,
# 2 ..., and the page posts forms for speeches 20 times a second, as a browser sends them (a page
# whose own name points at the address, and a page that posts to the address itself), each
# (tests/peers/speech_requests.py) until the server has gone with the run. The run presses Play
# once both are under way and the user's own requests have been answered (the peers start late on
# a busy machine):
#   - not one of nobody's requests is answered (each connection is reset as it is accepted), while
#     the same requests made by the user beside them are;
#   - not one of the page's posts is answered (421: not this server's name, 403: a page's), and
#     the server holds at most 24 threads and 48 MiB (its peak resident memory) meanwhile;
#   - the run reads its paragraph, three sentences, to the last word (status 0), into its WAV.
# The speech server listens on port 80, and playing another user needs root: without root the test
# is skipped (77). BACKSTOP (seconds) bounds the run and each wait, only so that one that hangs
# ends.
#   speech_server_others_test.sh SOURCE BUILD BACKSTOP
set -uo pipefail
source=$1 build=$2 backstop=$3
source "$source/tests/peers/program_on_root.sh"
if [[ $(id -u) -ne 0 ]]; then
    echo "SKIPPED: the test speech server listens on port 80, and playing another user (nobody)" \
        "needs root" >&2
    exit 77
fi
test_folder
data="$root/user/AppData/Roaming/Quillon Systems/Vocaline/6.0"
requests=$source/tests/peers/speech_requests.py
nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
toolbar="Vocaline 6 Toolbar"

cat >"$out/page.html" <<'EOF'
<html><head><title>Weather</title></head><body>
<p>The morning was cold and grey over the hills, and the wind kept the birds low. By ten the
rain had come. The farmer took his dog and went out to find the sheep.</p>
<p>By noon the clouds had gone.</p>
</body></html>
EOF
# Hover reading off, so that only Play reads: the first paragraph, to its last word, once the
# test says the others' requests are coming.
cat >"$out/play.steps" <<EOF
point 600 700
wait-window $toolbar
press btnHover $toolbar
select first-paragraph
wait-file $out/asking $((backstop * 1000))
press btnPlay $toolbar
wait-last-word $((backstop * 1000))
EOF
VOCALINE_BUILD_DIR=$build timeout "$backstop" "$source/scripts/run-vlspeak4" --root "$root" \
    --speech-server --patience "$backstop" --page "$out/page.html" --steps "$out/play.steps" \
    --wav "$out/play.wav" --png "$out/play.png" >"$out/play.words" 2>"$out/play.err" &
run=$!

# until_run COMMAND...: until COMMAND succeeds, while the run lives (BACKSTOP at most).
until_run() {
    local _
    for _ in $(seq $((backstop * 10))); do
        "$@" && return 0
        kill -0 "$run" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
# The server's address, once the run's data folder names it (the server is listening then).
address=""
named() {
    address=$(sed -n 's/^speechserver1=\([0-9.]*\).*/\1/p' "$data/Config.ini" 2>/dev/null)
    [[ -n $address ]]
}
until_run named
flood="" page=""
if [[ -n $address ]]; then
    # nobody's loops and the page's posts end once the server has gone with the run, BACKSTOP
    # seconds at most. The server is the process that listens on its address.
    server=$(ss -Hltnp "src $address:80" | sed -n 's/.*pid=\([0-9]*\).*/\1/p' | head -1)
    "${nobody[@]}" "$requests" "$address" flood "$backstop" 4 </dev/null >"$out/nobody" 2>&1 &
    flood=$!
    "$requests" "$address" page "$backstop" 20 "${server:-0}" </dev/null >"$out/page" 2>&1 &
    page=$!
    until_run grep -q "^flooding" "$out/nobody" || fail "nobody's requests never came"
    until_run grep -q "^posting" "$out/page" || fail "the page's posts never came"
    timeout "$backstop" "$requests" "$address" once >"$out/user" 2>&1
else
    fail "the run's data folder never named its speech server"
fi
: >"$out/asking"
status=0
wait "$run" || status=$?
[[ -z $flood ]] || wait "$flood"
[[ -z $page ]] || wait "$page"

[[ $status -eq 0 ]] || fail "the run ended with status $status: $(tail -3 "$out/play.err")"
grep -q "^ok once answered 3 of 3$" "$out/user" ||
    fail "the user's own requests were not all answered: $(cat "$out/user")"
read -r _ _ made _ answered < <(grep "^ok flood" "$out/nobody")
if [[ -z ${made:-} ]]; then
    fail "nobody's requests did not run to their end: $(cat "$out/nobody")"
else
    echo "nobody made $made requests while the run read; $answered were answered"
    ((answered == 0)) || fail "$answered of nobody's $made requests were answered"
    ((made >= 12)) || fail "nobody made only $made requests: the flood did not run beside the run"
fi
read -r _ _ posts _ answered _ _ _ threads _ kib < <(grep "^ok page" "$out/page")
if [[ -z ${posts:-} ]]; then
    fail "the page's posts did not run to their end: $(cat "$out/page")"
else
    echo "the page posted $posts times while the run read; $answered were answered; the server" \
        "had at most $threads threads and $((kib / 1024)) MiB"
    ((answered == 0)) || fail "$answered of the page's $posts posts were answered"
    ((posts >= 20)) || fail "the page posted only $posts times: not beside the run"
    ((threads > 0 && threads <= 24)) || fail "the server had $threads threads"
    ((kib > 0 && kib <= 48 * 1024)) || fail "the server held $((kib / 1024)) MiB"
fi
[[ $(wc -l <"$out/play.words") -eq 34 ]] ||
    fail "the run read $(wc -l <"$out/play.words") of the paragraph's 34 words"
[[ $(stat -c %s "$out/play.wav" 2>/dev/null || echo 0) -gt 44 ]] ||
    fail "the run's WAV holds no speech"
exit $failed
