#!/usr/bin/env python3
"""Checks the highlighted word in a run's screen picture.

    check_selection_picture.py PICTURE [right]

The selection's blue inside the browser window must hold the word's letters (pixels of another
colour inside the blue's bounds: the word is drawn, in a font that has its letters or as boxes
where none has). With "right", the word must end at the page's right margin: at most 12 pixels
of the page's white lie between the blue and the window's edge on the word's middle row.
Prints what is wrong and exits 1; exits 0 when all holds.
"""
import sys

from check_page_reading import BROWSER, SELECTION_BLUE, png_rows

WHITE = (255, 255, 255)


def main():
    picture = sys.argv[1]
    at_right = sys.argv[2:] == ["right"]
    rows, size = [], 3
    for _, size, line in png_rows(picture):
        rows.append(bytes(line))
    pixel = lambda x, y: tuple(rows[y][x * size:x * size + 3])
    blue = [(x, y) for y in range(BROWSER[1], min(BROWSER[3], len(rows)))
            for x in range(BROWSER[0], min(BROWSER[2], len(rows[y]) // size))
            if pixel(x, y) == SELECTION_BLUE]
    if not blue:
        print(f"{picture}: no word is highlighted")
        return 1
    left, right = min(x for x, _ in blue), max(x for x, _ in blue)
    top, bottom = min(y for _, y in blue), max(y for _, y in blue)
    letters = sum(pixel(x, y) != SELECTION_BLUE
                  for y in range(top, bottom + 1) for x in range(left, right + 1))
    failed = 0
    if letters < 15:
        print(f"{picture}: the highlighted word ({left},{top} to {right},{bottom}) shows "
              f"{letters} pixels of letters")
        failed = 1
    if at_right:
        middle, gap = (top + bottom) // 2, 0
        while pixel(right + 1 + gap, middle) == WHITE:
            gap += 1
        if gap > 12:
            print(f"{picture}: the highlighted word ends {gap} pixels left of the page's edge")
            failed = 1
    return failed


if __name__ == "__main__":
    sys.exit(main())
