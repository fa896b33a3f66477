#!/usr/bin/env python3
"""Checks what a run played through a sound card a test defines against a WAV run's speech.

    check_card_output.py CARD PLAYED [PRESSING LAST]
    check_card_output.py --lost-after FRAMES RECORD PLAYED PRESSING LAST

CARD (the WAV file the test's ALSA output wrote) must hold exactly the samples of PLAYED (the
speech a run of the same steps wrote into a WAV file), every one of them, at the same rate: none
cut off at the end nor skipped on the way. With --lost-after, RECORD (the raw samples the tests'
sound card took before it was lost) must hold exactly PLAYED's first FRAMES frames. With PRESSING
and LAST, files made at the press and at the last word's highlight, the reading must have taken at
least as long as that speech lasts less a second (the last word and a pause): it was paced as
spoken, also after the card was lost. Prints what is wrong and the speech's length and exits 1;
exits 0 when all holds.
"""
import os
import sys
import wave


def whole_speech(card, played):
    with wave.open(card) as c, wave.open(played) as p:
        rate, frames = p.getframerate(), p.getnframes()
        if (c.getframerate(), c.getnframes()) != (rate, frames):
            print(f"the card got {c.getnframes()} frames at {c.getframerate()} Hz, "
                  f"the WAV run played {frames} at {rate} Hz")
            return False
        if c.readframes(frames) != p.readframes(frames):
            print("the card got other samples than the WAV run played")
            return False
    return True


def first_frames(record, played, lost_after):
    with wave.open(played) as p:
        first = p.readframes(lost_after)
    with open(record, "rb") as f:
        taken = f.read()
    if taken != first:
        print(f"the lost card took {len(taken) // 2} samples, not the speech's first {lost_after}")
        return False
    return True


def paced(played, pressing, last):
    with wave.open(played) as p:
        seconds = p.getnframes() / p.getframerate()
    took = os.stat(last).st_mtime - os.stat(pressing).st_mtime
    print(f"{seconds:.2f} s of speech; {took:.2f} s from the press to the last word")
    if took < seconds - 1:
        print("the reading went faster than the speech is spoken")
        return False
    return True


def main():
    args = sys.argv[1:]
    lost_after = None
    if args[:1] == ["--lost-after"] and len(args) == 6 and args[1].isdigit():
        lost_after, args = int(args[1]), args[2:]
    elif len(args) not in (2, 4):
        print(__doc__)
        return 2
    card, played = args[:2]
    ok = (first_frames(card, played, lost_after) if lost_after is not None
          else whole_speech(card, played))
    if len(args) == 4:
        ok = paced(played, *args[2:]) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
