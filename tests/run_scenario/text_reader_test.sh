#!/usr/bin/env bash
# The text reader window in real time over a right-to-left page, played by the user's own steps on
# the real program (scripts/run-vlspeak4 --steps --realtime): the user ticks the text reader in the
# options dialog (opened from the toolbar), OK, and rests the pointer on a page of a Hebrew and an
# Arabic sentence. While each sentence is heard the ticker bar across the top of the screen shows
# it with the word being spoken marked (the page then marks the sentence, not the word). Once the
# bar marks a sentence's second word, a picture (left in the build's pictures/text_reader folder
# for a person to look at) must show the mark over letters that the bar draws once
# (check_ticker_picture.py), not over another word with the marked one drawn again there.
# BACKSTOP (seconds) bounds the run and each of its waits, only so that a run that hangs ends.
#   text_reader_test.sh SOURCE BUILD BACKSTOP
set -uo pipefail
source=$1 build=$2 backstop=$3
source "$source/tests/peers/program_on_root.sh"
test_folder
pictures=$build/pictures/text_reader
rm -rf "$pictures"
mkdir -p "$pictures"
options=Vocaline toolbar="Vocaline 6 Toolbar" reader="Vocaline Text Reader"

# Eleven words each, none twice in its sentence, so that a word drawn twice on the bar is a fault.
cat >"$out/page.html" <<'EOF'
<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Right to left</title></head><body>
<p dir="rtl" lang="he">הקורא מציג כל מילה בשורה העליונה בזמן שהיא נשמעת בקול ברור.</p>
<p dir="rtl" lang="ar">يعرض القارئ كل كلمة في الشريط العلوي بينما تسمع بصوت واضح.</p>
</body></html>
EOF

# The user brings the toolbar up (the pointer rests on the page below its text), turns the text
# reader on, and points at the text; a picture once the bar marks each sentence's second word.
cat >"$out/reader.steps" <<EOF
point 600 700
wait-window $toolbar
press btnOptions $toolbar
press chkAdvanced $options
press txtAppearance $options
press chkTextRead $options
png $pictures/options-text-reader-ticked.png
press cmdOK $options
wait-gone $options
patience $((backstop * 250))
point-at-text
wait-selected txtFull מציג $reader
png $pictures/hebrew-second-word.png
wait-selected txtFull القارئ $reader
png $pictures/arabic-second-word.png
EOF

# No sound card is needed: with no ALSA output defined the real-time null device plays.
: >"$out/no-output.conf"
ALSA_CONFIG_PATH=$out/no-output.conf VOCALINE_BUILD_DIR=$build timeout "$backstop" \
    "$source/scripts/run-vlspeak4" --root "$root" --patience "$backstop" --realtime \
    --page "$out/page.html" --steps "$out/reader.steps" >/dev/null 2>"$out/reader.err"
status=$?
[[ $status -eq 0 ]] || fail "the run ended with status $status: $(tail -2 "$out/reader.err")"
for picture in hebrew-second-word arabic-second-word; do
    [[ -f $pictures/$picture.png ]] || continue
    python3 "$source/tests/run_scenario/check_ticker_picture.py" "$pictures/$picture.png" ||
        fail "the ticker bar of $picture.png does not mark a word drawn once"
done
exit $failed
