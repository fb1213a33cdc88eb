#!/usr/bin/python3
"""The icon at the sizes a web app manifest asks for (192 and 512 pixels),
resampled from the program's 256-pixel icon.

usage: app_icons.py ICON-256.PNG OUTDIR SIZE...
"""

import os
import sys

from PIL import Image


def main():
    if len(sys.argv) < 4:
        raise SystemExit(__doc__)
    source, folder, sizes = sys.argv[1], sys.argv[2], [int(size) for size in sys.argv[3:]]
    icon = Image.open(source).convert("RGBA")
    os.makedirs(folder, exist_ok=True)
    for size in sizes:
        # PIL writes no time into a PNG: the same icon gives the same bytes.
        icon.resize((size, size), Image.LANCZOS).save(os.path.join(folder, f"icon-{size}.png"), optimize=True)


if __name__ == "__main__":
    main()
