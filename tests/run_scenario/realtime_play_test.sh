#!/usr/bin/env bash
# Play heard as it is spoken (scripts/run-vlspeak4 --realtime), through the sound card's path on a
# machine without a sound card (sound_card.sh). Four runs, one after another on one machine root,
# each of which waits until the speech has ended before the run chooses Exit. The first (quick)
# turns hover reading off with the toolbar's Hover button, which the program keeps; the others
# start again on its root (--restart), so that in them nothing is read before Play (the
# synthesiser's samples depend on what it said before, and a title read under the resting pointer
# in one run and not in another would tell two equal speeches apart):
#   quick     the paragraph selected first, then Hover and Play pressed quicker than the program
#             takes the first press, with no ALSA output defined (the real-time null device
#             plays): Play runs inside the Hover button's handling, every time, whatever the
#             hover reader last saw, and once that handling is over (its own steps after Play's
#             included: the MP3 button set for the new mode), the MP3 button is still disabled
#             while Play speaks
#   realtime  the pointer on the page until the program has seen it, the page's first paragraph
#             selected, and Play pressed 300 ms later: each word of the paragraph is highlighted
#             and printed; while Play speaks the MP3 button is disabled, and a picture taken then
#             (left in the build's pictures/realtime_play folder for a person to look at) shows
#             the reading under way
#   wav       the steps of the lost run below into a WAV file, Play pressed twice: the sound
#             card's output in the realtime run was given exactly the samples of the first
#             speech there, every one, and the real-time reading took at least as long as that
#             speech lasts from the press to the last word's start (less the last word and a
#             pause: one second), so it was paced as spoken
#   lost      the steps of the realtime run through the tests' sound card (tests/peers/test_card),
#             which is lost a second into the speech as a USB headset pulled out (every write to
#             it and every question then answers "no such device"): every word is still
#             highlighted and printed, at the pace of speech, the speech still comes to its end;
#             a picture taken 2.5 s after the press (in pictures/realtime_play) shows the reading
#             under way after the loss. Then the card is plugged in again and Play pressed once
#             more: that speech is heard on the card, whole, at its pace. The run ends with status
#             0, the debugger output (VOCALINE_DEBUG_OUTPUT) says once that the card was lost and
#             once that it is there again, and the card took exactly the first speech's first
#             second and then the whole second speech (the synthesiser's second speech differs
#             from its first by what it said before: the WAV run's second is the reference)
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

# steps NAME PRESS CHECKS: the user's steps into $out/NAME.steps: the toolbar up and the page under
# the pointer seen (the page whose selection Play reads), then PRESS (the selection and the press
# of Play), CHECKS while it speaks, and the wait for its end.
steps() {
    cat >"$out/$1.steps" <<EOF
point 600 700
wait-window $toolbar
wait-page-noticed $((backstop * 1000))
$2
$3
wait-last-word $((backstop * 1000))
mark $out/$1.last-word
wait-speech-ended $((backstop * 1000))
EOF
}
mp3_off="expect btnMP3 disabled $toolbar"
# press NAME: the selection, and Play 300 ms later, marked as it is pressed.
press() {
    printf '%s\n' "select first-paragraph" "wait 300" "mark $out/$1.pressing" \
        "press btnPlay $toolbar"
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
steps lost "$(press lost)" "wait 2500
png $pictures/card-lost.png"
# again NAME STEPS...: once NAME's speech has ended, STEPS, and Play pressed once more, marked as
# it is pressed and at that speech's end.
again() {
    printf '%s\n' "${@:2}" "$(press "$1-again")" "wait-speech-ended $((backstop * 1000))" \
        "mark $out/$1-again.ended" >>"$out/$1.steps"
}
again wav
again lost "mark $out/card-plugged" # the user plugs the card in again

# run NAME ARGUMENTS...: the steps of NAME on the test's root; the words printed and the errors
# into $out/NAME.*.
run() {
    local name=$1
    shift
    VOCALINE_BUILD_DIR=$build timeout "$backstop" "$source/scripts/run-vlspeak4" \
        --root "$out/root" --patience "$backstop" --page "$out/page.html" \
        --steps "$out/$name.steps" --png "$out/$name.png" "$@" >"$out/$name.words" \
        2>"$out/$name.err"
}
: >"$out/no-output.conf"
ALSA_CONFIG_PATH=$out/no-output.conf run quick --realtime
status=$?
[[ $status -eq 0 ]] ||
    { fail "the quick run ended with status $status: $(tail -2 "$out/quick.err")"; exit 1; }
diff "$out/expected" "$out/quick.words" >&2 || fail "the quick run highlighted other words"
ALSA_CONFIG_PATH=$out/asound.conf run realtime --restart --realtime
status=$?
realtime_status=$status
[[ $status -eq 0 ]] || fail "the real-time run ended with status $status: $(tail -2 "$out/realtime.err")"
diff "$out/expected" "$out/realtime.words" >&2 ||
    fail "the real-time run highlighted other words"
run wav --restart --wav "$out/speech.wav"
status=$?
[[ $status -eq 0 ]] || fail "the WAV run ended with status $status: $(tail -2 "$out/wav.err")"
cat "$out/expected" "$out/expected" | diff - "$out/wav.words" >&2 ||
    fail "the WAV run highlighted other words"
# The card is lost once it has taken a second of speech (the speech's rate is 22050 Hz); it is
# plugged in while the file card-plugged is there, which its loss removes.
lost_after=22050
cat >"$out/lost.conf" <<EOF
pcm_type.vltestcard { lib "$build/tests/peers/libasound_module_pcm_vltestcard.so" }
pcm.default {
    type vltestcard
    record "$out/lost-card.raw"
    lost_after $lost_after
    plugged "$out/card-plugged"
}
EOF
: >"$out/card-plugged"
ALSA_CONFIG_PATH=$out/lost.conf VOCALINE_DEBUG_OUTPUT=$out/lost.debug run lost --restart --realtime
lost_status=$?
[[ $lost_status -eq 0 ]] ||
    fail "the run whose card was lost ended with status $lost_status: $(tail -2 "$out/lost.err")"
cat "$out/expected" "$out/expected" | diff - "$out/lost.words" >&2 ||
    fail "the run whose card was lost and came back highlighted other words"
for news in 'was lost: No such device' 'is there now'; do
    told=$(grep -s "sound card (ALSA output \"default\") $news" "$out/lost.debug" | wc -l)
    [[ $told -eq 1 ]] || fail "\"$news\" was told $told times on the debugger output"
done

# The cards' samples against the WAV run's two speeches, and each real-time reading's time from
# the press to its end against the length of its speech.
((realtime_status == 0 && status == 0 && lost_status == 0)) || exit 1
python3 "$source/tests/run_scenario/check_card_output.py" --lost-after "$lost_after" \
    "$out/speech.wav" "$out/card.wav" "$out/lost-card.raw" \
    first "$out/realtime.pressing" "$out/realtime.last-word" \
    first "$out/lost.pressing" "$out/lost.last-word" \
    second "$out/lost-again.pressing" "$out/lost-again.ended" >&2 ||
    fail "the sound cards did not take what was played, or a reading went faster than it is spoken"
exit $failed
