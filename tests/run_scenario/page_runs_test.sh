#!/usr/bin/env bash
# Runs scripts/run-vlspeak4 as a user gives it pages and arguments: each row of page_runs.txt on a
# page of pages/, in a folder whose name holds blanks and letters beyond ASCII, ends with the
# row's status and prints the row's words (or says what the row expects); the pictures of some
# rows show the highlighted word's letters (Arabic, boxes for Korean), right-to-left paragraphs
# read from the right margin and an Arabic word joined (check_selection_picture.py); then three pages made here (a frameset whose first
# frame is named by a file: address with an escaped blank, style attributes of a million open
# brackets read to their ends, and an element of 131,072 attributes,
# read beside the same page without them, at once, with at most ten times its processor time,
# about twice on a machine kept busy), two runs at once on one root (the second refused at once,
# the first read to its end), every voice of the machine's eSpeak listed, a German page read in
# the German voice and in the default one (the same words highlighted, other speech) and a voice
# refused after a run (the run's speech, picture and root left as they were).
# BACKSTOP (seconds) bounds each run, only so that a run that hangs ends.
#   page_runs_test.sh SOURCE BUILD BACKSTOP
set -uo pipefail
source=$1 build=$2 backstop=$3
source "$source/tests/peers/program_on_root.sh"
test_folder
# run NAME ARGUMENTS...: scripts/run-vlspeak4 on the test's root; its words in $out/NAME.words,
# what it says in $out/NAME.err, its speech and picture in the pages' folder; the run's status.
run() {
    local name=$1
    shift
    VOCALINE_BUILD_DIR=$build timeout "$backstop" "$source/scripts/run-vlspeak4" --root "$root" \
        --wav "$pages/$name.wav" --png "$pages/$name écran.png" --patience "$backstop" "$@" \
        >"$out/$name.words" 2>"$out/$name.err"
}
trim() { sed -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//' <<<"$1"; }
pages="$out/pages with blanks, été"
cp -r "$source/tests/run_scenario/pages" "$pages"

row=0
declare -A row_of # a page's last row, whose picture the checks below the rows look at
while IFS='|' read -r why page arguments status expected; do
    [[ $why =~ ^[[:space:]]*(#|$) ]] && continue
    row=$((row + 1))
    why=$(trim "$why") page=$(trim "$page") arguments=$(trim "$arguments")
    status=$(trim "$status") expected=$(trim "$expected")
    args=()
    [[ $page == - ]] || args+=(--page "$pages/$page")
    if [[ $arguments != - ]]; then
        read -ra words <<<"$arguments"
        for word in "${words[@]}"; do args+=("${word//\{pages\}/$pages}"); done
    fi
    run "row$row" "${args[@]}"
    got=$?
    row_of[$page]=row$row
    if [[ $got -ne $status ]]; then
        fail "$why: the run ended with status $got, not $status: $(tail -3 "$out/row$row.err")"
    elif ((status == 0)); then
        printed=$(tr '\n' ' ' <"$out/row$row.words" | sed 's/ $//')
        [[ $printed == "$expected" ]] || fail "$why: printed \"$printed\", not \"$expected\""
        [[ -s "$pages/row$row.wav" && -s "$pages/row$row écran.png" ]] ||
            fail "$why: no speech or no picture in \"$pages\""
    else
        grep -qF -- "$expected" "$out/row$row.err" ||
            fail "$why: the run did not say \"$expected\": $(tail -3 "$out/row$row.err")"
    fi
done <"$source/tests/run_scenario/page_runs.txt"
((row > 0)) || fail "page_runs.txt has no row"

# The pictures at the last word of some rows: the highlighted word's letters show (Arabic from a
# font that has it, boxes where no font has Korean); in a right-to-left paragraph the first words
# stand right of the last one, ending at the right margin, and an Arabic word is one joined shape.
for check in "arabic-rtl.html after-first" "arabic-joined.html after-first joined" \
    "hebrew-auto.html after-first" "hebrew-style.html after-first" "no-font.html"; do
    read -r page what <<<"$check"
    python3 "$source/tests/run_scenario/check_selection_picture.py" \
        "$pages/${row_of[$page]} écran.png" $what || fail "$page: its picture is not as it should be"
done

source "$source/tests/run_scenario/read_made.sh"

# A frameset whose first frame is named by a file: address (the blanks of the folder's name
# escaped, a fragment after it), its second by an absolute path.
folder=$(sed -e 's/%/%25/g' -e 's/ /%20/g' <<<"$pages")
printf '<frameset rows="50%%,*"><frame src="file://%s/frames/left.html#top"><frame src="%s"></frameset>\n' \
    "$folder" "$pages/frames/right.html" >"$pages/frameset-absolute.html"
read_made frameset-absolute The left frame is read first. Its words end here.

# Style attributes of a million open brackets, one left open and one closed again before a
# declaration that hides its element: each read to its end, the page's text read around them.
{
    printf '<html><body><p>Before the styles.</p><p style="color: '
    head -c 1000000 /dev/zero | tr '\0' '('
    printf '">Inside the brackets.</p><p style="x: '
    head -c 1000000 /dev/zero | tr '\0' '['
    head -c 1000000 /dev/zero | tr '\0' ']'
    printf '; display: none">Hidden words.</p><p>After the styles.</p></body></html>\n'
} >"$pages/brackets.html"
read_made brackets Before the styles. Inside the brackets. After the styles.

# One element of 131,072 attributes (a megabyte) costs about what the same page without them does.
for kind in plain attributes; do
    {
        printf '<html><body><p>Before the element.</p><div'
        [[ $kind == plain ]] || seq -f ' a%.0f' 0 131071 | tr -d '\n'
        printf '>Inside the element.</div><p>After the element.</p></body></html>\n'
    } >"$pages/$kind.html"
done
read_side_by_side attributes plain Before the element. Inside the element. After the element.
plain=$(cat "$out/plain.ms") attributes=$(cat "$out/attributes.ms")
plain_cpu=$(cat "$out/plain.cpu") attributes_cpu=$(cat "$out/attributes.cpu")
echo "the page without the attributes read in $plain ms ($plain_cpu ms of processor time), with" \
    "them in $attributes ms ($attributes_cpu ms)"
at_most_times "the page of 131,072 attributes, in processor time," "$attributes_cpu" 10 \
    "$plain_cpu" "the page without them"

# Two runs at once on one root: the second is refused at once, saying so, and the first goes on
# to the page's last word. Once the first holds the root (its marker made), its processes are
# stopped until the second has been answered, so that however loaded the machine, the first has
# not ended when the second starts.
rm -rf "$root"
VOCALINE_BUILD_DIR=$build timeout "$backstop" "$source/scripts/run-vlspeak4" --root "$root" \
    --page "$source/data/Sample.html" --wav "$pages/first.wav" --png "$pages/first écran.png" \
    --patience "$backstop" >"$out/first.words" 2>"$out/first.err" &
first=$! # timeout, which leads a process group of the run's own
for _ in $(seq $((backstop * 10))); do
    [[ -e $root/.run-vlspeak4 ]] && break
    sleep 0.1
done
kill -STOP -- "-$first"
# At once: while the first stays stopped, and in at most four times the time the same script takes,
# beside it, to check arguments that fail only its last check.
timed_beside took beside refusal_after_every_check run second --page "$pages/pre-tabs.html"
status=$?
kill -CONT -- "-$first"
[[ $status -eq 2 ]] || fail "a second run on a root in use ended with status $status, not 2"
grep -q "is in use by another run" "$out/second.err" ||
    fail "a second run on a root in use did not say so: $(cat "$out/second.err")"
echo "a second run on a root in use was refused in $took ms; beside it, a refusal after every" \
    "check took $beside ms"
at_most_times "the refusal of a second run on a root in use" "$took" 4 "$beside" \
    "a refusal after every check"
wait "$first"
status=$?
[[ $status -eq 0 ]] || fail "the first of two runs ended with status $status: $(tail -3 "$out/first.err")"
[[ $(tail -1 "$out/first.words") == heading. ]] || fail "the first of two runs did not read to its end"

# Every voice of the machine's eSpeak is listed, by the name espeak-ng lists it by (which shows
# its blanks as "_", so "_" and blanks count alike): each that the voice files take as it is (no
# comma, apostrophe or letter beyond ASCII), and the two English ones by their mapped names.
VOCALINE_BUILD_DIR=$build "$source/scripts/run-vlspeak4" --voices 2>"$out/voices.err" |
    tr _ ' ' >"$out/voices" || fail "--voices failed: $(tail -3 "$out/voices.err")"
espeak-ng --voices | tail -n +2 | awk '{print $4}' | tr _ ' ' | sed 's/ *$//' >"$out/espeak-voices"
listed=$(wc -l <"$out/voices") installed=$(wc -l <"$out/espeak-voices")
((listed == installed)) || fail "--voices lists $listed voices, espeak-ng $installed"
while read -r name; do
    case $name in
    "English (America)") name="American English" ;;
    "English (Great Britain)") name="British English" ;;
    *[!A-Za-z0-9\ \(\)-]*) continue ;;
    esac
    grep -Fxq -- "$name" "$out/voices" || fail "--voices does not list \"$name\""
done <"$out/espeak-voices"

# A German page in the German voice: every word highlighted in order as its event arrives, and
# speech other than the default voice's, which reads the same page into the same file byte for
# byte from run to run.
words="Zwölf Boxkämpfer jagen Viktor quer über den großen Sylter Deich. Der Fuchs schläft."
for voice in German default; do
    arguments=(--page "$pages/german.html")
    [[ $voice == default ]] || arguments+=(--voice "$voice")
    run "german-$voice" "${arguments[@]}"
    status=$?
    printed=$(tr '\n' ' ' <"$out/german-$voice.words" | sed 's/ $//')
    [[ $status -eq 0 && $printed == "$words" ]] ||
        fail "the German page in the $voice voice: status $status, printed \"$printed\""
done
cmp -s "$pages/german-German.wav" "$pages/german-default.wav" &&
    fail "the German voice's speech is the default voice's"
read -r german _ < <(wc -c "$pages/german-German.wav")
((german > 44 + 16000 * 2)) || fail "the German voice's speech is $german bytes"

# A voice refused after a run: said with the installed voices, and the run's files stay.
before=$(cd "$pages" && md5sum first.wav "first écran.png")
kept=$(ls -A "$root")
run first --page "$pages/pre-tabs.html" --voice Nope
status=$?
[[ $status -eq 2 ]] || fail "an unknown voice ended with status $status, not 2"
grep -q 'no voice is called "Nope"' "$out/first.err" && grep -q "American English" "$out/first.err" ||
    fail "an unknown voice was not refused with the installed voices: $(cat "$out/first.err")"
[[ $(cd "$pages" && md5sum first.wav "first écran.png" 2>&1) == "$before" ]] ||
    fail "a refused voice changed the last run's speech or picture"
[[ $(ls -A "$root") == "$kept" ]] || fail "a refused voice changed the last run's root"
exit $failed
