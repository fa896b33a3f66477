#!/usr/bin/env python3
"""Checks what a run played through the sound card a test defines against a WAV run's speech.

    check_card_output.py CARD PLAYED [PRESSING LAST]

CARD (the WAV file the test's ALSA output wrote) must hold exactly the samples of PLAYED (the
speech a run of the same steps wrote into a WAV file), every one of them, at the same rate: none
cut off at the end nor skipped on the way. With PRESSING and LAST, files made at the press and at
the last word's highlight, the reading must have taken at least as long as that speech lasts
less a second (the last word and a pause): it was paced as spoken. Prints what is wrong and the
speech's length and exits 1; exits 0 when all holds.
"""
import os
import sys
import wave


def main():
    if len(sys.argv) not in (3, 5):
        print(__doc__)
        return 2
    card, played = sys.argv[1:3]
    ok = True
    with wave.open(card) as c, wave.open(played) as p:
        rate, frames = p.getframerate(), p.getnframes()
        if (c.getframerate(), c.getnframes()) != (rate, frames):
            print(f"the card got {c.getnframes()} frames at {c.getframerate()} Hz, "
                  f"the WAV run played {frames} at {rate} Hz")
            ok = False
        elif c.readframes(frames) != p.readframes(frames):
            print("the card got other samples than the WAV run played")
            ok = False
    seconds = frames / rate
    if len(sys.argv) == 5:
        took = os.stat(sys.argv[4]).st_mtime - os.stat(sys.argv[3]).st_mtime
        print(f"{seconds:.2f} s of speech; {took:.2f} s from the press to the last word")
        if took < seconds - 1:
            print("the reading went faster than the speech is spoken")
            ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
