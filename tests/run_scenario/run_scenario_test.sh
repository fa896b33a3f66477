#!/usr/bin/env bash
# Runs scripts/run-vlspeak4 on this build and checks what the user would see: the program ends with
# status 0, the highlighted words are the words read, in order (the whole page from its heading,
# the first text the window shows, when hovering; the first paragraph with Play), and the speech
# and screen files exist.
# With firefox, the test extension (tests/peers/ff_extension) plays an extension of the user's own
# on the Firefox path: it is greeted, answers the address, sends a sentence, and is told each word
# by the number it counts; the program then ends with status 0. The bridge's port is the fixed
# 4282, so that mode runs in a network of its own (unshare), and is skipped (77) where there is none.
# With pages, a page of API documentation in its generator's shape (pages/, its first text a
# titled link, which is read by its title) and real pages of this machine's documentation (those
# of the table below that are installed) are each read from the first text the window shows to
# their last word in page order, the picture at the last word showing it highlighted in the
# window (check_page_reading.py); a page that shows no readable text ends at once with a failure
# status.
# (Pages and arguments of the suite's own are page_runs_test.sh's.) With long, a page of 60 paragraphs is read whole, the page scrolling so
# that the picture at its last word shows that word.
# BACKSTOP (seconds) bounds each run of the program, only so that a run that hangs ends.
#   run_scenario_test.sh SOURCE BUILD hover|play|firefox|pages|long BACKSTOP
set -uo pipefail
source=$1 build=$2 mode=$3 backstop=$4
source "$source/tests/peers/program_on_root.sh"
if [[ $mode == firefox ]]; then in_own_network "$0" "$@"; fi
test_folder
args=(--root "$root" --wav "$out/speech.wav" --png "$out/screen.png" --patience "$backstop")
if [[ $mode == firefox ]]; then
    # Exit is chosen once the extension has been told the sentence's end.
    VOCALINE_BUILD_DIR=$build timeout "$backstop" "$source/scripts/run-vlspeak4" "${args[@]}" \
        --firefox "$backstop" --exit-on "$out/exit" >/dev/null 2>"$out/program" &
    program=$!
    source "$source/tests/peers/extension_lines.sh"
    coproc EXTENSION { "$build/tests/peers/ff_extension" --no-connect 2>&1; }
    say() { echo "$1" >&"${EXTENSION[1]}"; }
    await() { extension_await "${EXTENSION[0]}" "$out/extension" "$backstop" "$1"; }
    say "on JS:* text http://vocaline.test/page"
    extension_greeted "${EXTENSION[1]}" "${EXTENSION[0]}" "$out/extension" "$backstop" \
        $((backstop / 15)) && page_readable "$root" "$backstop" &&
        say "send speech Read this. Then that" &&
        await "*DoSelection:-2"
    : >"$out/exit"
    extension_run_ended "$program" "${EXTENSION[1]}"
    words=$(grep -o "DoSelection:[0-9-]*" "$out/extension" | head -6 | tr '\n' ' ')
    if [[ $words != "DoSelection:0 DoSelection:1 DoSelection:2 DoSelection:3 DoSelection:-2 "* ]]; then
        echo "FAILED: the extension was told \"$words\"; what it read:" >&2
        cat "$out/extension" "$out/program" >&2
        failed=1
    fi
    exit $failed
fi
# Reads a page; the words, speech and picture go into $out/NAME.*; the status is the run's.
read_page() {
    local page=$1 name=$2
    VOCALINE_BUILD_DIR=$build timeout "$backstop" "$source/scripts/run-vlspeak4" --root "$root" \
        --page "$page" --wav "$out/$name.wav" --png "$out/$name.png" --patience "$backstop" \
        >"$out/$name.words" 2>"$out/$name.err"
}
if [[ $mode == pages ]]; then
    # Pages with a table, lists, preformatted code, repeated navigation words, and one long page
    # (two thousand words, a minute of the "wav" device) that the window shows a part of.
    docs=/usr/share/doc
    pages=("$source/tests/run_scenario/pages/javadoc-package-summary.html")
    for page in "$docs/libffi-dev/html/Index.html" "$docs/espeak-ng/docs/index.html" \
        "$docs/espeak-ng/docs/numbers.html" "$docs/base-passwd/users-and-groups.html"; do
        [[ -r $page ]] && pages+=("$page")
    done
    for page in "${pages[@]}"; do
        name=$(basename "$(dirname "$page")")-$(basename "$page" .html)
        read_page "$page" "$name"
        status=$?
        if [[ $status -ne 0 ]]; then
            fail "$page: run-vlspeak4 ended with status $status"
            tail -5 "$out/$name.err" >&2
            echo "the last words highlighted: $(tail -8 "$out/$name.words" | tr '\n' ' ')" >&2
            continue
        fi
        python3 "$source/tests/run_scenario/check_page_reading.py" "$page" "$out/$name.words" \
            "$out/$name.png" >&2 || fail "$page was not read whole"
    done
    # Text that starts far below the window: nothing shown to point at, said at once.
    {
        printf '<html><body>'
        for _ in $(seq 80); do printf '<br>'; done
        printf '<p>Far down.</p></body></html>'
    } >"$out/below.html"
    read_page "$out/below.html" below
    status=$?
    [[ $status -ne 0 ]] || fail "a page that shows no text ended with status 0"
    grep -q "shows no readable text in the window" "$out/below.err" ||
        fail "a page that shows no text was not said to: $(tail -2 "$out/below.err")"
    [[ -s $out/below.words ]] && fail "words were read of a page that shows none"
    exit $failed
fi
if [[ $mode == long ]]; then
    # Far longer than the window; every paragraph ends with the same word, so the run ends on
    # the last one only by its place.
    {
        printf '<html><head><title>Long page</title></head><body>\n'
        for i in $(seq 60); do printf '<p>Paragraph %d ends.</p>\n' "$i"; done
        printf '</body></html>\n'
    } >"$out/long.html"
    read_page "$out/long.html" long
    status=$?
    [[ $status -eq 0 ]] || fail "run-vlspeak4 ended with status $status: $(tail -2 "$out/long.err")"
    python3 "$source/tests/run_scenario/check_page_reading.py" "$out/long.html" "$out/long.words" \
        "$out/long.png" >&2 || fail "the long page was not read whole with its last word in view"
    exit $failed
fi
paragraphs='<h1>\|<p'
if [[ $mode == play ]]; then
    args+=(--play)
    paragraphs='<p id=start>'
fi
VOCALINE_BUILD_DIR=$build timeout "$backstop" "$source/scripts/run-vlspeak4" "${args[@]}" \
    >"$out/words"
status=$?
[[ $status -eq 0 ]] || fail "run-vlspeak4 ended with status $status"
# The words read, one a line, as the page shows them.
grep "$paragraphs" "$source/data/Sample.html" | sed -e 's/<[^>]*>//g' | tr -s ' \t\r' '\n' |
    sed '/^$/d' >"$out/expected"
if ! diff "$out/expected" "$out/words" >"$out/diff"; then
    fail "the highlighted words are not the page's (expected < > printed):"
    cat "$out/diff" >&2
fi
[[ -s $out/speech.wav ]] || fail "no speech in $out/speech.wav"
[[ -s $out/screen.png ]] || fail "no screen picture in $out/screen.png"
exit $failed
