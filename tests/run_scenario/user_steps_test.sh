#!/usr/bin/env bash
# The user's keys with modifiers and the answers to the program's boxes, played by the user's own
# steps on the real program (scripts/run-vlspeak4 --steps), one run after another on one machine
# root (--restart), as a user starts the program again:
#   ctrl      the CTRL key pressed while a long page is read stops speech: no word further on
#   keys      in the options dialog, Alt with the access key of "I want the CTRL key to stop and
#             start speech" unticks it, and Ctrl+Alt+R typed into the assignment box becomes the
#             alternative keypress; OK saves both, and the CTRL key then stops nothing
#   hotkey    the stored keypress stops speech while the page is read
#   reset     "Reset to defaults" answered No: the settings stay as they were
#   unused    an answer queued for a box that never comes: the run fails (status 3), saying so
#   wizard    with the licence marker gone, the steps start on the first-run wizard's first page:
#             the licence accepted and the wizard finished, the marker is back and the program
#             goes on to its tray; and a wizard cancelled ends the program at once (status 0)
# The pictures are left in the build's pictures/user-steps folder for a person to look at.
# BACKSTOP (seconds) bounds each run and each of its waits, only so that a run that hangs ends.
#   user_steps_test.sh SOURCE BUILD BACKSTOP
set -uo pipefail
source=$1 build=$2 backstop=$3
source "$source/tests/peers/program_on_root.sh"
test_folder
pictures=$build/pictures/user-steps
rm -rf "$pictures"
mkdir -p "$pictures"
data="$root/user/AppData/Roaming/Quillon Systems/Vocaline/6.0"
options=Vocaline toolbar="Vocaline 6 Toolbar"

# A page long enough that reading it takes a while however fast the speech is written.
{
    echo "<html><head><title>Long</title></head><body>"
    for ((n = 1; n <= 60; n++)); do
        echo "<p>Paragraph $n tells the reader one more short thing about the weather.</p>"
    done
    echo "</body></html>"
} >"$out/long.html"

# run NAME ARGUMENTS...: the steps in $out/NAME.steps on the test's root; the words printed and
# the errors go into $out/NAME.*; the status into status.
run() {
    local name=$1
    shift
    status=0
    VOCALINE_BUILD_DIR=$build timeout "$backstop" "$source/scripts/run-vlspeak4" --root "$root" \
        --patience "$backstop" --steps "$out/$name.steps" --wav "$out/$name.wav" \
        --png "$pictures/$name-last-word.png" "$@" >"$out/$name.words" 2>"$out/$name.err" ||
        status=$?
}
setting() { tr -d '\r' <"$data/settings.ini" | sed -n "s/^$1=//p"; }
words() { wc -l <"$out/$1.words"; }
# stopped NAME: the run ended for want of a word further on, some of the page read.
stopped() {
    [[ $status -eq 3 ]] || fail "$1: the run ended with status $status, not 3 (speech not stopped)"
    grep -q "no word was highlighted for 3000 ms" "$out/$1.err" ||
        fail "$1: the reading did not stop: $(tail -2 "$out/$1.err")"
    (($(words "$1") > 0 && $(words "$1") < 600)) || fail "$1: $(words "$1") words read"
}
# The page is read from its first text; once 3 words are highlighted the user presses KEYS, and
# once the program has switched speech off no word comes for 3 s.
reading_then() {
    printf 'point-at-text\nwait-words 3 %s\n' $((backstop * 1000))
    printf 'chord %s\nwait-speech-off %s\n' "$1" $((backstop * 1000))
    printf 'patience 3000\nwait-last-word 3000\n'
}

reading_then Ctrl >"$out/ctrl.steps"
run ctrl --page "$out/long.html"
stopped ctrl

cat >"$out/keys.steps" <<EOF
point 600 700
wait-window $toolbar
press btnOptions $toolbar
press chkAdvanced $options
press txtCustom $options
chord Alt+C
press chkHotkey $options
press chkAlt $options
press txtHotKeyAssign(0) $options
chord Ctrl+Alt+R
png $pictures/keys-01-assigned.png
press cmdOK $options
wait-gone $options
point-at-text
wait-words 3 $((backstop * 1000))
chord Ctrl
wait-last-word $((backstop * 1000))
EOF
run keys --restart --page "$out/long.html"
[[ $status -eq 0 ]] || fail "the keys run ended with status $status: $(tail -2 "$out/keys.err")"
for expected in UseCtl=False UseHotKey=True "AltKey=Ctl Alt R" HotKeyCode=82; do
    [[ $(setting "${expected%%=*}") == "${expected#*=}" ]] ||
        fail "OK saved ${expected%%=*}=$(setting "${expected%%=*}"), not ${expected#*=}"
done

reading_then Ctrl+Alt+R >"$out/hotkey.steps"
run hotkey --restart --page "$out/long.html"
stopped hotkey

cp "$data/settings.ini" "$out/settings.saved"
cat >"$out/reset.steps" <<EOF
point 600 700
wait-window $toolbar
press btnOptions $toolbar
press txtProg $options
answer box No
press cmdReset $options
png $pictures/reset-01-answered-no.png
press cmdOK $options
wait-gone $options
EOF
run reset --restart
[[ $status -eq 0 ]] || fail "the reset run ended with status $status: $(tail -2 "$out/reset.err")"
cmp -s "$out/settings.saved" "$data/settings.ini" || {
    fail "Reset answered No changed settings.ini:"
    diff <(tr -d '\r' <"$out/settings.saved") <(tr -d '\r' <"$data/settings.ini") >&2
}

printf 'answer box Yes\npoint 600 700\nwait-window %s\n' "$toolbar" >"$out/unused.steps"
run unused --restart
[[ $status -eq 3 ]] || fail "the run with an unused answer ended with status $status, not 3"
grep -q "answer box Yes was not taken: no message box asked for it" "$out/unused.err" ||
    fail "the unused answer was not told: $(tail -2 "$out/unused.err")"

# The first-run wizard, titled as the shipped texts have it (LauncherLocale.ini).
wizard="Vocaline Setup"
rm -f "$data/LicenceAccept.dat"
cat >"$out/wizard.steps" <<EOF
wait-window $wizard
png $pictures/wizard-01-first-page.png
press Option1 $wizard
press Next $wizard
press Next2 $wizard
png $pictures/wizard-02-last-page.png
press Finish $wizard
wait-gone $wizard
wait-start-over $((backstop * 1000))
EOF
run wizard --restart
[[ $status -eq 0 ]] || fail "the wizard run ended with status $status: $(tail -2 "$out/wizard.err")"
[[ -e $data/LicenceAccept.dat ]] || fail "the wizard finished left no licence marker"

rm -f "$data/LicenceAccept.dat"
printf 'wait-window %s\npress Cancel %s\n' "$wizard" "$wizard" >"$out/cancelled.steps"
run cancelled --restart
[[ $status -eq 0 ]] ||
    fail "the cancelled wizard's run ended with status $status: $(tail -2 "$out/cancelled.err")"
[[ ! -e $data/LicenceAccept.dat ]] || fail "the wizard cancelled made the licence marker"
exit $failed
