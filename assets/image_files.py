"""The file formats make_images.py writes: PNG, XPM and the Windows icon
(.ico, with its classic and its true-colour pictures). Nothing in them
changes from run to run."""

import struct
import zlib

from drawing import CLEAR, rgb


# ---------------------------------------------------------------- file formats

def png(width, height, colour_type, rows, palette=None):
    """A PNG file: colour_type 2 (RGB), 3 (palette) or 6 (RGBA); rows of bytes.
    No time stamp or other chunk that could change from run to run."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    body = zlib.compress(b"".join(b"\0" + bytes(row) for row in rows), 9)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + (chunk(b"PLTE", b"".join(bytes(c[:3]) for c in palette)) if palette else b"")
            + chunk(b"IDAT", body) + chunk(b"IEND", b""))


def png_rgba(canvas):
    return png(canvas.width, canvas.height, 6, ([v for c in row for v in c] for row in canvas.px))


def png_rgb(canvas):
    return png(canvas.width, canvas.height, 2, ([v for c in row for v in c[:3]] for row in canvas.px))


XPM_KEYS = ".#+@$%&*=-;:o~^x"


def xpm(name, canvas, hot=None):
    """A 32 x 32 (or any size) XPM of at most 16 colours, empty pixels as None."""
    keys = {CLEAR: " "}
    for row in canvas.px:
        for c in row:
            if c not in keys:
                assert c[3] == 255, f"{name}: a half-transparent pixel"
                keys[c] = XPM_KEYS[len(keys) - 1]
    assert len(keys) <= 16, f"{name}: {len(keys)} colours"
    values = f"{canvas.width} {canvas.height} {len(keys)} 1" + (f" {hot[0]} {hot[1]}" if hot else "")
    lines = [values] + [f"{k} c " + ("None" if c == CLEAR else "#%02x%02x%02x" % c[:3]) for c, k in keys.items()]
    lines += ["".join(keys[c] for c in row) for row in canvas.px]
    body = ",\n".join(f'"{line}"' for line in lines)
    return f"/* XPM */\nstatic const char *const {name}_xpm[] = {{\n{body}\n}};\n".encode()


def bmp_4bit(canvas):
    """A classic 16-colour icon image: header, palette, colour rows and the
    mask that marks empty pixels, both bottom row first."""
    palette = [rgb("#000000")] + sorted(canvas.colours() - {CLEAR, rgb("#000000")})
    assert len(palette) <= 16
    palette += [rgb("#000000")] * (16 - len(palette))
    index = {c: i for i, c in enumerate(palette)}
    index[CLEAR] = 0
    w, h = canvas.width, canvas.height
    colour_rows, mask_rows = [], []
    for row in reversed(canvas.px):
        nibbles = [index[c] for c in row] + [0] * (-w % 8)
        colour_rows.append(bytes(a << 4 | b for a, b in zip(nibbles[::2], nibbles[1::2])))
        bits = [c == CLEAR for c in row] + [True] * (-w % 32)
        mask_rows.append(bytes(sum(bit << (7 - i) for i, bit in enumerate(bits[n:n + 8]))
                               for n in range(0, len(bits), 8)))
    pixels = b"".join(colour_rows) + b"".join(mask_rows)
    header = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, 4, 0, len(pixels), 0, 0, 16, 0)
    return header + b"".join(bytes((c[2], c[1], c[0], 0)) for c in palette) + pixels


def bmp_32bit(canvas):
    """A true-colour icon image: header, BGRA rows with their alpha and the
    mask (empty where the picture is fully clear), both bottom row first.
    Windows draws by the alpha; the mask is for the few programs that don't."""
    w, h = canvas.width, canvas.height
    colour_rows, mask_rows = [], []
    for row in reversed(canvas.px):
        colour_rows.append(bytes(v for c in row for v in (c[2], c[1], c[0], c[3])))
        bits = [c[3] == 0 for c in row] + [True] * (-w % 32)
        mask_rows.append(bytes(sum(bit << (7 - i) for i, bit in enumerate(bits[n:n + 8]))
                               for n in range(0, len(bits), 8)))
    pixels = b"".join(colour_rows) + b"".join(mask_rows)
    header = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, 32, 0, len(pixels), 0, 0, 0, 0)
    return header + pixels


def ico(entries):
    """A Windows icon file; entries are (size, colour count, bits, image data)."""
    directory, images = b"", b""
    offset = 6 + 16 * len(entries)
    for size, colour_count, bits, data in entries:
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, colour_count, 0, 1, bits,
                                 len(data), offset + len(images))
        images += data
    return struct.pack("<HHH", 0, 1, len(entries)) + directory + images
