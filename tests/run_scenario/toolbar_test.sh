#!/usr/bin/env bash
# The toolbar and the options dialog's voice list and speed slider as a user's hand meets them,
# played by the user's own steps on the real program (scripts/run-vlspeak4 --steps), each run but
# the last on the same machine root as the one before it (--restart):
#   drags   the toolbar dragged by its handle four times, in moves of 3 px, of 37 px down and to
#           the left, of 37 px up and to the right (above the toolbar at each move: off it, had
#           it not held the mouse) and of 2 px, each drag beginning on the handle where the
#           toolbar should now be: its place in the picture after each drag is exactly as far as
#           the pointer went, and the page is read afterwards by hovering (a press that had landed
#           on the Hover button would have turned hovering off)
#   escape  the options dialog's voice list opened, moved down and left with Escape: the dialog
#           stays (a step on it follows) and OK keeps the voice as it was
#   enter   the same list moved down and left with Enter: the dialog stays, OK saves the voice
#           moved to, and once the dialog is gone the browser is in front again (the focus tick
#           sees its address) and, with "Speak Vocaline options and menus" ticked, the toolbar's
#           tooltip under the pointer is spoken
#   speed   on a root of its own, the options dialog's speed slider dragged by its thumb from 5 to
#           9, then OK: Speed=90 is saved, and the page read afterwards by hovering is spoken in
#           less than three quarters of the drags run's speech, at the shipped speed
# The pictures of every step are left in the build's pictures/toolbar folder for a person to look
# at. BACKSTOP (seconds) bounds each run and each of its waits, only so that a run that hangs ends.
#   toolbar_test.sh SOURCE BUILD BACKSTOP
set -uo pipefail
source=$1 build=$2 backstop=$3
source "$source/tests/peers/program_on_root.sh"
test_folder
pictures=$build/pictures/toolbar
rm -rf "$pictures"
mkdir -p "$pictures"
data="$root/user/AppData/Roaming/Quillon Systems/Vocaline/6.0"
options=Vocaline toolbar="Vocaline 6 Toolbar"

cat >"$out/page.html" <<'EOF'
<html><head><title>Drags</title></head><body>
<p>The toolbar went where the hand took it.</p>
</body></html>
EOF
printf '%s\n' The toolbar went where the hand took it. >"$out/page.expected"

# run NAME ARGUMENTS...: the steps in $out/NAME.steps on the test's root; the words printed and the
# errors go into $out/NAME.*.
run() {
    local name=$1
    shift
    VOCALINE_BUILD_DIR=$build timeout "$backstop" "$source/scripts/run-vlspeak4" --root "$root" \
        --patience "$backstop" --steps "$out/$name.steps" --wav "$out/$name.wav" \
        --png "$out/$name-last-word.png" "$@" >"$out/$name.words" 2>"$out/$name.err"
}
setting() { tr -d '\r' <"$data/settings.ini" | sed -n "s/^$1=//p"; }

# The toolbar's shipped place (Default.ini: 16650, 1440 twips) and the handle's point on it.
x=1110 y=96 handle_x=50 handle_y=30
toolbar_up="point 600 700
wait-window $toolbar"
# The drags: each moves the toolbar by DX DY, the pointer going there in 8 even moves.
drags=("24 8" "-296 296" "296 -296" "0 -16")
{
    echo "$toolbar_up"
    echo "png $pictures/drag-0.png"
    i=0
    for drag in "${drags[@]}"; do
        read -r dx dy <<<"$drag"
        i=$((i + 1))
        echo "drag $((x + handle_x)) $((y + handle_y)) $((x + handle_x + dx)) $((y + handle_y + dy))"
        echo "png $pictures/drag-$i.png"
        x=$((x + dx)) y=$((y + dy))
    done
    echo "point-at-text"
    echo "wait-last-word $((backstop * 1000))"
} >"$out/drags.steps"
run drags --page "$out/page.html"
status=$?
[[ $status -eq 0 ]] || fail "the drags run ended with status $status: $(tail -2 "$out/drags.err")"
x=1110 y=96
places=("$pictures/drag-0.png" $x $y)
i=0
for drag in "${drags[@]}"; do
    read -r dx dy <<<"$drag"
    i=$((i + 1))
    x=$((x + dx)) y=$((y + dy))
    places+=("$pictures/drag-$i.png" $x $y)
done
python3 "$source/tests/run_scenario/check_toolbar_place.py" "${places[@]}" >&2 ||
    fail "the toolbar is not where the drags took it"
diff "$out/page.expected" "$out/drags.words" >&2 || fail "the page was not read after the drags"

voice=$(setting Voice)
# list NAME KEY [STEP]: the voice list opened, moved down one voice and left with KEY; STEP, then
# OK. Once the dialog is gone the pointer rests on the toolbar's Hover button for three seconds.
hover_button="point $((1110 + 140)) $((96 + 64))"
list() {
    cat >"$out/$1.steps" <<EOF
$toolbar_up
press btnOptions $toolbar
press cmbVoices $options
key cmbVoices Down $options
png $pictures/$1-1-moved.png
key cmbVoices $2 $options
png $pictures/$1-2-left.png
${3:-}
press cmdOK $options
wait-gone $options
$hover_button
wait 3000
wait-address-noticed $((backstop * 500))
png $pictures/$1-3-gone.png
EOF
    run "$1" --restart --page "$out/page.html"
    status=$?
    [[ $status -eq 0 ]] || fail "the $1 run ended with status $status: $(tail -2 "$out/$1.err")"
}
size() { stat -c %s "$1" 2>/dev/null || echo 0; }
list escape Escape
[[ $(setting Voice) == "$voice" ]] || fail "Escape left the voice list on $(setting Voice), not $voice"
# "Speak Vocaline options and menus" ticked: the Hover button's tooltip ("Hover") is spoken after
# the dialog, about 0.4 s of speech (44100 bytes a second) that the escape run, without it, does not
# have.
list enter Enter "press chkReadBrowse $options"
[[ -n $(setting Voice) && $(setting Voice) != "$voice" ]] ||
    fail "Enter did not keep the voice moved to: OK saved $(setting Voice), as before"
(($(size "$out/enter.wav") > $(size "$out/escape.wav") + 8820)) ||
    fail "no tooltip was spoken after the dialog: $(size "$out/enter.wav") bytes of speech," \
        "$(size "$out/escape.wav") without the tooltip"
# The speed run, on a root of its own (root for run, data for setting), with the voice and the
# speed as shipped.
cat >"$out/speed.steps" <<EOF
$toolbar_up
press btnOptions $toolbar
drag-thumb sldSpeed 9 $options
png $pictures/speed-1-dragged.png
press cmdOK $options
wait-gone $options
point-at-text
wait-last-word $((backstop * 1000))
EOF
root=$out/speed-root run speed --page "$out/page.html"
status=$?
[[ $status -eq 0 ]] || fail "the speed run ended with status $status: $(tail -2 "$out/speed.err")"
speed_data="$out/speed-root/user/AppData/Roaming/Quillon Systems/Vocaline/6.0"
speed=$(data=$speed_data setting Speed)
[[ $speed == 90 ]] || fail "OK saved Speed=$speed after the thumb was dragged to 9, not 90"
diff "$out/page.expected" "$out/speed.words" >&2 || fail "the page was not read after the speed run's OK"
(($(size "$out/speed.wav") * 4 < $(size "$out/drags.wav") * 3)) ||
    fail "the speech at the dragged speed ($(size "$out/speed.wav") bytes) is not shorter than at" \
        "the shipped speed ($(size "$out/drags.wav") bytes)"
exit $failed
