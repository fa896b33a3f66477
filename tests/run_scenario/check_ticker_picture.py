#!/usr/bin/env python3
"""Checks the text reader's ticker bar in a screen picture taken while a word is spoken.

    check_ticker_picture.py PICTURE

The bar spans the top of the screen in its own background colour (read at its right end, where
no text reaches). The word being spoken is marked in the selection's blue: the mark must hold
letters (pixels of another colour inside the blue's bounds), and those letters must be drawn
once: the same shape of ink stands nowhere else on the bar. A mark placed over another word, with
the marked word drawn again inside it, shows that word twice.
Prints what is wrong and exits 1; exits 0 when all holds.
"""
import sys

from check_page_reading import SELECTION_BLUE, png_rows


def main():
    picture = sys.argv[1]
    rows, size = [], 3
    for _, size, line in png_rows(picture):
        rows.append(bytes(line))
    width = len(rows[0]) // size
    pixel = lambda x, y: tuple(rows[y][x * size:x * size + 3])
    background = pixel(width - 20, 2)
    bottom = 0
    while bottom < len(rows) and pixel(width - 20, bottom) == background:
        bottom += 1
    blue = [(x, y) for y in range(bottom) for x in range(width) if pixel(x, y) == SELECTION_BLUE]
    if not blue:
        print(f"{picture}: no word is marked on the ticker bar (rows 0 to {bottom})")
        return 1
    left, right = min(x for x, _ in blue), max(x for x, _ in blue) + 1
    top, low = min(y for _, y in blue), max(y for _, y in blue) + 1
    # The letters inside the mark, and the bar's ink, a row each as bits (bit x for column x).
    bits = lambda flags: int("".join("1" if f else "0" for f in reversed(flags)) or "0", 2)
    mark = [bits([pixel(x, y) != SELECTION_BLUE for x in range(left, right)])
            for y in range(top, low)]
    letters = sum(bin(row).count("1") for row in mark)
    if letters < 15:
        print(f"{picture}: the mark ({left},{top} to {right},{low}) shows {letters} pixels of "
              "letters")
        return 1
    ink = [bits([pixel(x, y) != background for x in range(width)]) for y in range(top, low)]
    span = right - left
    window = (1 << span) - 1
    for at in range(width - span + 1):
        if abs(at - left) < span:
            continue
        differing = sum(bin(((found >> at) & window) ^ row).count("1")
                        for row, found in zip(mark, ink))
        if differing <= max(3, letters // 20):
            print(f"{picture}: the marked letters ({left} to {right}) are drawn again at {at}, "
                  f"{differing} of {letters} pixels apart")
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
