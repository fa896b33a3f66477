#!/usr/bin/env python3
"""Checks that the window in front stands centred on the screen in a run's picture.

    check_window_centred.py PICTURE

The window in front is found by its caption bar, the only one drawn in the active caption's colour;
its outer frame by the raised edge's dark outer line right of the bar's middle and below the bar's
left end (the frame is as wide at its top, above the bar, as at its sides). The window's middle
must be the screen's, to the pixel either way (its place is kept in twips). Prints what is wrong
and exits 1; exits 0 when all holds.
"""
import sys

from check_page_reading import png_rows

ACTIVE_CAPTION = (153, 180, 209)
OUTER_EDGE = (105, 105, 105)


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    picture = sys.argv[1]
    rows, size = [], 3
    for _, size, line in png_rows(picture):
        rows.append(bytes(line))
    width, height = len(rows[0]) // size, len(rows)
    pixel = lambda x, y: tuple(rows[y][x * size:x * size + 3])
    bar = [(x, y) for y in range(height) for x in range(width) if pixel(x, y) == ACTIVE_CAPTION]
    if not bar:
        print(f"{picture}: no window is in front")
        return 1
    left, right = min(x for x, _ in bar), max(x for x, _ in bar)
    top, middle = min(y for _, y in bar), (min(y for _, y in bar) + max(y for _, y in bar)) // 2
    edge = next((x for x in range(right + 1, width) if pixel(x, middle) == OUTER_EDGE), None)
    bottom = next((y for y in range(top, height) if pixel(left, y) == OUTER_EDGE), None)
    if edge is None or bottom is None:
        print(f"{picture}: the frame of the window in front is not whole on the screen")
        return 1
    frame = edge - right
    window = (left - frame, top - frame, edge, bottom)  # inclusive
    off = (window[0] + window[2] + 1 - width, window[1] + window[3] + 1 - height)
    if max(abs(off[0]), abs(off[1])) > 2:
        print(f"{picture}: the window in front spans {window[0]},{window[1]} to "
              f"{window[2]},{window[3]}, not centred on the {width} x {height} screen")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
