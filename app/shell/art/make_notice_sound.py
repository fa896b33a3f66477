#!/usr/bin/env python3
"""Makes the pop-up notices' sound, data/resources/sounds/newemail.wav: a soft rising two-note
chime (16-bit mono PCM, 22,050 Hz, 0.35 s), written here for the project."""
import math
import pathlib
import struct
import wave

RATE = 22050
NOTES = [(659.26, 0.15), (987.77, 0.20)]  # E5 then B5, seconds each


def samples():
    for frequency, seconds in NOTES:
        count = int(RATE * seconds)
        for i in range(count):
            t = i / RATE
            attack = min(1.0, i / (0.01 * RATE))
            decay = math.exp(-4.0 * t / seconds)
            tone = math.sin(2 * math.pi * frequency * t) + 0.3 * math.sin(4 * math.pi * frequency * t)
            yield int(9000 * attack * decay * tone)


def main():
    target = pathlib.Path(__file__).resolve().parents[3] / "data" / "resources" / "sounds" / "newemail.wav"
    target.parent.mkdir(parents=True, exist_ok=True)
    with wave.open(str(target), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", s) for s in samples()))


if __name__ == "__main__":
    main()
