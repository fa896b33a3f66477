#!/usr/bin/env bash
# Play heard as it is spoken (scripts/run-vlspeak4 --realtime), through the sound card's path on a
# machine without a sound card (sound_card.sh). Three runs on roots of their own, each of which
# waits until the speech has ended before the run chooses Exit:
#   realtime  the user turns hover reading off with the toolbar's Hover button, selects the page's
#             first paragraph with the pointer still on the toolbar, and presses Play 300 ms
#             later: each word of the paragraph is highlighted and printed, whatever the hover
#             reader last saw; while Play speaks the MP3 button is disabled, and a picture taken
#             then (left in the build's pictures/realtime_play folder for a person to look at)
#             shows the reading under way
#   quick     the paragraph selected first, then Hover and Play pressed quicker than the program
#             takes the first press, with no ALSA output defined (the real-time null device
#             plays): Play runs inside the Hover button's handling, every time, and once that
#             handling is over (its own steps after Play's included: the MP3 button set for the
#             new mode), the MP3 button is still disabled while Play speaks
#   wav       the steps of the first into a WAV file: the sound card's output was given exactly
#             the samples played there, every one, and the real-time reading took at least as
#             long as that speech lasts from the press to the last word's start (less the last
#             word and a pause: one second), so it was paced as spoken
# BACKSTOP (seconds) bounds each run and each of its waits, only so that a run that hangs ends.
#   realtime_play_test.sh SOURCE BUILD BACKSTOP
set -uo pipefail
source=$1 build=$2 backstop=$3
source "$source/tests/peers/program_on_root.sh"
source "$source/tests/run_scenario/sound_card.sh"
test_folder
pictures=$build/pictures/realtime_play
rm -rf "$pictures"
mkdir -p "$pictures"
toolbar="Vocaline 6 Toolbar"

cat >"$out/page.html" <<'EOF'
<html><head><title>Play</title></head><body>
<h1>Reading a selection</h1>
<p>The toolbar reads what the user selects, and each word shows on the page as it is heard.</p>
<p>This second paragraph is not selected.</p>
</body></html>
EOF
printf '%s\n' The toolbar reads what the user selects, and each word shows on the page as it is \
    heard. >"$out/expected"
card_config "$out/asound.conf" "$out/card.wav"

# steps NAME PRESS CHECKS: the user's steps into $out/NAME.steps: the toolbar up, then PRESS (the
# selection and the press of Play), CHECKS while it speaks, and the wait for its end.
steps() {
    cat >"$out/$1.steps" <<EOF
point 600 700
wait-window $toolbar
$2
$3
wait-last-word $((backstop * 1000))
mark $out/$1.last-word
wait-speech-ended $((backstop * 1000))
EOF
}
mp3_off="expect btnMP3 disabled $toolbar"
# press NAME: hover off, the selection, and Play 300 ms later, marked as it is pressed.
press() {
    printf '%s\n' "press btnHover $toolbar" "select first-paragraph" "wait 300" \
        "mark $out/$1.pressing" "press btnPlay $toolbar"
}
steps realtime "$(press realtime)" "$mp3_off
wait 1000
png $pictures/mid-reading.png
$mp3_off"
steps quick "select first-paragraph
press-quick btnHover \"$toolbar\" btnPlay \"$toolbar\"" "$mp3_off
wait-idle $((backstop * 1000))
$mp3_off"
steps wav "$(press wav)" ""

# run NAME ARGUMENTS...: the steps of NAME on a root of their own; the words printed and the
# errors into $out/NAME.*.
run() {
    local name=$1
    shift
    VOCALINE_BUILD_DIR=$build timeout "$backstop" "$source/scripts/run-vlspeak4" \
        --root "$out/$name-root" --patience "$backstop" --page "$out/page.html" \
        --steps "$out/$name.steps" --png "$out/$name.png" "$@" >"$out/$name.words" \
        2>"$out/$name.err"
}
ALSA_CONFIG_PATH=$out/asound.conf run realtime --realtime
status=$?
realtime_status=$status
[[ $status -eq 0 ]] || fail "the real-time run ended with status $status: $(tail -2 "$out/realtime.err")"
diff "$out/expected" "$out/realtime.words" >&2 ||
    fail "the words highlighted with the pointer left on the toolbar are not the paragraph's"
: >"$out/no-output.conf"
ALSA_CONFIG_PATH=$out/no-output.conf run quick --realtime
status=$?
[[ $status -eq 0 ]] || fail "the quick run ended with status $status: $(tail -2 "$out/quick.err")"
diff "$out/expected" "$out/quick.words" >&2 || fail "the quick run highlighted other words"
run wav --wav "$out/speech.wav"
status=$?
[[ $status -eq 0 ]] || fail "the WAV run ended with status $status: $(tail -2 "$out/wav.err")"
diff "$out/expected" "$out/wav.words" >&2 || fail "the WAV run highlighted other words"

((realtime_status == 0 && status == 0)) || exit 1
python3 "$source/tests/run_scenario/check_card_output.py" "$out/card.wav" "$out/speech.wav" \
    "$out/realtime.pressing" "$out/realtime.last-word" >&2 ||
    fail "the sound card's output is not what was played, at the pace it is spoken"
exit $failed
