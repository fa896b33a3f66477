#!/usr/bin/env bash
# The windows a user opens beyond the main job, played by the user's own steps on the real program
# (scripts/run-vlspeak4 --steps), each run on the same machine root as the one before it (--restart)
# as a user starts the program again:
#   options  the options dialog opened with the toolbar's button over the browser, the more-options
#            box ticked, every tab chosen and a setting changed on each of the five that hold any,
#            OK; then the page read: the links are identified in the speech (more speech than a
#            run beside it that reads the same page with the same voice as shipped), the same
#            words highlighted
#   cancel   after a restart the dialog opened by a double click on the tray icon shows the saved
#            settings, two boxes changed and Cancel: the dialog is gone (a step on it fails, the
#            run ends with status 3 saying so), settings.ini is as OK left it, and the page's
#            reading still identifies links
#   editor   the pronunciation editor opened from the dialog: two entries typed and saved, the
#            second chosen from the list and deleted; userprons.ini keeps the first alone. Then
#            hover off and Play with nothing selected: the message window "No text selected"
#            comes up in front, centred on the screen, and goes with its OK. Then the page's
#            one-word paragraph selected and the toolbar's Translate: the translator window (its
#            address answered by a page that cannot be shown, so that no network is asked)
# Each step that acts on a window goes through the desktop's pointer and keyboard, so a window
# that comes up behind another, or a control it cannot reach, fails the step. The pictures of
# every step are left in the build's pictures/dialogs folder for a person to look at.
# BACKSTOP (seconds) bounds each run and each of its waits, only so that a run that hangs ends.
#   dialogs_test.sh SOURCE BUILD BACKSTOP
set -uo pipefail
source=$1 build=$2 backstop=$3
source "$source/tests/peers/program_on_root.sh"
test_folder
pictures=$build/pictures/dialogs
rm -rf "$pictures"
mkdir -p "$pictures"
data="$root/user/AppData/Roaming/Quillon Systems/Vocaline/6.0"
options=Vocaline editor="Vocaline Pronunciations" toolbar="Vocaline 6 Toolbar"
nothing="No text selected"

cat >"$out/links.html" <<'EOF'
<html><head><title>Links</title></head><body>
<h1>Reading links</h1>
<p>This sentence has <a href="other.html">a linked word</a> in the middle of it.</p>
<p>The page ends here.</p>
</body></html>
EOF
cat >"$out/word.html" <<'EOF'
<html><head><title>Word</title></head><body>
<p>Bonjour</p>
<p>The word above greets the reader in French.</p>
</body></html>
EOF
printf '%s\n' Reading links This sentence has a linked word in the middle of it. The page ends \
    here. >"$out/links.expected"

# run NAME ARGUMENTS...: the steps in $out/NAME.steps on the test's root; the words printed, the
# errors and the speech go into $out/NAME.*, the picture at the page's last word into the pictures.
run() {
    local name=$1
    shift
    VOCALINE_BUILD_DIR=$build timeout "$backstop" "$source/scripts/run-vlspeak4" --root "$root" \
        --patience "$backstop" --steps "$out/$name.steps" --wav "$out/$name.wav" --png "$pictures/$name-last-word.png" \
        "$@" >"$out/$name.words" 2>"$out/$name.err"
}
# setting KEY: the value settings.ini holds for KEY.
setting() { tr -d '\r' <"$data/settings.ini" | sed -n "s/^$1=//p"; }
size() { stat -c %s "$1" 2>/dev/null || echo 0; }
# The user brings the toolbar up (the program's site check passes once the pointer is over the
# page) without reading anything: the pointer rests on the page below its text.
toolbar_up="point 600 700
wait-window $toolbar"

cat >"$out/options.steps" <<EOF
$toolbar_up
press btnOptions $toolbar
png $pictures/options-01-from-toolbar.png
press chkAdvanced $options
png $pictures/options-02-more-options.png
pick cmbVoices 0 $options
press chkUse $options
png $pictures/options-03-speech.png
press txtCustom $options
press chkIdentify $options
type txtHyper "a link" $options
png $pictures/options-04-customise-speech.png
press txtAppearance $options
press chkShowIcon $options
png $pictures/options-05-appearance.png
press txtProg $options
press chkAlwaysStart $options
png $pictures/options-06-program.png
press txtMask $options
press rdMouseUnderline $options
png $pictures/options-07-mask.png
press txtAbout $options
png $pictures/options-08-about.png
press cmdOK $options
wait-gone $options
png $pictures/options-09-after-ok.png
point-at-text
wait-last-word $((backstop * 1000))
EOF
run options --page "$out/links.html"
status=$?
[[ $status -eq 0 ]] || fail "the options run ended with status $status: $(tail -2 "$out/options.err")"
voice=$(setting Voice)
for expected in UseVoice=False Identify=True "HyperText=a link" ShowIcon=False AlwaysStart=False \
    Shadeover=False Advanced=True; do
    [[ $(setting "${expected%%=*}") == "${expected#*=}" ]] ||
        fail "OK saved ${expected%%=*}=$(setting "${expected%%=*}"), not ${expected#*=}"
done
[[ -n $voice ]] || fail "OK saved no voice"
diff "$out/links.expected" "$out/options.words" >&2 || fail "the words read after OK are not the page's"
cp "$data/settings.ini" "$out/settings.saved"

# The same page read with the voice chosen and the settings as shipped, on a root of its own.
VOCALINE_BUILD_DIR=$build timeout "$backstop" "$source/scripts/run-vlspeak4" --root "$out/baseline" \
    --patience "$backstop" --page "$out/links.html" --voice "$voice" --wav "$out/baseline.wav" \
    --png "$out/baseline.png" >"$out/baseline.words" 2>"$out/baseline.err" ||
    fail "the run as shipped failed: $(tail -2 "$out/baseline.err")"
shipped=$(size "$out/baseline.wav")
# The link's spoken word ("a link", about half a second) makes the speech longer.
(($(size "$out/options.wav") > shipped + 10000)) ||
    fail "the reading after OK ($(size "$out/options.wav") bytes) does not identify the link (as" \
        "shipped: $shipped bytes)"

cat >"$out/cancel.steps" <<EOF
$toolbar_up
tray double
png $pictures/cancel-01-from-tray.png
press txtAppearance $options
png $pictures/cancel-02-appearance-as-saved.png
press chkShowIcon $options
press txtCustom $options
press chkIdentify $options
png $pictures/cancel-03-changed.png
press cmdCancel $options
wait-gone $options
png $pictures/cancel-04-gone.png
point-at-text
wait-last-word $((backstop * 1000))
# The dialog is gone (the wait above saw it go): this step fails, and the run ends with status 3,
# after looking for it 5 s rather than the run's patience.
patience 5000
press cmdOK $options
EOF
run cancel --restart --page "$out/links.html"
status=$?
[[ $status -eq 3 ]] || fail "the cancel run ended with status $status, not 3"
grep -q "no window \"$options\" shows" "$out/cancel.err" ||
    fail "the step after Cancel did not fail for want of the dialog: $(tail -2 "$out/cancel.err")"
cmp -s "$out/settings.saved" "$data/settings.ini" || {
    fail "Cancel changed settings.ini:"
    diff <(tr -d '\r' <"$out/settings.saved") <(tr -d '\r' <"$data/settings.ini") >&2
}
diff "$out/links.expected" "$out/cancel.words" >&2 || fail "the words read after Cancel are not the page's"
(($(size "$out/cancel.wav") > shipped + 10000)) ||
    fail "after the restart and Cancel the reading does not identify the link"

# The translator, with an address that no network is asked for, and a key of its own.
sed -i -e 's/^TranslatorOn=[^\r]*/TranslatorOn=True/' -e 's/^TranslateURL=[^\r]*/TranslateURL=about:blank/' \
    -e 's/^TranslateKey=[^\r]*/TranslateKey=run-key/' "$data/Config.ini"
cat >"$out/editor.steps" <<EOF
$toolbar_up
press btnOptions $toolbar
press txtCustom $options
press cmdProns $options
png $pictures/editor-01-opened.png
type txtOriginal colonel $editor
type txtReplace kernel $editor
press cmdAdd $editor
type txtOriginal Leicester $editor
type txtReplace lester $editor
press cmdAdd $editor
png $pictures/editor-02-two-saved.png
pick lstPron 1 $editor
png $pictures/editor-03-second-chosen.png
press cmdDel $editor
png $pictures/editor-04-deleted.png
press cmdOK $editor
wait-gone $editor
press cmdOK $options
wait-gone $options
press btnHover $toolbar
press btnPlay $toolbar
wait-window $nothing
png $pictures/editor-05-nothing-selected.png
press OKButton $nothing
wait-gone $nothing
select first-paragraph
press btnTranslate $toolbar
png $pictures/translator-01-opened.png
EOF
run editor --restart --page "$out/word.html"
status=$?
[[ $status -eq 0 ]] || fail "the editor run ended with status $status: $(tail -2 "$out/editor.err")"
python3 "$source/tests/run_scenario/check_window_centred.py" \
    "$pictures/editor-05-nothing-selected.png" >&2 ||
    fail "the message window of Play with nothing selected is not centred on the screen"
prons=$(tr -d '\r' <"$data/userprons.ini" 2>/dev/null | sed '/^\[/d;/^$/d')
[[ $prons == "colonel=kernel" ]] ||
    fail "userprons.ini holds \"$prons\", not the first entry alone (the second was deleted)"
exit $failed
