#!/usr/bin/env bash
# Play right after the options dialog, heard as it is spoken through a sound card the test defines
# (sound_card.sh). The runs follow one another on one machine root (--restart): the first turns
# hover reading off with the toolbar's Hover button, which the program keeps, so that in the
# others nothing is read before Play (the synthesiser's samples depend on what it said before, and
# a title read under the resting pointer in one run and not in another would tell two equal
# speeches apart). Each then points at the page and, quicker than the program's own work after a
# press (the dialog's OK goes on saving and broadcasting once the dialog is gone):
#   after    selects the page's first paragraph, opens the options dialog from the toolbar, chooses
#            its Appearance tab, presses OK and Play, the Play the first moment the program takes
#            messages after the OK (inside OK's handling, every time)
#   before   the dialog opened, and OK pressed, before the selection is made; Play once the dialog
#            is gone
#   reader   as after, with "Use the Text Reader Window" ticked in the dialog: the words are
#            followed in the text reader window, the page showing the whole paragraph; once every
#            press has been handled (the program idle, the speech going on), the window shows the
#            word being heard (the picture is left in the build's pictures/play_after_options
#            folder for a person to look at)
# Every word of the paragraph is highlighted and printed (after, before), and the sound card got
# the whole of the paragraph's speech, every sample of a run of the same words into a WAV file
# (none of them cut off by what the dialog did after its OK); each run waits until the speech has
# ended before it chooses Exit.
# BACKSTOP (seconds) bounds each run and each of its waits, only so that a run that hangs ends.
#   play_after_options_test.sh SOURCE BUILD BACKSTOP
set -uo pipefail
source=$1 build=$2 backstop=$3
source "$source/tests/peers/program_on_root.sh"
source "$source/tests/run_scenario/sound_card.sh"
test_folder
pictures=$build/pictures/play_after_options
rm -rf "$pictures"
mkdir -p "$pictures"
toolbar="Vocaline 6 Toolbar" options=Vocaline

cat >"$out/page.html" <<'EOF'
<html><head><title>Options</title></head><body>
<h1>After the dialog</h1>
<p>The options are saved, and the selection is read to its end with every word shown. It goes on
a while, so that it is still heard once the program has done all that the presses asked.</p>
<p>This second paragraph is not selected.</p>
</body></html>
EOF
printf '%s\n' The options are saved, and the selection is read to its end with every word shown. \
    It goes on a while, so that it is still heard once the program has done all that the presses \
    asked. >"$out/expected"

# The user's steps: the pointer on the page once the toolbar shows, until the program has seen the
# page under it (the page whose selection Play reads), then those of each run, then the wait for
# the speech's end. The first run also ticks the dialog's advanced options, which
# show its Appearance tab, so that in the others a press on the tab reaches it.
start="point 600 700
wait-window $toolbar
wait-page-noticed $((backstop * 1000))"
printf '%s\n' "$start" "press btnHover $toolbar" "press btnOptions $toolbar" \
    "press chkAdvanced $options" "press cmdOK $options" "wait-gone $options" >"$out/hover-off.steps"
# dialog STEPS: the options dialog from the toolbar, its Appearance tab, STEPS.
dialog() {
    printf '%s\n' "press btnOptions $toolbar" "press txtAppearance $options" "$@"
}
# OK, and Play the first moment the program takes messages after it (inside OK's handling).
ok_play="press-quick cmdOK $options btnPlay \"$toolbar\""
end="wait-speech-ended $((backstop * 1000))"
select="select first-paragraph"
play="press btnPlay $toolbar"
last="wait-last-word $((backstop * 1000))"
printf '%s\n' "$start" "$select" "$(dialog)" "$ok_play" "$last" "$end" >"$out/after.steps"
printf '%s\n' "$start" "$(dialog)" "press cmdOK $options" "wait-gone $options" "$select" \
    "$play" "$last" "$end" >"$out/before.steps"
printf '%s\n' "$start" "$select" "$(dialog "press chkTextRead $options")" "$ok_play" \
    "wait-idle $((backstop * 1000))" "png $pictures/reader-mid-reading.png" "$end" \
    >"$out/reader.steps"
printf '%s\n' "$start" "$select" "$play" "$last" "$end" >"$out/wav.steps"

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
run hover-off --wav "$out/hover-off.wav" ||
    { fail "the run that turns hover off failed: $(tail -2 "$out/hover-off.err")"; exit 1; }
run wav --restart --wav "$out/speech.wav" || fail "the WAV run failed: $(tail -2 "$out/wav.err")"
diff "$out/expected" "$out/wav.words" >&2 || fail "the WAV run highlighted other words"
for name in after before reader; do
    card_config "$out/$name.conf" "$out/$name.card.wav"
    ALSA_CONFIG_PATH=$out/$name.conf run "$name" --restart --realtime
    status=$?
    [[ $status -eq 0 ]] || { fail "the $name run ended with status $status: $(tail -2 "$out/$name.err")"; continue; }
    if [[ $name == reader ]]; then
        python3 "$source/tests/run_scenario/check_selection_picture.py" \
            "$pictures/reader-mid-reading.png" reader >&2 ||
            fail "the text reader window did not follow the words once the presses were handled"
    else
        diff "$out/expected" "$out/$name.words" >&2 || fail "the $name run did not highlight every word"
    fi
    [[ -s $out/speech.wav ]] || continue
    python3 "$source/tests/run_scenario/check_card_output.py" "$out/$name.card.wav" \
        "$out/speech.wav" >&2 || fail "the $name run's sound card did not get the whole speech"
done
exit $failed
