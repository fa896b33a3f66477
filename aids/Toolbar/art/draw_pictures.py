#!/usr/bin/env python3
"""Draws the toolbar's skins and button pictures and writes them as GIF files into data/.

Run it again after changing a drawing: python3 aids/Toolbar/art/draw_pictures.py
The files are committed; the build only copies them. Everything is drawn from simple shapes
without anti-aliasing, so each picture has few colours and the skins' key colour (the pixel
at 0,0, magenta) appears nowhere inside the outline.
"""
import math
import os
import struct
import sys

KEY = (255, 0, 255)
BUTTON = 57                      # 855 twips at 96 dots per inch
SKIN_HEIGHT = 100
SKIN_WIDTHS = {"ToolbarFull.gif": 590, "ToolbarMed.gif": 526, "ToolbarSm.gif": 462}


# ---- a GIF writer: one frame, a global palette ------------------

def lzw(indices):
    """GIF's LZW over 8-bit indices: variable-width codes from 9 bits, the table cleared when it
    reaches 4096 entries."""
    clear, end = 256, 257
    out, bits, nbits = bytearray(), 0, 0
    width = 9

    def put(code):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += width
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    table = {(i,): i for i in range(256)}
    next_code = 258
    put(clear)
    run = ()
    for i in indices:
        longer = run + (i,)
        if longer in table:
            run = longer
            continue
        put(table[run])
        if next_code == 4096:
            put(clear)
            table = {(k,): k for k in range(256)}
            next_code = 258
            width = 9
        else:
            table[longer] = next_code
            next_code += 1
            if next_code > (1 << width) and width < 12:
                width += 1
        run = (i,)
    if run:
        put(table[run])
    put(end)
    if nbits:
        out.append(bits & 0xFF)
    return bytes(out)


def write_gif(path, pixels):
    height, width = len(pixels), len(pixels[0])
    palette = []
    index = {}
    flat = []
    for row in pixels:
        for colour in row:
            if colour not in index:
                index[colour] = len(palette)
                palette.append(colour)
            flat.append(index[colour])
    if len(palette) > 256:
        sys.exit(f"{path}: {len(palette)} colours")
    palette += [(0, 0, 0)] * (256 - len(palette))
    data = lzw(flat)
    with open(path, "wb") as f:
        f.write(b"GIF89a" + struct.pack("<HHBBB", width, height, 0xF7, 0, 0))
        f.write(bytes(c for colour in palette for c in colour))
        f.write(b"," + struct.pack("<HHHHB", 0, 0, width, height, 0) + b"\x08")
        for i in range(0, len(data), 255):
            block = data[i:i + 255]
            f.write(bytes([len(block)]) + block)
        f.write(b"\x00;")


# ---- drawing helpers ----------------------------------------------------------------------------

def canvas(width, height, colour):
    return [[colour] * width for _ in range(height)]


def inside_round_rect(x, y, left, top, right, bottom, radius):
    """Whether the pixel's centre lies inside the rounded rectangle."""
    cx, cy = x + 0.5, y + 0.5
    if not (left <= cx < right and top <= cy < bottom):
        return False
    nx = min(max(cx, left + radius), right - radius)
    ny = min(max(cy, top + radius), bottom - radius)
    return (cx - nx) ** 2 + (cy - ny) ** 2 <= radius ** 2


def fill(img, test, colour):
    for y, row in enumerate(img):
        for x in range(len(row)):
            if test(x + 0.5, y + 0.5):
                row[x] = colour


def polygon(points):
    def test(x, y):
        inside = False
        j = len(points) - 1
        for i in range(len(points)):
            (xi, yi), (xj, yj) = points[i], points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                inside = not inside
            j = i
        return inside
    return test


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r_out, r_in):
    return lambda x, y: r_in * r_in < (x - cx) ** 2 + (y - cy) ** 2 <= r_out * r_out


def rect(left, top, right, bottom):
    return lambda x, y: left <= x < right and top <= y < bottom


def shade(colour, factor):
    return tuple(min(255, max(0, int(c * factor))) for c in colour)


# ---- the buttons --------------------------------------------------------------------------------

def glyph_hover(img, ink):     # the pointer over a line of text
    fill(img, polygon([(17, 10), (17, 40), (24, 33), (29, 45), (34, 43), (29, 31), (39, 31)]), ink)
    fill(img, rect(12, 47, 46, 50), ink)


def glyph_play(img, ink):
    fill(img, polygon([(20, 14), (20, 43), (43, 28.5)]), ink)


def glyph_stop(img, ink):
    fill(img, rect(17, 17, 40, 40), ink)


def glyph_translate(img, ink):  # a globe
    fill(img, ring(28.5, 28.5, 17, 14), ink)
    fill(img, rect(11, 27, 46, 30), ink)
    fill(img, lambda x, y: 5.5 ** 2 * 0 + ((x - 28.5) / 7.5) ** 2 + ((y - 28.5) / 16) ** 2 <= 1
         and ((x - 28.5) / 5) ** 2 + ((y - 28.5) / 14) ** 2 > 1, ink)


def glyph_dictionary(img, ink):  # an open book
    fill(img, polygon([(10, 16), (27, 20), (27, 44), (10, 40)]), ink)
    fill(img, polygon([(47, 16), (30, 20), (30, 44), (47, 40)]), ink)


def glyph_mask(img, ink):        # two bands with a clear strip between
    fill(img, rect(10, 12, 47, 24), ink)
    fill(img, rect(10, 33, 47, 45), ink)
    fill(img, rect(16, 27, 41, 30), ink)


def glyph_mp3(img, ink):         # a note
    fill(img, circle(20, 40, 6), ink)
    fill(img, circle(38, 36, 6), ink)
    fill(img, rect(23, 14, 26, 40), ink)
    fill(img, rect(41, 10, 44, 36), ink)
    fill(img, polygon([(23, 14), (44, 10), (44, 15), (23, 19)]), ink)


def glyph_options(img, ink):     # a gear
    fill(img, ring(28.5, 28.5, 12, 6), ink)
    for k in range(8):
        a = k * math.pi / 4
        c, s = math.cos(a), math.sin(a)
        pts = [(28.5 + c * r - s * w, 28.5 + s * r + c * w) for r, w in
               ((10, -3.5), (17, -3.5), (17, 3.5), (10, 3.5))]
        fill(img, polygon(pts), ink)


BUTTONS = {
    "Hover": ((40, 110, 200), glyph_hover),
    "Play": ((30, 150, 60), glyph_play),
    "Translate": ((200, 120, 20), glyph_translate),
    "Dictionary": ((150, 60, 160), glyph_dictionary),
    "Mask": ((90, 90, 110), glyph_mask),
    "MP3": ((190, 40, 60), glyph_mp3),
    "Options": ((70, 120, 130), glyph_options),
}


def button(face, glyph, state):
    """57 x 57: a rounded tile on the skin's colour. `state` is normal, disabled or down."""
    if state == "disabled":
        grey = sum(face) // 3
        face, ink = (grey + 60, grey + 60, grey + 60), (215, 215, 215)
    else:
        ink = (255, 255, 255)
    if state == "down":
        face = shade(face, 0.7)
    img = canvas(BUTTON, BUTTON, SKIN_FACE)
    fill(img, lambda x, y: inside_round_rect(int(x), int(y), 1, 1, 56, 56, 9), shade(face, 0.6))
    fill(img, lambda x, y: inside_round_rect(int(x), int(y), 3, 3, 54, 54, 7), face)
    fill(img, lambda x, y: inside_round_rect(int(x), int(y), 5, 5, 52, 28, 5)
         and (x + y) % 2 < 1, shade(face, 1.15))
    glyph(img, ink)
    return img


# ---- the skins ----------------------------------------------------------------------------------

SKIN_FACE = (236, 226, 190)
SKIN_EDGE = (120, 96, 60)


def skin(width):
    """The bar: a rounded body under the buttons (y 36..93, from x 112) with a handle on its
    left that carries the program's mark, cut out of the key colour."""
    img = canvas(width, SKIN_HEIGHT, KEY)
    fill(img, lambda x, y: inside_round_rect(int(x), int(y), 0, 20, width, SKIN_HEIGHT, 16),
         SKIN_EDGE)
    fill(img, lambda x, y: inside_round_rect(int(x), int(y), 3, 23, width - 3, SKIN_HEIGHT - 3, 13),
         SKIN_FACE)
    # The handle: a raised tab with a "V" the user drags the bar by.
    fill(img, lambda x, y: inside_round_rect(int(x), int(y), 8, 0, 104, 60, 14), SKIN_EDGE)
    fill(img, lambda x, y: inside_round_rect(int(x), int(y), 11, 3, 101, 57, 11), (200, 70, 40))
    fill(img, polygon([(30, 12), (41, 12), (56, 42), (71, 12), (82, 12), (62, 50), (50, 50)]),
         (255, 255, 255))
    for x in range(20, 96, 6):   # grip dots along the bottom of the handle
        fill(img, rect(x, 80, x + 3, 83), SKIN_EDGE)
    return img


def main():
    data = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "data")
    for name, width in SKIN_WIDTHS.items():
        write_gif(os.path.join(data, name), skin(width))
    for name, (face, glyph) in BUTTONS.items():
        write_gif(os.path.join(data, f"Toolbar{name}.gif"), button(face, glyph, "normal"))
        write_gif(os.path.join(data, f"Toolbar{name}Off.gif"), button(face, glyph, "disabled"))
        if name in ("Hover", "Mask"):
            write_gif(os.path.join(data, f"Toolbar{name}Down.gif"), button(face, glyph, "down"))
    # The Play button's two looks that the main program switches between.
    write_gif(os.path.join(data, "3.gif"), button(BUTTONS["Play"][0], glyph_play, "normal"))
    write_gif(os.path.join(data, "4.gif"), button((180, 50, 40), glyph_stop, "normal"))


if __name__ == "__main__":
    main()
