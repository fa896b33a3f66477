#!/usr/bin/env python3
"""Draws the speech cursors and writes them as ".cur" files into data/.

Run it again after changing a drawing: python3 app/shell/art/draw_cursors.py
The files are committed; the build only copies them. Each cursor is 32 x 32 pixels, 32 bits per
pixel with an alpha channel, drawn from simple shapes: an arrow, an I-beam and a pointing hand,
each with a small loudspeaker beside it. The speech set shows the loudspeaker with sound waves,
the block-speech set shows it crossed out in red.
"""
import os
import struct

SIZE = 32
BLACK = (0, 0, 0, 255)
WHITE = (255, 255, 255, 255)
BLUE = (30, 90, 200, 255)
RED = (210, 30, 30, 255)
CLEAR = (0, 0, 0, 0)


def blank():
    return [[CLEAR] * SIZE for _ in range(SIZE)]


def put(img, x, y, colour):
    if 0 <= x < SIZE and 0 <= y < SIZE:
        img[y][x] = colour


def rect(img, x0, y0, x1, y1, colour):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            put(img, x, y, colour)


def line(img, x0, y0, x1, y1, colour, width=1):
    steps = max(abs(x1 - x0), abs(y1 - y0), 1)
    for i in range(steps + 1):
        x = round(x0 + (x1 - x0) * i / steps)
        y = round(y0 + (y1 - y0) * i / steps)
        rect(img, x, y, x + width - 1, y + width - 1, colour)


def arrow(img):
    """The usual slanted arrow: white inside a black outline, tip at (0, 0)."""
    for y in range(17):
        for x in range(y + 1):
            edge = x == 0 or x == y or y == 16
            put(img, x, y, BLACK if edge else WHITE)
    for i in range(8):  # the tail
        rect(img, 5 + i // 2, 16 + i, 7 + i // 2, 16 + i, WHITE)
        put(img, 4 + i // 2, 16 + i, BLACK)
        put(img, 8 + i // 2, 16 + i, BLACK)
    return (0, 0)


def ibeam(img):
    rect(img, 3, 1, 11, 2, BLACK)
    rect(img, 6, 2, 8, 21, BLACK)
    rect(img, 3, 21, 11, 22, BLACK)
    line(img, 7, 3, 7, 20, WHITE)
    return (7, 11)


def hand(img):
    rect(img, 6, 1, 9, 12, BLACK)          # the pointing finger
    rect(img, 7, 2, 8, 12, WHITE)
    rect(img, 3, 10, 17, 22, BLACK)         # the fist
    rect(img, 4, 11, 16, 21, WHITE)
    for x in (10, 13):                      # the folded fingers' lines
        line(img, x, 11, x, 15, BLACK)
    return (7, 1)


def speaker(img, blocked):
    """A small loudspeaker at the bottom right, with waves or crossed out."""
    rect(img, 18, 21, 21, 26, BLUE)
    for i in range(5):
        rect(img, 22 + i, 20 - i, 22 + i, 27 + i, BLUE)
    if blocked:
        line(img, 17, 17, 30, 30, RED, width=2)
    else:
        for radius in (2, 4):
            for dy in range(-radius, radius + 1):
                put(img, 27 + radius + (1 if abs(dy) < radius else 0) - 1, 23 + dy, BLACK)


def cur_file(img, hotspot):
    """One 32-bit image in the cursor format: the directory, the bitmap header (height doubled
    for the mask), the pixels bottom row first as BGRA, and the AND mask (all zero: alpha rules)."""
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for row in reversed(img):
        for r, g, b, a in row:
            pixels += bytes((b, g, r, a))
    mask = bytes(SIZE * SIZE // 8)
    image = header + bytes(pixels) + mask
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, hotspot[0], hotspot[1], len(image), 6 + 16)
    return directory + entry + image


CURSORS = {
    "pointer.cur": (arrow, False),
    "beam_speech.cur": (ibeam, False),
    "link.cur": (hand, False),
    "pointer_blockspeech.cur": (arrow, True),
    "beam_blockspeech.cur": (ibeam, True),
    "link_blockspeech.cur": (hand, True),
}


def main():
    data = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "data")
    for name, (draw, blocked) in CURSORS.items():
        img = blank()
        hotspot = draw(img)
        speaker(img, blocked)
        with open(os.path.join(data, name), "wb") as out:
            out.write(cur_file(img, hotspot))


if __name__ == "__main__":
    main()
