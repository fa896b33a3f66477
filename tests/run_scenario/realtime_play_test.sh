#!/usr/bin/env bash
# Play heard as it is spoken (scripts/run-vlspeak4 --realtime), through the sound card's path on a
# machine without a sound card: ALSA's default output is one this test defines in an ALSA
# configuration of its own (a file output over nothing, writing a WAV file), so the program's
# default device is the ALSA one. Four runs on roots of their own:
#   realtime  the user turns hover reading off with the toolbar's Hover button, selects the page's
#             first paragraph with the pointer still on the toolbar, and presses Play 300 ms
#             later: each word of the paragraph is highlighted and printed, whatever the hover
#             reader last saw; while Play speaks the MP3 button is disabled, and a picture taken
#             then (left in the build's pictures/realtime_play folder for a person to look at)
#             shows the reading under way
#   quick     the same, Play pressed at once, inside the Hover button's handling (as a quick
#             user does), with no ALSA output defined (the real-time null device plays): the MP3
#             button is disabled right after the press and a second later
#   wav       the steps of the first into a WAV file: the sound card's output was given exactly
#             the samples played there, and the real-time reading took at least as long as that
#             speech lasts from the press to the last word's start (less the last word and a
#             pause: one second), so it was paced as spoken
#   lost      the steps of the wav run through the tests' sound card (tests/peers/test_card),
#             which is lost a second into the speech as a USB headset pulled out (every write to
#             it and every question then answers "no such device"): every word is still
#             highlighted and printed, at the pace of speech, the run ends with status 0, and the
#             debugger output (VOCALINE_DEBUG_OUTPUT) says once that the card was lost; the card
#             took exactly the speech's first second; a picture taken 2.5 s after the press (in
#             pictures/realtime_play) shows the reading under way after the loss
# BACKSTOP (seconds) bounds each run and each of its waits, only so that a run that hangs ends.
#   realtime_play_test.sh SOURCE BUILD BACKSTOP
set -uo pipefail
source=$1 build=$2 backstop=$3
source "$source/tests/peers/program_on_root.sh"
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
cat >"$out/asound.conf" <<EOF
pcm.default {
    type file
    slave.pcm { type null }
    file "$out/card.wav"
    format "wav"
}
EOF

# steps NAME CHECKS BEFORE: the user's steps into $out/NAME.steps, BEFORE the press of Play, and
# CHECKS while it speaks.
steps() {
    cat >"$out/$1.steps" <<EOF
point 600 700
wait-window $toolbar
press btnHover $toolbar
select first-paragraph
$3
mark $out/$1.pressing
press btnPlay $toolbar
$2
wait-last-word $((backstop * 1000))
mark $out/$1.last-word
EOF
}
mp3_off="expect btnMP3 disabled $toolbar"
steps realtime "$mp3_off
wait 1000
png $pictures/mid-reading.png
$mp3_off" "wait 300"
steps quick "$mp3_off
wait 1000
$mp3_off" ""
steps wav "" "wait 300"
steps lost "wait 2500
png $pictures/card-lost.png" "wait 300"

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
# The card is lost once it has taken a second of speech (the speech's rate is 22050 Hz).
lost_after=22050
cat >"$out/lost.conf" <<EOF
pcm_type.vltestcard { lib "$build/tests/peers/libasound_module_pcm_vltestcard.so" }
pcm.default {
    type vltestcard
    record "$out/lost-card.raw"
    lost_after $lost_after
}
EOF
ALSA_CONFIG_PATH=$out/lost.conf VOCALINE_DEBUG_OUTPUT=$out/lost.debug run lost --realtime
lost_status=$?
[[ $lost_status -eq 0 ]] ||
    fail "the run whose card was lost ended with status $lost_status: $(tail -2 "$out/lost.err")"
diff "$out/expected" "$out/lost.words" >&2 ||
    fail "the run whose card was lost highlighted other words"
told=$(grep -s 'sound card (ALSA output "default") was lost: No such device' "$out/lost.debug" | wc -l)
[[ $told -eq 1 ]] || fail "the card's loss was told $told times on the debugger output"

# The card's file against the WAV run's, the lost card's against its first second, and each
# real-time run's time from the press to the last word against the speech's length.
((realtime_status == 0 && status == 0 && lost_status == 0)) || exit 1
python3 - "$out/card.wav" "$out/speech.wav" "$out/lost-card.raw" "$lost_after" \
    "$out"/{realtime,lost}.{pressing,last-word} <<'EOF' ||
import os, sys, wave
card, played, lost, lost_after, pressing, last, lost_pressing, lost_last = sys.argv[1:]
lost_after = int(lost_after)
with wave.open(card) as c, wave.open(played) as p:
    rate, frames = p.getframerate(), p.getnframes()
    ok = True
    if (c.getframerate(), c.getnframes()) != (rate, frames):
        print(f"the card got {c.getnframes()} frames at {c.getframerate()} Hz, "
              f"the WAV run played {frames} at {rate} Hz", file=sys.stderr)
        ok = False
    elif c.readframes(frames) != p.readframes(frames):
        print("the card got other samples than the WAV run played", file=sys.stderr)
        ok = False
    p.rewind()
    first_second = p.readframes(lost_after)
with open(lost, "rb") as f:
    taken = f.read()
if taken != first_second:
    print(f"the lost card took {len(taken) // 2} samples, not the speech's first {lost_after}",
          file=sys.stderr)
    ok = False
seconds = frames / rate
for run, start, end in (("the real-time run", pressing, last),
                        ("the run whose card was lost", lost_pressing, lost_last)):
    took = os.stat(end).st_mtime - os.stat(start).st_mtime
    print(f"{run}: {seconds:.2f} s of speech; {took:.2f} s from the press to the last word",
          file=sys.stderr)
    if took < seconds - 1:
        print(f"{run} went faster than the speech is spoken", file=sys.stderr)
        ok = False
sys.exit(0 if ok else 1)
EOF
    fail "the sound card's output is not what was played, at the pace it is spoken"
exit $failed
