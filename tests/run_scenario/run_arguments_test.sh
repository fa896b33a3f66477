#!/usr/bin/env bash
# The main job's arguments that must never cost the user a file, and its Exit at any moment.
# With refusals: arguments that name one file for two roles (whatever the spelling, a link or a
# second name of it), a file inside the root, a page over 8 MB, and a root that is another user's
# or that others may write in (or that lies in a folder they may write in) are each refused at
# once with status 2, saying why (in at most twice the time the same script takes, beside it, to
# check arguments that fail only its last check), and nothing of the user's is touched: the files
# keep their bytes, and no root or output folder is made. Another user's link planted in a root
# others may write in is neither followed nor removed. A mode refused on a root in use is not told
# to give --root, which no mode takes. The rows that need another user (nobody) need root, and
# are skipped, saying so, without it.
# With exit_after: Exit chosen 0, 500 and 1000 ms after the start, while the program's start may
# still ignore the tray's clicks, ends the run with status 0, the tray menu having been shown.
# BACKSTOP (seconds) bounds each run, only so that a run that hangs ends.
#   run_arguments_test.sh SOURCE BUILD refusals|exit_after BACKSTOP
set -uo pipefail
source=$1 build=$2 mode=$3 backstop=$4
source "$source/tests/peers/program_on_root.sh"
test_folder
page=$out/page.html
printf '<html><body><p>The user keeps this page.</p></body></html>\n' >"$page"

if [[ $mode == exit_after ]]; then
    for ms in 0 500 1000; do
        VOCALINE_BUILD_DIR=$build timeout "$backstop" "$source/scripts/run-vlspeak4" \
            --root "$root" --page "$page" --wav "$out/speech.wav" --png "$out/screen.png" \
            --exit-after "$ms" --patience "$backstop" >/dev/null 2>"$out/err"
        status=$?
        if ((status != 0)); then
            fail "Exit $ms ms after the start: status $status: $(tail -3 "$out/err")"
        elif ! grep -q "^ShowTray(" "$root/doubles/VLMenu.clsMenu.calls"; then
            fail "Exit $ms ms after the start: the run ended without the tray menu shown"
        fi
    done
    exit $failed
fi

# attempt ARGUMENTS...: scripts/run-vlspeak4 with ARGUMENTS, what it says in $out/err.
attempt() {
    VOCALINE_BUILD_DIR=$build timeout "$backstop" "$source/scripts/run-vlspeak4" "$@" \
        >/dev/null 2>"$out/err"
}
# refused WHY EXPECTED ARGUMENTS...: scripts/run-vlspeak4 with ARGUMENTS ends with status 2,
# saying EXPECTED, at once (nothing is built or started): in at most twice the time of the same
# script's refusal after every check, beside it.
refused() {
    local why=$1 expected=$2 status took beside
    shift 2
    timed_beside took beside refusal_after_every_check attempt "$@"
    status=$?
    if ((status != 2)); then
        fail "$why: status $status, not 2: $(tail -3 "$out/err")"
    elif ! grep -qF -- "$expected" "$out/err"; then
        fail "$why: did not say \"$expected\": $(cat "$out/err")"
    else
        echo "$why: refused in $took ms; beside it, a refusal after every check took $beside ms"
        at_most_times "$why: the refusal" "$took" 2 "$beside" "a refusal after every check"
    fi
}
kept=$(md5sum "$page")
user=$out/user
mkdir "$user"
ln -s "$page" "$out/link.html"
ln "$page" "$out/second-name.html"
# Each row: why | what the run says | the arguments after the root.
while IFS='|' read -r why expected arguments; do
    read -ra words <<<"${arguments//\{out\}/$out}"
    refused "$why" "$expected" --root "$root" "${words[@]}"
done <<'EOF'
--wav names the page|--page and --wav name one file|--page {out}/page.html --wav {out}/page.html
--wav names the page by another spelling|--page and --wav name one file|--page {out}/page.html --wav {out}/user/../page.html
--png names the page through a link|--page and --png name one file|--page {out}/page.html --wav {out}/s.wav --png {out}/link.html
--wav names the page by a second name|--page and --wav name one file|--page {out}/page.html --wav {out}/second-name.html
--png and --wav name one file that is not there yet|--wav and --png name one file|--page {out}/page.html --wav {out}/new/s.wav --png {out}/new/../new/s.wav
--exit-on names the speech|--wav and --exit-on name one file|--wav {out}/s.wav --png {out}/s.png --firefox 5 --exit-on {out}/s.wav
an output inside the root, which the run empties|lies in the machine root|--page {out}/page.html --wav {out}/machine/s.wav
EOF
[[ $(md5sum "$page") == "$kept" ]] || fail "a refused run changed the page"
[[ ! -e $root && ! -e $out/new && ! -e $out/s.wav ]] || fail "a refused run made a file or a folder"

# A page over 8 MB, refused with the limit; one of 8 MB passes the page's check (and is refused
# for its voice, checked after the arguments).
truncate -s $((8 << 20)) "$out/limit.html"
truncate -s $(((8 << 20) + 1)) "$out/over.html"
refused "a page over 8 MB" "a page is at most 8 MB" --root "$root" --page "$out/over.html"
attempt --root "$root" --page "$out/limit.html" --wav "$out/s.wav" --png "$out/s.png" --voice Nope
grep -q 'no voice is called "Nope"' "$out/err" || fail "a page of 8 MB was refused: $(cat "$out/err")"
rm -rf "$root"

# A root that others may write in: another user's link in it is neither followed nor removed,
# and the user's file it names keeps its bytes.
mkdir -m 0777 "$out/shared"
echo "the user's own" >"$user/own.txt"
ln -s "$user/own.txt" "$out/shared/toolbar-shown"
refused "a root that others may write in" "may be written by other users" \
    --root "$out/shared" --page "$page" --wav "$out/s.wav" --png "$out/s.png"
[[ -L $out/shared/toolbar-shown && $(cat "$user/own.txt") == "the user's own" ]] ||
    fail "a root that others may write in was laid out"
mkdir -m 0777 "$out/open"
refused "a root in a folder others may write in" "where other users may write" \
    --root "$out/open/machine" --page "$page"
[[ ! -e $out/open/machine ]] || fail "a root in a folder others may write in was made"
if (($(id -u) == 0)); then
    mkdir "$out/theirs" "$out/their-folder"
    chown nobody "$out/theirs" "$out/their-folder"
    refused "another user's root" "belongs to another user" --root "$out/theirs" --page "$page"
    refused "a root in another user's folder" "another user's" \
        --root "$out/their-folder/machine" --page "$page"
    [[ -z $(find "$out/theirs" "$out/their-folder" -mindepth 1) ]] || fail "another user's folder was written"
else
    echo "SKIPPED: the rows of another user's folders need root, to make a folder nobody's" >&2
fi

# A mode refused on the build's root, held by a run, is told to wait rather than to give --root.
mkdir -p "$out/build/run-machine"
exec {held}<"$out/build/run-machine"
flock -n "$held"
VOCALINE_BUILD_DIR=$out/build "$source/scripts/run" vlrun >/dev/null 2>"$out/err"
status=$?
((status == 2)) || fail "a mode on a root in use: status $status, not 2"
grep -q "in use by another run" "$out/err" && ! grep -q -- "--root" "$out/err" ||
    fail "a mode on a root in use was not told so, or told to give --root: $(cat "$out/err")"
exec {held}<&-

# The run's own help, and a mode's output named as its input.
VOCALINE_BUILD_DIR=$build "$source/scripts/run-vlspeak4" --help >"$out/help" 2>&1 ||
    fail "run-vlspeak4 --help failed: $(cat "$out/help")"
grep -q "usage: scripts/run-vlspeak4" "$out/help" || fail "run-vlspeak4 --help shows no usage"
VOCALINE_BUILD_DIR=$out/build "$source/scripts/run" vlrun --text "$page" --wav "$page" \
    >/dev/null 2>"$out/err"
status=$?
((status == 2)) && grep -q -- "--text and --wav name one file" "$out/err" ||
    fail "vlrun's --wav naming its --text: status $status: $(cat "$out/err")"
[[ $(md5sum "$page") == "$kept" ]] || fail "a refused mode changed its text"
exit $failed
