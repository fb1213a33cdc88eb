#!/usr/bin/python3
"""Draws every image of jiajian (加减) and writes it next to this script.

    /usr/bin/python3 assets/make_images.py           redraw all images
    /usr/bin/python3 assets/make_images.py --check   redraw into a temporary
        folder and fail, naming each file, when a file in the tree differs

The drawings are sky.py, pointers.py and icon.py, made with the shapes and
the canvas of drawing.py and written by image_files.py (PNG, XPM, ICO); this
script draws them all, adds the contact sheet and writes or checks the files.
The drawing uses only the Python standard library, and every random choice
comes from one fixed seed, so the same script always draws the same pictures.
--check reads PNG files with Pillow (Debian's python3-pil) and compares what
they show, not their compressed bytes, which another zlib may pack otherwise.

What it draws:
  sky.png             the results window's background, 640 x 480, 256 colours
  brush.xpm, pen.xpm, rulers.xpm, exit.xpm
                      32 x 32 pointer images; their hot spots go to pointers.h
  icon.xpm            the program's icon: a face on a card and a pink "?",
                      32 x 32 with hard edges, for the windows' title bars
  icon-16.png ... icon-256.png
                      the same icon at every size desktops ask the icon theme
                      for; icon-32.png is icon.xpm's picture
  jiajian.ico         the Windows icon at every size Windows asks for: 16, 20,
                      24, 32, 40, 48, 64 and 256 (100 % to 200 % of the small
                      and the large icon, and Explorer's biggest); the 32 is
                      icon.xpm's picture in 16 colours, the 256 a PNG, the
                      others 32-bit pictures with their alpha
  ../docs/images.png  a sheet showing all of them, the pointers at 4 x
"""

import argparse
import io
import struct
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ beside the images

from drawing import Canvas, rect, rgb  # noqa: E402
from icon import ICON_SIZES, WINDOWS_ICON_SIZES, draw_icon, windows_icon  # noqa: E402,F401
from image_files import bmp_32bit, bmp_4bit, ico, png_rgb, png_rgba, xpm  # noqa: E402,F401
from pointers import POINTERS, pointers_header  # noqa: E402,F401
from sky import SKY_SHOWN, SKY_SIZE, draw_sky  # noqa: E402

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent


# ---------------------------------------------------------------- contact sheet

SHEET_BACK, TILE_BACK, MARK = rgb("#9a9a9a"), rgb("#c8c8c8"), rgb("#e0201c")


def contact_sheet(sky_palette, sky_rows, pointers, icons):
    """The sky at full size with the shown part framed in red; under it the
    pointers at 4 x, red marks on the tile's edges pointing at each hot spot;
    then the XPM icon at 4 x and the icon at every size at 1 x."""
    gap, pad = 24, 8
    rows = [[(image, 4, hot) for image, hot in pointers],
            [(icons[32], 4, None)] + [(icons[size], 1, None) for size in ICON_SIZES]]

    def side(image, scale):
        return image.width * scale + 2 * pad

    def row_width(row):
        return sum(side(image, scale) + gap for image, scale, _ in row) - gap

    def row_height(row):
        return max(side(image, scale) for image, scale, _ in row)

    width = max(SKY_SIZE[0], max(map(row_width, rows))) + 2 * gap
    height = gap + SKY_SIZE[1] + sum(row_height(row) + gap for row in rows) + gap
    sheet = Canvas(width, height, SHEET_BACK)

    left, top = (width - SKY_SIZE[0]) // 2, gap
    for y, row in enumerate(sky_rows):
        sheet.px[top + y][left:left + SKY_SIZE[0]] = [sky_palette[i] for i in row]
    sheet.paint(rect(left - 1, top - 1, left + SKY_SHOWN[0] + 1, top + SKY_SHOWN[1] + 1)
                - rect(left, top, left + SKY_SHOWN[0], top + SKY_SHOWN[1]), MARK)

    y = gap + SKY_SIZE[1] + gap
    for row in rows:
        x = (width - row_width(row)) // 2
        for image, scale, hot in row:
            tile = side(image, scale)
            tile_top = y + (row_height(row) - tile) // 2
            sheet.paint(rect(x, tile_top, x + tile, tile_top + tile), TILE_BACK)
            sheet.put(image, x + pad, tile_top + pad, scale)
            if hot:
                hx, hy = x + pad + hot[0] * scale, tile_top + pad + hot[1] * scale
                sheet.paint(rect(hx, tile_top, hx + scale, tile_top + pad - 2), MARK)
                sheet.paint(rect(x, hy, x + pad - 2, hy + scale), MARK)
            x += tile + gap
        y += row_height(row) + gap
    return png_rgb(sheet)


# ---------------------------------------------------------------- main

def draw_all():
    """Every output file, as {path relative to the project: bytes}."""
    sky_png, sky_palette, sky_rows = draw_sky()
    pointers = {name: draw() for name, draw in POINTERS.items()}
    icons = {size: draw_icon(size) for size in sorted(set(ICON_SIZES) | set(WINDOWS_ICON_SIZES))}
    files = {"assets/sky.png": sky_png}
    for name, (canvas, hot) in pointers.items():
        files[f"assets/{name}.xpm"] = xpm(name, canvas, hot)
    files["assets/pointers.h"] = pointers_header({name: hot for name, (_, hot) in pointers.items()})
    files["assets/icon.xpm"] = xpm("icon", icons[32])
    for size in ICON_SIZES:
        files[f"assets/icon-{size}.png"] = png_rgba(icons[size])
    files["assets/jiajian.ico"] = ico(windows_icon(icons))
    files["docs/images.png"] = contact_sheet(sky_palette, sky_rows, pointers.values(), icons)
    return files


def write_all(files, root):
    for name, data in files.items():
        target = root / name
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_bytes(data)


# ---------------------------------------------------------------- check

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def same_png(a, b, image_module):
    """Whether two PNG files hold the same picture: size, mode, palette,
    transparency and every pixel, however each was compressed."""
    first, second = (image_module.open(io.BytesIO(data)) for data in (a, b))
    return (first.size == second.size and first.mode == second.mode
            and first.getpalette() == second.getpalette()
            and first.info.get("transparency") == second.info.get("transparency")
            and first.tobytes() == second.tobytes())


def same_ico(a, b, image_module):
    """Whether two icon files hold the same images in the same order: the
    directory's fields, the classic images byte for byte and the PNG ones by
    what they show."""
    def entries(data):
        reserved, kind, count = struct.unpack_from("<HHH", data)
        found = []
        for n in range(count):
            fields = struct.unpack_from("<BBBBHHII", data, 6 + 16 * n)
            size, offset = fields[6], fields[7]
            found.append((fields[:6], data[offset:offset + size]))
        return (reserved, kind), found

    (head_a, list_a), (head_b, list_b) = entries(a), entries(b)
    if head_a != head_b or len(list_a) != len(list_b):
        return False
    for (fields_a, image_a), (fields_b, image_b) in zip(list_a, list_b):
        if fields_a != fields_b:
            return False
        if image_a.startswith(PNG_SIGNATURE) and image_b.startswith(PNG_SIGNATURE):
            if not same_png(image_a, image_b, image_module):
                return False
        elif image_a != image_b:
            return False
    return True


def same_content(name, ours, theirs, image_module):
    try:
        if name.endswith(".png"):
            return same_png(ours, theirs, image_module)
        if name.endswith(".ico"):
            return same_ico(ours, theirs, image_module)
    except (OSError, ValueError, struct.error):
        return False        # not a readable image at all
    return ours == theirs


def check(files):
    """The names of the files in the tree that differ from a fresh drawing."""
    try:
        from PIL import Image
    except ImportError:
        print("make_images.py --check reads PNG files with Pillow: install python3-pil "
              "(tools/setup.sh does)", file=sys.stderr)
        return None
    return [name for name, data in files.items()
            if not (ROOT / name).is_file() or not same_content(name, (ROOT / name).read_bytes(), data, Image)]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true",
                        help="fail when a file in the tree differs from a fresh drawing")
    args = parser.parse_args()
    files = draw_all()
    if not args.check:
        write_all(files, ROOT)
        return 0
    stale = check(files)
    if stale is None:
        return 1
    for name in stale:
        print(f"{name} differs from what make_images.py draws; run it and commit the result", file=sys.stderr)
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())
