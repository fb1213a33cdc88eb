#!/usr/bin/python3
"""Writes the characters the page can show, for the font subsets.

Every character outside ASCII that the given files contain (the forms, the
drill's texts, the configured credit lines, the page's own texts), together
with printable ASCII, the full-width forms and the ideographic space a
Chinese input method types into the boxes. A comment's odd character only
adds a glyph; a character the page shows and no file holds would be drawn by
a fallback font, which the page's tests look for.

usage: font_text.py OUTPUT FILE...
"""

import sys


def characters(paths):
    chars = {chr(c) for c in range(0x20, 0x7F)}
    chars |= {chr(c) for c in range(0xFF01, 0xFF5F)}  # full-width forms
    chars.add("\u3000")  # ideographic space
    for path in paths:
        with open(path, encoding="utf-8") as source:
            chars |= {c for c in source.read() if ord(c) > 0x7F and c.isprintable()}
    return "".join(sorted(chars))


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    text = characters(argv[2:])
    with open(argv[1], "w", encoding="utf-8") as out:
        out.write(text)


if __name__ == "__main__":
    main(sys.argv)
