#!/usr/bin/env bash
# Saving as MP3 from end to end, played by the user's own steps on the real program
# (scripts/run-vlspeak4 --speech-server --steps) against the test speech server beside it, one run
# after another on one machine root (--restart):
#   play       hover off, the first paragraph selected and played: its speech, in the run's WAV
#   selection  the same paragraph selected, the MP3 button with the save dialog answered, into a
#              folder others may write in (mode 0777) where another user, nobody, has put a link
#              to the user's private notes at the name the MP3 was once downloaded to (the
#              target's + ".~tmp") and a file of its own, open to all, at the target's name: the
#              file saved decodes (mpg123) to about the length of that speech and is the user's
#              own, the notes keep their bytes, and nothing else is left beside it
#   whole      nothing selected, the whole-page option on, on Windows XP (Windows 8 and later are
#              not offered the page): the question answered Yes saves the page, longer than its
#              first paragraph
#   no-whole   the same answered No: nothing is saved, and the save dialog never asks
#   cut        a limit of 20 characters: the question answered Yes saves the selection's start,
#              shorter than the whole selection
#   no-cut     the same answered No: nothing is saved, and the save dialog never asks
# The speech server listens on port 80, which needs root: without it the test is skipped.
# BACKSTOP (seconds) bounds each run and each of its waits, only so that a run that hangs ends.
#   mp3_saving_test.sh SOURCE BUILD BACKSTOP
set -uo pipefail
source=$1 build=$2 backstop=$3
source "$source/tests/peers/program_on_root.sh"
if [[ $(id -u) -ne 0 ]]; then
    echo "SKIPPED: the test speech server listens on port 80, which needs root" >&2
    exit 77
fi
test_folder
data="$root/user/AppData/Roaming/Quillon Systems/Vocaline/6.0"
toolbar="Vocaline 6 Toolbar"
patience_ms=$((backstop * 1000))

cat >"$out/page.html" <<'EOF'
<html><head><title>Weather</title></head><body>
<p>The morning was cold and grey over the hills.</p>
<p>By noon the clouds had gone, and the sun warmed the valley for the rest of the day.</p>
<p>In the evening a light wind came up from the sea and the first stars showed.</p>
</body></html>
EOF

# run NAME ARGUMENTS...: the steps in $out/NAME.steps on the test's root; the status into status.
run() {
    local name=$1
    shift
    status=0
    VOCALINE_BUILD_DIR=$build timeout "$backstop" "$source/scripts/run-vlspeak4" --root "$root" \
        --speech-server --patience "$backstop" --page "$out/page.html" \
        --steps "$out/$name.steps" --wav "$out/$name.wav" --png "$out/$name.png" "$@" \
        >"$out/$name.words" 2>"$out/$name.err" || status=$?
}
# seconds WAV: the length of a WAV file's sound.
seconds() {
    python3 -c 'import sys, wave
w = wave.open(sys.argv[1]); print("%.3f" % (w.getnframes() / w.getframerate()))' "$1"
}
# decoded MP3: the length of what mpg123 decodes the file to; fails when it decodes nothing.
decoded() {
    mpg123 -q -w "$1.decoded.wav" "$1" 2>"$1.decoder.err" && seconds "$1.decoded.wav"
}
# about A B: A is within a tenth of B, and a quarter of a second (the encoder's padding).
about() { python3 -c 'import sys; a, b = map(float, sys.argv[1:]); sys.exit(abs(a - b) > 0.1 * b + 0.25)' "$1" "$2"; }
shorter() { python3 -c 'import sys; a, b = map(float, sys.argv[1:]); sys.exit(not a < b * 0.8)' "$1" "$2"; }
# The toolbar brought up.
toolbar_up="point 600 700
wait-window $toolbar"

# Hover reading off (kept in the settings for the later runs): the toolbar takes selections. The
# selection played first, for the length of its speech, in a run of its own: Play keeps the MP3
# button off until its speech has ended.
cat >"$out/play.steps" <<EOF
$toolbar_up
press btnHover $toolbar
select first-paragraph
press btnPlay $toolbar
wait-last-word $patience_ms
EOF
run play
[[ $status -eq 0 ]] || fail "the Play run ended with status $status: $(tail -2 "$out/play.err")"
spoken=$(seconds "$out/play.wav") || fail "the selection was not played into the WAV"

chmod 0711 "$out" # nobody reaches the open folder, and no further
mkdir -m 0777 "$out/open"
mkdir -m 0700 "$out/user"
echo "the user's notes" >"$out/user/notes.txt"
chmod 0600 "$out/user/notes.txt"
selection=$out/open/selection.mp3
# nobody's link to the notes at the name the MP3 was once downloaded to, and a file of nobody's,
# open to all, at the name it is saved under.
setpriv --reuid=nobody --regid=nogroup --clear-groups bash -c \
    'ln -s "$1" "$2.~tmp" && : >"$2" && chmod 0666 "$2"' nobody "$out/user/notes.txt" "$selection"
cat >"$out/selection.steps" <<EOF
$toolbar_up
select first-paragraph
answer save $selection
press btnMP3 $toolbar
wait-file $selection $patience_ms
EOF
run selection --restart
[[ $status -eq 0 ]] || fail "the selection run ended with status $status: $(tail -2 "$out/selection.err")"
saved=$(decoded "$selection") || fail "mpg123 cannot decode the saved MP3: $(cat "$selection.decoder.err")"
about "$saved" "$spoken" ||
    fail "the saved MP3 lasts $saved s, the selection's speech $spoken s"
[[ $(cat "$out/user/notes.txt") == "the user's notes" ]] ||
    fail "the save wrote into the user's notes through nobody's link"
[[ -f $selection && ! -L $selection && $(stat -c %u "$selection") == "$(id -u)" ]] ||
    fail "the saved MP3 is not the user's own file: $(stat -c '%F of uid %u' "$selection")"
[[ -L $selection.~tmp && -z $(find "$out/open" -mindepth 1 -not -name 'selection.mp3*') ]] ||
    fail "the save moved nobody's link or left a file beside it: $(ls -A "$out/open")"

# The whole page is offered where the system is not Windows 8 or later (there the program only
# says that nothing is selected): the program sees Windows XP.
export VOCALINE_WINDOWS_VERSION=5.1
sed -i 's/^WholePageMP3=[^\r]*/WholePageMP3=True/' "$data/settings.ini"
cat >"$out/whole.steps" <<EOF
$toolbar_up
answer box Yes
answer save $out/whole.mp3
press btnMP3 $toolbar
wait-file $out/whole.mp3 $patience_ms
EOF
run whole --restart
[[ $status -eq 0 ]] || fail "the whole-page run ended with status $status: $(tail -2 "$out/whole.err")"
whole=$(decoded "$out/whole.mp3") || fail "mpg123 cannot decode the whole page's MP3"
shorter "$saved" "$whole" || fail "the whole page's MP3 ($whole s) is not longer than the selection's ($saved s)"

# Answered No, the command ends: the save answer is never taken, which fails the run (status 3).
sed "s/answer box Yes/answer box No/; s/whole.mp3/no-whole.mp3/g; /wait-file/d" \
    "$out/whole.steps" >"$out/no-whole.steps"
run no-whole --restart
[[ $status -eq 3 ]] && grep -q "answer save $out/no-whole.mp3 was not taken" "$out/no-whole.err" ||
    fail "after No to the whole page the save dialog asked (status $status): $(tail -2 "$out/no-whole.err")"
[[ ! -e $out/no-whole.mp3 ]] || fail "No to the whole page saved it"

unset VOCALINE_WINDOWS_VERSION
sed -i 's/^WholePageMP3=[^\r]*/WholePageMP3=False/' "$data/settings.ini"
sed -i 's/^MP3SizeLimit=[^\r]*/MP3SizeLimit=20/' "$data/Config.ini"
cat >"$out/cut.steps" <<EOF
$toolbar_up
select first-paragraph
answer box Yes
answer save $out/cut.mp3
press btnMP3 $toolbar
wait-file $out/cut.mp3 $patience_ms
EOF
run cut --restart
[[ $status -eq 0 ]] || fail "the cut run ended with status $status: $(tail -2 "$out/cut.err")"
cut=$(decoded "$out/cut.mp3") || fail "mpg123 cannot decode the cut MP3"
shorter "$cut" "$saved" || fail "the MP3 cut to 20 characters ($cut s) is not shorter than the selection's ($saved s)"

sed "s/answer box Yes/answer box No/; s/cut.mp3/no-cut.mp3/g; /wait-file/d" \
    "$out/cut.steps" >"$out/no-cut.steps"
run no-cut --restart
[[ $status -eq 3 ]] && grep -q "answer save $out/no-cut.mp3 was not taken" "$out/no-cut.err" ||
    fail "after No to the cut the save dialog asked (status $status): $(tail -2 "$out/no-cut.err")"
[[ ! -e $out/no-cut.mp3 ]] || fail "No to the cut saved something"
exit $failed
