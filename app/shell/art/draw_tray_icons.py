#!/usr/bin/env python3
"""Draws the main program's three notification-area icons and writes them as .ico files into
data/: tray-off-disabled.ico (while the program loads), tray-off.ico (running) and tray-on.ico
(a listed site is read).

Run it again after changing a drawing: python3 app/shell/art/draw_tray_icons.py
The files are committed; the build only copies them. Each icon is one 32 by 32 picture with an
alpha channel: a speech bubble holding a "V", grey while loading, blue when off, green when on.
"""
import os
import struct

SIZE = 32
ICONS = {
    "tray-off-disabled.ico": ((150, 150, 150), (235, 235, 235)),
    "tray-off.ico": ((30, 80, 170), (255, 255, 255)),
    "tray-on.ico": ((20, 140, 60), (255, 255, 255)),
}


def inside_bubble(x, y):
    """The bubble: a rounded box with a tail at its lower left."""
    if 3 <= x <= 28 and 4 <= y <= 21:
        corner = [(6, 7), (25, 7), (6, 18), (25, 18)]
        for cx, cy in corner:
            if (x < 6 or x > 25) and (y < 7 or y > 18):
                return (x - cx) ** 2 + (y - cy) ** 2 <= 10
        return True
    # the tail, narrowing downwards
    return 22 <= y <= 28 and 7 <= x <= 7 + (28 - y)


def inside_v(x, y):
    """A "V" in the bubble, two strokes meeting at its foot."""
    if not 7 <= y <= 18:
        return False
    t = (y - 7) / 11.0
    left = 9 + 6 * t
    right = 22 - 6 * t
    return abs(x - left) <= 1.3 or abs(x - right) <= 1.3


def pixels(body, mark):
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            if inside_bubble(x, y):
                colour = mark if inside_v(x, y) else body
                row.append(colour + (255,))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def ico(rows):
    """An .ico file of one 32-bit picture: its bitmap bottom-up, then the AND mask."""
    xor = bytearray()
    for row in reversed(rows):
        for r, g, b, a in row:
            xor += bytes((b, g, r, a))
    mask = bytearray()
    for row in reversed(rows):
        bits = 0
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits |= 1 << (31 - x)
        mask += struct.pack(">I", bits)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, len(xor) + len(mask),
                         0, 0, 0, 0)
    image = header + xor + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), 6 + 16)
    return directory + entry + image


def main():
    data = os.path.join(os.path.dirname(__file__), "..", "..", "..", "data")
    for name, (body, mark) in ICONS.items():
        with open(os.path.join(data, name), "wb") as out:
            out.write(ico(pixels(body, mark)))


if __name__ == "__main__":
    main()
