#!/usr/bin/python3
"""Writes the results window's sky picture as C++ data: its 256-colour
palette and its pixels, one byte a pixel, rows from the top.

    make_sky.py assets/sky.png sky_picture.cpp
"""

import sys

from PIL import Image


def main(source, output):
    image = Image.open(source)
    if image.mode != "P":
        raise SystemExit(f"{source}: an 8-bit palette picture is expected, not mode {image.mode}")
    width, height = image.size
    palette = image.getpalette()
    palette += [0] * (768 - len(palette))
    colours = [(palette[3 * i] << 16) | (palette[3 * i + 1] << 8) | palette[3 * i + 2] for i in range(256)]
    pixels = image.tobytes()
    with open(output, "w", encoding="utf-8") as out:
        out.write("// Written by make_sky.py from assets/sky.png at build time.\n")
        out.write('#include "images.h"\n\nnamespace jiajian::win32 {\nnamespace {\n\n')
        out.write("constexpr std::uint32_t kPalette[256] = {\n")
        for row in range(0, 256, 8):
            out.write("    " + ", ".join(f"0x{c:06x}" for c in colours[row:row + 8]) + ",\n")
        out.write("};\n\n")
        out.write(f"constexpr std::uint8_t kPixels[{width * height}] = {{\n")
        for start in range(0, len(pixels), 32):
            out.write("    " + ",".join(str(b) for b in pixels[start:start + 32]) + ",\n")
        out.write("};\n\n}  // namespace\n\n")
        out.write(f"const IndexedPicture kSky{{{width}, {height}, kPalette, kPixels}};\n\n")
        out.write("}  // namespace jiajian::win32\n")


if __name__ == "__main__":
    main(*sys.argv[1:])
