#!/usr/bin/env bash
# A paragraph without a full stop (a keyword list, a poem set as one paragraph), read on to from
# the sentence before it: reading on grows the next unit word by word to the paragraph's end, each
# word costing what it adds, so the paragraph's first word comes promptly and Exit is acted on
# while it is read. A page whose second paragraph is 128 KB of words without a full stop is read
# beside (at once, on a root of its own) the same page whose second paragraph is ten words: each
# run rests the pointer on the first paragraph, waits until the second paragraph's first word is
# highlighted and chooses Exit. The long page's run must end with status 0, having printed the
# first paragraph and then the second's first words, short of its end, in at most twice the time
# of the short page's run. (When each word read the whole range's markup, 64 KB took four times
# the short page's run and 128 KB sixteen times, the cost growing with the square of the
# paragraph.) Its processor time, printed, is no measure here: once the paragraph is begun its
# speech is made ahead, faster than it plays, on a thread of its own until Exit stops it.
# BACKSTOP (seconds) bounds each run, only so that a run that hangs ends.
#   long_sentence_test.sh SOURCE BUILD BACKSTOP
set -uo pipefail
source=$1 build=$2 backstop=$3
source "$source/tests/peers/program_on_root.sh"
test_folder
pages=$out/pages
mkdir -p "$pages"
words='alpha bravo charlie delta echo foxtrot golf hotel india juliet'
# page NAME BYTES: the page whose second paragraph is about BYTES bytes of words, no full stop.
page() {
    {
        printf '<html><head><title>%s</title></head><body><p>Start words here.</p><p>' "$1"
        yes "$words" | tr '\n' ' ' | head -c "$2"
        printf '</p><p>End words here.</p></body></html>\n'
    } >"$pages/$1.html"
}
page long $((128 * 1024))
page short ${#words}
printf 'point-at-text\nwait-words 4 %s\nexit\n' $((backstop * 1000)) >"$out/steps"

# run NAME ARGUMENTS...: scripts/run-vlspeak4 with the steps on the test's root; its words in
# $out/NAME.words, what it says in $out/NAME.err; the run's status.
run() {
    local name=$1
    shift
    VOCALINE_BUILD_DIR=$build timeout "$backstop" "$source/scripts/run-vlspeak4" --root "$root" \
        --steps "$out/steps" --wav "$out/$name.wav" --png "$out/$name.png" \
        --patience "$backstop" "$@" >"$out/$name.words" 2>"$out/$name.err"
}
source "$source/tests/run_scenario/read_made.sh"
# read_then_exit NAME: the page NAME read until the second paragraph's first word, then Exit: the
# run's milliseconds in $out/NAME.ms and processor time in $out/NAME.cpu (run_timed).
read_then_exit() {
    local name=$1 status printed
    run_timed "$name" --page "$pages/$name.html"
    status=$?
    ((status == 0)) || fail "$name: the run ended with status $status: $(tail -3 "$out/$name.err")"
    printed=$(head -4 "$out/$name.words" | tr '\n' ' ')
    [[ $printed == "Start words here. alpha " ]] ||
        fail "$name: the run began with \"$printed\", not the first paragraph and \"alpha\""
}
(
    root=$root-beside
    read_then_exit short
    exit "$failed"
) &
beside=$!
read_then_exit long
wait "$beside" || failed=1

# Its words come faster than they play, a thousand or more a second: Exit is acted on while the
# paragraph is read when the run ends before its last word.
printed=$(wc -l <"$out/long.words")
held=$(yes "$words" | tr '\n' ' ' | head -c $((128 * 1024)) | wc -w)
((printed < 3 + held)) ||
    fail "Exit was not acted on while the long paragraph was read: $printed words printed"
ms=$(cat "$out/long.ms") short_ms=$(cat "$out/short.ms")
cpu=$(cat "$out/long.cpu") short_cpu=$(cat "$out/short.cpu")
echo "the 128 KB paragraph begun and left in $ms ms ($cpu ms of processor time, $printed words" \
    "printed); the ten words' in $short_ms ms ($short_cpu ms)"
at_most_times "the 128 KB paragraph's run" "$ms" 2 "$short_ms" "the ten words' run"
exit $failed
