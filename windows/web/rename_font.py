#!/usr/bin/python3
"""Gives a subset font a name of its own and writes it as WOFF2.

The SIL Open Font License lets a modified font (a subset is one) carry none
of the original's Reserved Font Names, so every name record that names the
font (family, subfamily, unique id, full name, PostScript name, typographic
and WWS names) is replaced by the page's own; copyright, licence and vendor
records stay as they are. The other faces are renamed alike, so a browser
never takes a subset for the full font installed on the machine.

usage: rename_font.py INPUT.ttf OUTPUT.woff2 FAMILY
"""

import sys

from fontTools.ttLib import TTFont

# Name ids that name the font itself.
FAMILY, SUBFAMILY, UNIQUE, FULL, POSTSCRIPT = 1, 2, 3, 4, 6
NAMING = {1, 2, 3, 4, 6, 16, 17, 18, 20, 21, 22, 25}


def rename(font, family):
    table = font["name"]
    postscript = family.replace(" ", "")
    table.names = [record for record in table.names if record.nameID not in NAMING]
    for name_id, text in (
        (FAMILY, family),
        (SUBFAMILY, "Regular"),
        (UNIQUE, f"{family} Regular (jiajian subset)"),
        (FULL, family),
        (POSTSCRIPT, f"{postscript}-Regular"),
    ):
        table.setName(text, name_id, 3, 1, 0x409)  # Windows, Unicode BMP, English
        table.setName(text, name_id, 1, 0, 0)  # Macintosh, Roman, English
    if "CFF " in font:
        font["CFF "].cff.fontNames = [f"{postscript}-Regular"]


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    source, target, family = argv[1:]
    font = TTFont(source)
    rename(font, family)
    font.flavor = "woff2"
    font.save(target)


if __name__ == "__main__":
    main(sys.argv)
