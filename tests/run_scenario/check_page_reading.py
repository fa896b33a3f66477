#!/usr/bin/env python3
"""Checks what a run printed while reading a page against the page itself.

    check_page_reading.py PAGE WORDS PICTURE

WORDS holds the highlighted words, one a line. The page's words (its text outside head, script,
style and the like, split at blanks) must be read from the first to the last, in page order:
each highlighted word lies in the page's text after the one before, nearly every word of the
page is highlighted, and the last is the page's last word. A page whose first word lies in an
element read by its name (a titled link, span, abbreviation or label, a button) has that name
spoken in place of the element's words, which no word highlights: its reading begins after that
element, and those words are not counted. PICTURE, the screen at the last word, must show the
highlighted word (white on the selection's blue) inside the browser's window.
Prints what is wrong and exits 1; exits 0 when all holds.
"""
import html.parser
import struct
import sys
import zlib

SELECTION_BLUE = (0, 120, 215)
BROWSER = (120, 60, 1100, 900)  # the browser window on the screen: left, top, right, bottom


class PageText(html.parser.HTMLParser):
    """The page's text as a browser shows it; beside each character, the element read by its
    name that the character's innermost element is, or lies in (None when there is none)."""
    HIDDEN = {"head", "title", "script", "style", "noscript", "template", "noframes"}
    TITLED = {"a", "abbr", "acronym", "span", "label"}  # html.ini's [titledthings]
    VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param",
            "source", "track", "wbr"}

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.hidden = 0
        self.text = ""
        self.names = []
        self.open = []  # (tag, title, number) of the elements open around the text
        self.count = 0

    def handle_starttag(self, tag, attrs):
        if tag in self.HIDDEN:
            self.hidden += 1
        if tag not in self.VOID:
            self.count += 1
            self.open.append((tag, (dict(attrs).get("title") or "").strip(), self.count))

    def handle_endtag(self, tag):
        if tag in self.HIDDEN and self.hidden:
            self.hidden -= 1
        for at in range(len(self.open) - 1, -1, -1):
            if self.open[at][0] == tag:
                del self.open[at:]
                break

    def named(self):
        """The element read by its name that holds the text here: a button, or a titled
        element (its own title, or the first of the titled elements around it that has one)."""
        if self.open and self.open[-1][0] == "button":
            return self.open[-1][2]
        for tag, title, number in reversed(self.open):
            if tag not in self.TITLED:
                return None
            if title:
                return number
        return None

    def handle_data(self, data):
        if not self.hidden:
            self.text += data
            self.names += [self.named()] * len(data)


def readable(word):
    return any(c.isalnum() for c in word)


def png_rows(path):
    """The rows of an 8-bit RGB or RGBA PNG picture, top first, as (width, pixel size, row)."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    at, chunks, width, height, kind = 8, b"", 0, 0, 0
    while at < len(data):
        length, tag = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if tag == b"IHDR":
            width, height, depth, kind = struct.unpack(">IIBB", body[:10])
            if depth != 8 or kind not in (2, 6) or body[12]:
                raise ValueError("only 8-bit RGB or RGBA pictures without interlacing")
        elif tag == b"IDAT":
            chunks += body
        at += 12 + length
    size = 3 if kind == 2 else 4
    raw, stride = zlib.decompress(chunks), width * size
    previous = bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        method, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - size] if i >= size else 0
            b, c = previous[i], previous[i - size] if i >= size else 0
            if method == 1:
                line[i] = (line[i] + a) & 255
            elif method == 2:
                line[i] = (line[i] + b) & 255
            elif method == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif method == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        previous = line
        yield width, size, line


def blue_pixels(path):
    """Pixels of the selection's blue inside the browser window of a PNG screen picture."""
    count = 0
    for y, (width, size, line) in enumerate(png_rows(path)):
        if BROWSER[1] <= y < BROWSER[3]:
            for x in range(BROWSER[0], min(BROWSER[2], width)):
                if tuple(line[x * size:x * size + 3]) == SELECTION_BLUE:
                    count += 1
    return count


def main():
    page, words_file, picture = sys.argv[1:4]
    parser = PageText()
    parser.feed(open(page, encoding="utf-8", errors="replace").read())
    parser.close()
    # The page's readable words, by where they lie in its text with its blanks joined, and the
    # named element each begins in.
    text, tokens, names = "", [], []
    raw, at = parser.text, 0
    while at < len(raw):
        if raw[at].isspace():
            at += 1
            continue
        end = at
        while end < len(raw) and not raw[end].isspace():
            end += 1
        token = raw[at:end]
        text += (" " if text else "") + token
        if readable(token):
            tokens.append((len(text) - len(token), len(text)))
            names.append(parser.names[at])
        at = end
    # The words of a first element read by its name are spoken as that name.
    first = names[0] if names else None
    if first is not None:
        tokens = [t for t, n in zip(tokens, names) if n != first]
    read = [w for w in open(words_file, encoding="utf-8").read().split("\n") if w]
    faults, spans, offset = [], [], 0
    # Each highlighted word lies in the page's text after the one before; the page's markup may
    # join what its text splits (a link and the comma after it) and split what it joins.
    for word in read:
        at = text.find(word, offset)
        if at < 0:
            faults.append(f"\"{word}\" is not in the page after the words before it")
            break
        spans.append((at, at + len(word)))
        offset = at + len(word)
    covered = [t for t in tokens if any(s < t[1] and t[0] < e for s, e in spans)]
    if tokens and len(covered) < 0.9 * len(tokens):
        faults.append(f"only {len(covered)} of the page's {len(tokens)} words were read")
    if tokens and (not covered or covered[0] != tokens[0]):
        faults.append(f"the reading did not begin at \"{text[tokens[0][0]:tokens[0][1]]}\"")
    if not tokens or not covered or covered[-1] != tokens[-1]:
        last = read[-1] if read else "nothing"
        faults.append(f"the reading ended at \"{last}\", before the page's last word")
    if blue_pixels(picture) == 0:
        faults.append("the picture shows no highlighted word in the browser's window")
    for fault in faults:
        print(f"{page}: {fault}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
