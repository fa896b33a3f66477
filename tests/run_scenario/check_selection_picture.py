#!/usr/bin/env python3
"""Checks the highlighted word in a run's screen picture.

    check_selection_picture.py PICTURE [CHECK...]

The selection's blue inside the browser window must hold the word's letters (pixels of another
colour inside the blue's bounds: the word is drawn, in a font that has its letters or as boxes
where none has). Further checks:
  reader      the word is looked for above the browser window instead, where the text reader
              window's bar lies along the screen's top: the bar follows the words there.
  right       the word ends at the page's right margin: at most 12 pixels of the page's white lie
              between the blue and the window's edge on the word's middle row.
  after-first the highlighted word is the last of a right-to-left paragraph: the words before it
              stand right of it on its rows, and their ink ends at the right margin (at most 12
              pixels of white between the rightmost ink and the window's edge).
  joined      the word's letters are one shape: the light pixels of its letters inside the blue
              touch each other (at sides or corners) all through.
  margin      no letter on the page reaches into its right margin: the page's 8 pixels left of
              where its white ends hold no dark ink (one pixel of a glyph's overhang aside).
Prints what is wrong and exits 1; exits 0 when all holds.
"""
import sys

from check_page_reading import BROWSER, SELECTION_BLUE, png_rows

WHITE = (255, 255, 255)


def shapes(points):
    """How many groups of points touch at sides or corners."""
    left, count = set(points), 0
    while left:
        count += 1
        todo = [left.pop()]
        while todo:
            x, y = todo.pop()
            for dx in (-1, 0, 1):
                for dy in (-1, 0, 1):
                    if (x + dx, y + dy) in left:
                        left.remove((x + dx, y + dy))
                        todo.append((x + dx, y + dy))
    return count


def main():
    picture = sys.argv[1]
    checks = set(sys.argv[2:])
    at_right = "right" in checks
    rows, size = [], 3
    for _, size, line in png_rows(picture):
        rows.append(bytes(line))
    pixel = lambda x, y: tuple(rows[y][x * size:x * size + 3])
    left, top, right, bottom = BROWSER
    if "reader" in checks:
        left, top, right, bottom = 0, 0, len(rows[0]) // size, BROWSER[1]
    blue = [(x, y) for y in range(top, min(bottom, len(rows)))
            for x in range(left, min(right, len(rows[y]) // size))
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
    if "after-first" in checks:
        dark = lambda p: sum(p) < 3 * 160
        ink = [x for y in range(top, bottom + 1)
               for x in range(right + 1, min(BROWSER[2], len(rows[y]) // size))
               if dark(pixel(x, y))]
        if len(ink) < 15:
            print(f"{picture}: no words stand right of the highlighted one")
            failed = 1
        else:
            last, middle, gap = max(ink), (top + bottom) // 2, 0
            while pixel(last + 1 + gap, middle) == WHITE:
                gap += 1
            if gap > 12:
                print(f"{picture}: the first words end {gap} pixels left of the page's edge")
                failed = 1
    if "margin" in checks:
        right_edge = max(x for y in range(BROWSER[1], min(BROWSER[3], len(rows)))
                         for x in range(BROWSER[0], min(BROWSER[2], len(rows[y]) // size))
                         if pixel(x, y) == WHITE) + 1
        dark = lambda p: sum(p) < 3 * 160
        past = [(x, y) for y in range(BROWSER[1], min(BROWSER[3], len(rows)))
                for x in range(right_edge - 7, right_edge) if dark(pixel(x, y))]
        if past:
            print(f"{picture}: {len(past)} pixels of ink in the page's right margin, "
                  f"the first at {past[0]}")
            failed = 1
    if "joined" in checks:
        # The letters are white on the blue; their edges blend into it.
        light = [(x, y) for y in range(top, bottom + 1) for x in range(left, right + 1)
                 if pixel(x, y)[0] >= 96]
        count = shapes(light)
        if count != 1:
            print(f"{picture}: the highlighted word's letters are {count} shapes, not one")
            failed = 1
    return failed


if __name__ == "__main__":
    sys.exit(main())
