#!/usr/bin/env bash
# Reads small pages of this folder (pages/) with scripts/run-vlspeak4 on this build, as a user
# would with --page, one row of the table below a run: the program ends with status 0 and the
# words highlighted are the words the row expects, in order (the words of the page the window
# shows first: a frame's page when its first words are a frame's).
#
#   utf16le, utf16be   a page in UTF-16 with its byte order mark (and a charset declaration
#                      that says otherwise), read as its text, not as the markup of its bytes
#   frameset           a frameset of two pages beside it: the first frame's page is read
#   frameset-absolute  the same, its first frame named by a file: address with an escaped blank
#   iframe             a page that opens with an inline frame: the frame's page is read
#   attributes         a generated page with one element of 131,072 attributes (1 MB) is read
#                      whole, within 15 seconds of the same page without that element's
#                      attributes, read just before it
#
# SECONDS bounds each run of the program, only so that a run that hangs ends.
#   run_page_rows_test.sh SOURCE BUILD ROW [SECONDS]
set -uo pipefail
source=$1 build=$2 row=$3 bound=${4:-60}
pages=$source/tests/run_pages/pages
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
source "$source/tests/peers/program_on_root.sh"
own_machine_root "$out"
failed=0
fail() {
    echo "FAILED: $*" >&2
    failed=1
}

# read_page PAGE NAME: reads the page; its words go into $out/NAME.words, its errors into
# $out/NAME.err, the seconds it took into $out/NAME.seconds; the status is the run's.
read_page() {
    local page=$1 name=$2 start status
    start=$(date +%s%N)
    VOCALINE_BUILD_DIR=$build timeout "$bound" "$source/scripts/run-vlspeak4" --root "$root" \
        --page "$page" --wav "$out/$name.wav" --png "$out/$name.png" \
        >"$out/$name.words" 2>"$out/$name.err"
    status=$?
    echo $((($(date +%s%N) - start) / 1000000)) >"$out/$name.ms"
    return $status
}

# expect_words PAGE NAME WORDS...: reads the page, which must end with status 0 having
# highlighted exactly these words.
expect_words() {
    local page=$1 name=$2
    shift 2
    read_page "$page" "$name"
    local status=$?
    if [[ $status -ne 0 ]]; then
        fail "$name: run-vlspeak4 ended with status $status: $(tail -3 "$out/$name.err")"
        return
    fi
    printf '%s\n' "$@" >"$out/$name.expected"
    if ! diff "$out/$name.expected" "$out/$name.words" >"$out/$name.diff"; then
        fail "$name: the highlighted words are not the page's (expected < > printed):"
        cat "$out/$name.diff" >&2
    fi
}

utf16_words=(A café in Zürich serves crème brûlée. The page says so in UTF-16.)
left_words=(The left frame is read first. Its words end here.)
case $row in
utf16le | utf16be)
    expect_words "$pages/$row.html" "$row" "${utf16_words[@]}"
    ;;
frameset)
    expect_words "$pages/frameset.html" frameset "${left_words[@]}"
    ;;
frameset-absolute)
    # The frames in a folder whose name holds a blank, named by addresses of their own.
    mkdir -p "$out/my frames"
    cp "$pages/frames/left.html" "$pages/frames/right.html" "$out/my frames/"
    folder=${out// /%20}/my%20frames
    printf '<frameset rows="50%%,*"><frame src="file://%s/left.html#top"><frame src="%s"></frameset>\n' \
        "$folder" "$out/my frames/right.html" >"$out/frameset.html"
    expect_words "$out/frameset.html" frameset-absolute "${left_words[@]}"
    ;;
iframe)
    expect_words "$pages/iframe.html" iframe Words inside the inline frame. They are read in its page.
    ;;
attributes)
    # The same page twice: with the element's attributes, and without them.
    for kind in plain attributes; do
        {
            printf '<html><body><p>Before the element.</p><div'
            if [[ $kind == attributes ]]; then
                seq -f ' a%.0f' 0 131071 | tr -d '\n'
            fi
            printf '>Inside the element.</div><p>After the element.</p></body></html>\n'
        } >"$out/$kind.html"
    done
    words=(Before the element. Inside the element. After the element.)
    expect_words "$out/plain.html" plain "${words[@]}"
    expect_words "$out/attributes.html" attributes "${words[@]}"
    plain=$(cat "$out/plain.ms") attributes=$(cat "$out/attributes.ms")
    echo "the page without the attributes read in $plain ms, with them in $attributes ms" >&2
    ((attributes <= plain + 15000)) ||
        fail "the page of 131,072 attributes took $attributes ms, $plain ms without them"
    ;;
*)
    echo "run_page_rows_test.sh: no row $row" >&2
    exit 2
    ;;
esac
exit $failed
