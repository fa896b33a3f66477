#!/usr/bin/env python3
"""Checks where the toolbar is in screen pictures of a run.

    check_toolbar_place.py PICTURE X Y [PICTURE X Y ...]

The toolbar's top-left corner must be at X, Y in each PICTURE, to the pixel. The corner is found
by the toolbar's handle: its red face (the skin's drawing, aids/Toolbar/art) is the only red of
that shade on the screen, and its left and top edges lie 11 and 3 pixels inside the window's.
Prints what is wrong and exits 1; exits 0 when all holds.
"""
import sys

from check_page_reading import png_rows

HANDLE_RED = (200, 70, 40)
HANDLE_INSET = (11, 3)


def handle_corner(picture):
    """The top-left corner of the handle's red in PICTURE, or None. The picture is read only down
    to the first row below the red."""
    left = top = None
    for y, (width, size, line) in enumerate(png_rows(picture)):
        row = bytes(line)
        red = [x for x in range(width) if tuple(row[x * size:x * size + 3]) == HANDLE_RED]
        if red:
            left = min(red) if left is None else min(left, min(red))
            top = y if top is None else top
        elif top is not None:
            break
    return None if left is None else (left, top)


def main():
    args = sys.argv[1:]
    if not args or len(args) % 3:
        print(__doc__)
        return 2
    failed = 0
    for at in range(0, len(args), 3):
        picture, x, y = args[at], int(args[at + 1]), int(args[at + 2])
        corner = handle_corner(picture)
        if corner is None:
            print(f"{picture}: no toolbar shows")
            failed = 1
            continue
        found = (corner[0] - HANDLE_INSET[0], corner[1] - HANDLE_INSET[1])
        if found != (x, y):
            print(f"{picture}: the toolbar is at {found[0]},{found[1]}, not {x},{y}")
            failed = 1
    return failed


if __name__ == "__main__":
    sys.exit(main())
