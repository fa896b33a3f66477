#!/usr/bin/env python3
"""Checks what a run played through a sound card a test defines against a WAV run's speech.

    check_card_output.py CARD PLAYED [PRESSING LAST]
    check_card_output.py --lost-after FRAMES PLAYED CARD RECORD [WHICH PRESSING LAST]...

CARD (the WAV file the test's ALSA output wrote) must hold exactly the samples of PLAYED (the
speech a run of the same steps wrote into a WAV file), every one of them, at the same rate: none
cut off at the end nor skipped on the way. With PRESSING and LAST, files made at the press and at
the last word's highlight, the reading must have taken at least as long as that speech lasts less
a second (the last word and a pause): it was paced as spoken.

With --lost-after, PLAYED holds two speeches, of a first Play and a second one (the synthesiser's
second differs from its first by what it said before). CARD, of a run that pressed Play once,
must hold exactly the first: every sample, since where it ends is where PLAYED's second speech
begins. RECORD (the raw samples the tests' sound card took in a run whose card was lost after
FRAMES frames of the first speech and plugged in again before the second) must hold exactly the
first speech's first FRAMES frames and then every sample of the second. Each WHICH (first or
second) PRESSING LAST is a reading of that speech, whose pace is checked as above.

Prints what is wrong and the speech's length and exits 1; exits 0 when all holds.
"""
import os
import sys
import wave


def frames_of(path):
    with wave.open(path) as w:
        return w.getframerate(), w.readframes(w.getnframes())


def whole_speech(card, played):
    (card_rate, taken), (rate, speech) = frames_of(card), frames_of(played)
    if (card_rate, len(taken)) != (rate, len(speech)):
        print(f"the card got {len(taken) // 2} frames at {card_rate} Hz, "
              f"the WAV run played {len(speech) // 2} at {rate} Hz")
        return False
    if taken != speech:
        print("the card got other samples than the WAV run played")
        return False
    return True


def lost_and_back(played, card, record, lost_after):
    """The two speeches (samples as bytes) and the rate, or None where the cards took others."""
    (rate, both), (card_rate, first) = frames_of(played), frames_of(card)
    with open(record, "rb") as f:
        taken = f.read()
    second = both[len(first):]
    ok = card_rate == rate and both.startswith(first) and second
    if not ok:
        print(f"the card got {len(first) // 2} frames at {card_rate} Hz, not the first of the "
              f"two speeches the WAV run played ({len(both) // 2} frames at {rate} Hz)")
        return None
    before, after = taken[:2 * lost_after], taken[2 * lost_after:]
    if before != first[:2 * lost_after]:
        print(f"before it was lost, the card did not take the first speech's first {lost_after} "
              "frames")
        ok = False
    if after != second:
        print(f"once back, the card took {len(after) // 2} frames, not the second speech's "
              f"{len(second) // 2}" + (" (other ones)" if len(after) == len(second) else ""))
        ok = False
    return (rate, first, second) if ok else None


def paced(seconds, pressing, last):
    took = os.stat(last).st_mtime - os.stat(pressing).st_mtime
    print(f"{seconds:.2f} s of speech; {took:.2f} s from the press to the end")
    if took < seconds - 1:
        print("the reading went faster than the speech is spoken")
        return False
    return True


def main():
    args = sys.argv[1:]
    if args[:1] == ["--lost-after"] and len(args) >= 5 and (len(args) - 5) % 3 == 0 \
            and args[1].isdigit():
        speeches = lost_and_back(*args[2:5], int(args[1]))
        if speeches is None:
            return 1
        rate, first, second = speeches
        ok = True
        readings = args[5:]
        for which, pressing, last in zip(readings[::3], readings[1::3], readings[2::3]):
            speech = {"first": first, "second": second}.get(which)
            if speech is None:
                print(__doc__)
                return 2
            ok = paced(len(speech) / 2 / rate, pressing, last) and ok
        return 0 if ok else 1
    if len(args) not in (2, 4):
        print(__doc__)
        return 2
    card, played = args[:2]
    ok = whole_speech(card, played)
    if len(args) == 4:
        with wave.open(played) as p:
            ok = paced(p.getnframes() / p.getframerate(), *args[2:]) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
