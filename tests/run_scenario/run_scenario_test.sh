#!/usr/bin/env bash
# Runs scripts/run-vlspeak4 on this build and checks what the user would see: the program ends with
# status 0, the highlighted words are the words read, in order (the whole page from its first
# paragraph when hovering, the first paragraph with Play), and the speech and screen files exist.
#   run_scenario_test.sh SOURCE BUILD hover|play
set -uo pipefail
source=$1 build=$2 mode=$3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
args=(--wav "$out/speech.wav" --png "$out/screen.png")
paragraphs='<p'
if [[ $mode == play ]]; then
    args+=(--play)
    paragraphs='<p id=start>'
fi
VOCALINE_BUILD_DIR=$build timeout 60 "$source/scripts/run-vlspeak4" "${args[@]}" >"$out/words"
status=$?
failed=0
fail() {
    echo "FAILED: $*" >&2
    failed=1
}
[[ $status -eq 0 ]] || fail "run-vlspeak4 ended with status $status"
# The paragraphs' words, one a line, as the page shows them.
grep "$paragraphs" "$source/data/Sample.html" | sed -e 's/<[^>]*>//g' | tr -s ' \t\r' '\n' |
    sed '/^$/d' >"$out/expected"
if ! diff "$out/expected" "$out/words" >"$out/diff"; then
    fail "the highlighted words are not the page's (expected < > printed):"
    cat "$out/diff" >&2
fi
[[ -s $out/speech.wav ]] || fail "no speech in $out/speech.wav"
[[ -s $out/screen.png ]] || fail "no screen picture in $out/screen.png"
exit $failed
