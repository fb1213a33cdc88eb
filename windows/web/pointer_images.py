#!/usr/bin/python3
"""Turns the pointer images (XPM) into PNG files and a style sheet of cursors.

Each XPM's values line carries the pixel that points (the hot spot), as the
desktop faces read it; the style sheet names each PNG with that hot spot, so
the page's pointer points where the desktop's does.

usage: pointer_images.py OUTPUT_DIR OUTPUT.css NAME=FILE.xpm...
"""

import re
import sys

from PIL import Image


def read_xpm(path):
    """The image's pixels (RGBA rows) and its hot spot."""
    with open(path, encoding="ascii") as source:
        strings = re.findall(r'"((?:[^"\\]|\\.)*)"', source.read())
    values = strings[0].split()
    width, height, colours, per_pixel = (int(v) for v in values[:4])
    if len(values) < 6:
        raise SystemExit(f"{path}: no hot spot in the values line")
    hot = (int(values[4]), int(values[5]))
    palette = {}
    for line in strings[1 : 1 + colours]:
        key, rest = line[:per_pixel], line[per_pixel:].split()
        colour = rest[rest.index("c") + 1]
        if colour.lower() == "none":
            palette[key] = (0, 0, 0, 0)
        elif colour.startswith("#") and len(colour) == 7:
            palette[key] = tuple(int(colour[i : i + 2], 16) for i in (1, 3, 5)) + (255,)
        else:
            raise SystemExit(f"{path}: colour {colour!r} is not #rrggbb or None")
    rows = strings[1 + colours : 1 + colours + height]
    pixels = [[palette[row[x * per_pixel : (x + 1) * per_pixel]] for x in range(width)] for row in rows]
    return pixels, hot


def main(argv):
    if len(argv) < 4:
        sys.exit(__doc__)
    out_dir, css_path = argv[1], argv[2]
    rules = []
    for item in argv[3:]:
        name, path = item.split("=", 1)
        pixels, (hot_x, hot_y) = read_xpm(path)
        image = Image.new("RGBA", (len(pixels[0]), len(pixels)))
        image.putdata([p for row in pixels for p in row])
        image.save(f"{out_dir}/{name}.png")
        rules.append(f'.pointer-{name} {{ cursor: url("images/{name}.png") {hot_x} {hot_y}, auto; }}')
    with open(css_path, "w", encoding="utf-8") as css:
        css.write("/* Written by pointer_images.py from the pointer images. */\n")
        css.write("\n".join(rules) + "\n")


if __name__ == "__main__":
    main(sys.argv)
