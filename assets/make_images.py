#!/usr/bin/python3
"""Draws every image of jiajian (加减) and writes it next to this script.

    /usr/bin/python3 assets/make_images.py           redraw all images
    /usr/bin/python3 assets/make_images.py --check   redraw into a temporary
        folder and fail, naming each file, when a file in the tree differs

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
import math
import random
import struct
import sys
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent
SEED = 20

CLEAR = (0, 0, 0, 0)


# ---------------------------------------------------------------- colours

def rgb(hex_text):
    """'#rrggbb' as an opaque RGBA tuple."""
    value = int(hex_text.lstrip("#"), 16)
    return (value >> 16, (value >> 8) & 255, value & 255, 255)


INK = rgb("#1c1c24")          # the outline every pointer wears
WHITE = rgb("#ffffff")

WOOD, WOOD_LIGHT = rgb("#a0612a"), rgb("#d79a55")
METAL, METAL_LIGHT, METAL_DARK = rgb("#9ea4ad"), rgb("#e4e8ee"), rgb("#5f6670")
GREEN, GREEN_LIGHT, GREEN_DARK = rgb("#2fae3a"), rgb("#8be36a"), rgb("#16702a")
GOLD, GOLD_LIGHT = rgb("#e0a823"), rgb("#ffe27a")
PEN_BLUE, PEN_BLUE_LIGHT, PEN_BLUE_DARK = rgb("#2457c5"), rgb("#6f9bf0"), rgb("#15306e")
YELLOW, YELLOW_LIGHT, AMBER = rgb("#f7cf2a"), rgb("#fff08a"), rgb("#e9a91c")
TICK = rgb("#4a3a12")
DOOR, DOOR_LIGHT, DOORWAY = rgb("#5b3a22"), rgb("#8a5a34"), rgb("#0e0e16")
FLOOR = rgb("#7a7f88")

CARD, CARD_EDGE, CARD_LINE = rgb("#fbfaf4"), rgb("#55607a"), rgb("#b9c0cf")
FACE, FACE_EDGE, FACE_FEATURE, CHEEK = rgb("#ffd23c"), rgb("#c8841c"), rgb("#3a2414"), rgb("#ff8fa8")
PINK, PINK_EDGE = rgb("#ff4fa3"), rgb("#a3145d")


def mix(a, b, t):
    """The colour a fraction t of the way from a to b, not yet rounded."""
    return tuple(x + (y - x) * t for x, y in zip(a, b))


# ---------------------------------------------------------------- shapes
#
# A shape is a region of the plane in pixel units (x to the right, y down,
# pixel (i, j) covering [i, i+1) x [j, j+1)): a bounding box and a test for a
# point. Pictures are painted by testing pixel centres, or many points inside
# each pixel when the edges are to be smooth.

class Shape:
    def __init__(self, box, inside):
        self.box = box            # x0, y0, x1, y1
        self.inside = inside      # (x, y) -> bool

    def __or__(self, other):
        a, b = self.box, other.box
        return Shape((min(a[0], b[0]), min(a[1], b[1]), max(a[2], b[2]), max(a[3], b[3])),
                     lambda x, y: self.inside(x, y) or other.inside(x, y))

    def __sub__(self, other):
        return Shape(self.box, lambda x, y: self.inside(x, y) and not other.inside(x, y))

    def scaled(self, k):
        return Shape(tuple(v * k for v in self.box), lambda x, y: self.inside(x / k, y / k))


def rect(x0, y0, x1, y1):
    return Shape((x0, y0, x1, y1), lambda x, y: x0 <= x < x1 and y0 <= y < y1)


def ellipse(cx, cy, rx, ry):
    return Shape((cx - rx, cy - ry, cx + rx, cy + ry),
                 lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1)


def disc(cx, cy, r):
    return ellipse(cx, cy, r, r)


def rounded_rect(x0, y0, x1, y1, r):
    inner = (x0 + r, y0 + r, x1 - r, y1 - r)

    def inside(x, y):
        dx = max(inner[0] - x, 0, x - inner[2])
        dy = max(inner[1] - y, 0, y - inner[3])
        return x0 <= x <= x1 and y0 <= y <= y1 and dx * dx + dy * dy <= r * r
    return Shape((x0, y0, x1, y1), inside)


def capsule(p, q, r):
    """A stroke of half-width r from p to q with round ends."""
    (px, py), (qx, qy) = p, q
    dx, dy = qx - px, qy - py
    length2 = dx * dx + dy * dy or 1e-9

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - px) * dx + (y - py) * dy) / length2))
        ex, ey = x - px - t * dx, y - py - t * dy
        return ex * ex + ey * ey <= r * r
    return Shape((min(px, qx) - r, min(py, qy) - r, max(px, qx) + r, max(py, qy) + r), inside)


def path(points, r):
    """A stroke through several points."""
    shape = capsule(points[0], points[1], r)
    for p, q in zip(points[1:], points[2:]):
        shape = shape | capsule(p, q, r)
    return shape


def polygon(points):
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    edges = list(zip(points, points[1:] + points[:1]))

    def inside(x, y):
        crossings = False
        for (ax, ay), (bx, by) in edges:
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                crossings = not crossings
        return crossings
    return Shape((min(xs), min(ys), max(xs), max(ys)), inside)


def arc(cx, cy, r, half_width, start, end):
    """A stroke along a circle from angle start to end, in degrees, clockwise
    on screen from three o'clock, with round ends."""
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        angle = (math.degrees(math.atan2(y - cy, x - cx)) - start) % 360
        return abs(d - r) <= half_width and angle <= (end - start) % 360
    band = Shape((cx - r - half_width, cy - r - half_width, cx + r + half_width, cy + r + half_width), inside)
    ends = [disc(cx + r * math.cos(math.radians(a)), cy + r * math.sin(math.radians(a)), half_width)
            for a in (start, end)]
    return band | ends[0] | ends[1]


def axis(tip, tail):
    """Coordinates along a long thing lying from tip to tail: (u, v) with u
    the distance from the tip and v the distance across, mapped to the plane."""
    dx, dy = tail[0] - tip[0], tail[1] - tip[1]
    length = math.hypot(dx, dy)
    dx, dy = dx / length, dy / length
    return lambda u, v: (tip[0] + u * dx - v * dy, tip[1] + u * dy + v * dx)


def band(place, rows):
    """The part of a long thing given by rows (u, v_from, v_to): its edges at
    each distance u from the tip, joined into a polygon."""
    return polygon([place(u, a) for u, a, _ in rows] + [place(u, b) for u, _, b in reversed(rows)])


# ---------------------------------------------------------------- canvas

class Canvas:
    """A picture as rows of RGBA tuples."""

    def __init__(self, width, height, fill=CLEAR):
        self.width, self.height = width, height
        self.px = [[fill] * width for _ in range(height)]

    def paint(self, shape, colour, samples=1):
        """Paint a shape; with samples > 1, each pixel tests samples x samples
        points and takes the colour in proportion to those inside."""
        x0, y0, x1, y1 = shape.box
        offsets = [(i + 0.5) / samples for i in range(samples)]
        for y in range(max(0, math.floor(y0)), min(self.height, math.ceil(y1) + 1)):
            row = self.px[y]
            for x in range(max(0, math.floor(x0)), min(self.width, math.ceil(x1) + 1)):
                hits = sum(shape.inside(x + u, y + v) for v in offsets for u in offsets)
                if hits:
                    row[x] = over(colour, row[x], hits / (samples * samples))

    def outline(self, colour):
        """Ring everything drawn with one pixel of colour, touching corners too."""
        drawn = {(x, y) for y in range(self.height) for x in range(self.width) if self.px[y][x][3]}
        for x, y in drawn:
            for nx in (x - 1, x, x + 1):
                for ny in (y - 1, y, y + 1):
                    if 0 <= nx < self.width and 0 <= ny < self.height and (nx, ny) not in drawn:
                        self.px[ny][nx] = colour

    def put(self, other, left=0, top=0, scale=1):
        """Lay another picture over this one, each of its pixels scale x scale."""
        for y, row in enumerate(other.px):
            for x, colour in enumerate(row):
                if colour[3]:
                    for ty in range(top + y * scale, top + (y + 1) * scale):
                        target = self.px[ty]
                        for tx in range(left + x * scale, left + (x + 1) * scale):
                            target[tx] = over(colour, target[tx])

    def colours(self):
        return {c for row in self.px for c in row}


def over(top, below, coverage=1.0):
    """top laid over below, top taken at a share coverage of its opacity."""
    a = top[3] / 255 * coverage
    b = below[3] / 255 * (1 - a)
    alpha = a + b
    if alpha == 0:
        return CLEAR
    return tuple(round((t * a + u * b) / alpha) for t, u in zip(top[:3], below[:3])) + (round(alpha * 255),)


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


# ---------------------------------------------------------------- the sky

SKY_SIZE = (640, 480)
SKY_SHOWN = (428, 315)             # the part the results window shows
SKY_TOP, SKY_BOTTOM = rgb("#2a63c8"), rgb("#b4dcfa")
CLOUD_TOP, CLOUD_BOTTOM = rgb("#eef2fc"), rgb("#ffffff")   # high clouds a touch bluer
SKY_LEVELS, CLOUD_LEVELS = 16, 16  # 16 x 16 = 256 palette entries
SHADE_DEPTH = 20                   # how far below a cloud's light is judged

# Clouds as (centre x, base y, width, height); the first three lie in the
# part the window shows.
CLOUDS = [(120, 105, 170, 62), (330, 190, 200, 70), (120, 285, 120, 40),
          (545, 75, 150, 50), (520, 330, 180, 60), (300, 430, 220, 60)]

BAYER = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]   # ordered dither thresholds


def cloud_puffs(rng, cx, base, width, height):
    """A cloud as round puffs along a flat base, the biggest in the middle."""
    puffs = []
    for _ in range(int(width / 12)):
        x = cx + rng.uniform(-0.5, 0.5) * width
        middle = 1 - abs(x - cx) / (width / 2)
        r = height * (0.25 + 0.4 * middle) * rng.uniform(0.8, 1.1)
        puffs.append((x, base - r * rng.uniform(0.6, 1.0), r))
    return puffs


def draw_sky():
    """Palette index = sky level x CLOUD_LEVELS + cloud level; a 4 x 4 ordered
    dither hides the steps between levels."""
    width, height = SKY_SIZE
    rng = random.Random(SEED)
    density = [[0.0] * width for _ in range(height)]
    for cx, base, w, h in CLOUDS:
        for px, py, r in cloud_puffs(rng, cx, base, w, h):
            reach = int(2.2 * r)
            xs = range(max(0, int(px) - reach), min(width, int(px) + reach))
            gx = [math.exp(-((x - px) / r) ** 2) for x in xs]
            for y in range(max(0, int(py) - reach), min(height, int(py) + reach)):
                gy = math.exp(-((y - py) / r) ** 2)
                # a cloud's underside fades fast below its base
                if y > base:
                    gy *= math.exp(-((y - base) / (0.25 * h)) ** 2)
                row = density[y]
                for x, g in zip(xs, gx):
                    row[x] += g * gy

    palette = []
    for s in range(SKY_LEVELS):
        down = s / (SKY_LEVELS - 1)
        clear, cloud = mix(SKY_TOP, SKY_BOTTOM, down), mix(CLOUD_TOP, CLOUD_BOTTOM, down)
        palette += [tuple(round(v) for v in mix(clear, cloud, c / (CLOUD_LEVELS - 1))) for c in range(CLOUD_LEVELS)]
    assert len(set(palette)) == 256, "two palette entries are the same colour"
    rows = []
    for y in range(height):
        sky_level = y / (height - 1) * (SKY_LEVELS - 1)
        row = []
        for x in range(width):
            # clouds are lit from above: greyer where little cloud lies below
            below = density[y + SHADE_DEPTH][x] if y + SHADE_DEPTH < height else 0.0
            cloud_level = (smoothstep(0.2, 1.1, density[y][x]) * (0.8 + 0.2 * smoothstep(0.0, 1.2, below))
                           * (CLOUD_LEVELS - 1))
            step = (BAYER[y % 4][x % 4] + 0.5) / 16
            row.append(min(SKY_LEVELS - 1, int(sky_level + step)) * CLOUD_LEVELS
                       + min(CLOUD_LEVELS - 1, int(cloud_level + step)))
        rows.append(row)
    return png(width, height, 3, rows, palette), palette, rows


def smoothstep(a, b, x):
    t = max(0.0, min(1.0, (x - a) / (b - a)))
    return t * t * (3 - 2 * t)


# ---------------------------------------------------------------- pointers
#
# Each pointer is drawn inside a one-pixel margin, then ringed with INK so it
# shows on light and dark controls alike. Each returns (canvas, hot spot).

def long_tool(parts, tip, tail):
    """A tool lying from tip to tail, given as (colour, rows) bands."""
    canvas = Canvas(32, 32)
    place = axis(tip, tail)
    for colour, rows in parts:
        canvas.paint(band(place, rows), colour)
    canvas.outline(INK)
    return canvas


def draw_brush():
    parts = [
        (WOOD, [(15, -2.3, 2.3), (36, -1.9, 1.9), (38, -1.0, 1.0)]),
        (WOOD_LIGHT, [(15, -1.9, -0.6), (35, -1.5, -0.5)]),
        (METAL, [(9.5, -3.2, 3.2), (15.5, -3.2, 3.2)]),
        (METAL_LIGHT, [(9.5, -2.6, -1.0), (15.5, -2.6, -1.0)]),
        (METAL_DARK, [(11.8, -3.2, 3.2), (13.4, -3.2, 3.2)]),
        (GREEN, [(0, -0.4, 0.4), (3, -2.0, 2.0), (6, -3.0, 3.0), (10, -3.3, 3.3)]),
        (GREEN_LIGHT, [(2.5, -1.4, -0.2), (6, -2.4, -0.6), (10, -2.6, -0.8)]),
        (GREEN_DARK, [(3, 0.8, 2.0), (6, 1.4, 3.0), (10, 1.7, 3.3)]),
    ]
    return long_tool(parts, tip=(2.5, 29.5), tail=(30, 2)), (2, 29)


def draw_pen():
    parts = [
        (PEN_BLUE, [(12, -3.0, 3.0), (34, -3.0, 3.0), (36.5, -1.8, 1.8)]),
        (PEN_BLUE_LIGHT, [(12, -2.4, -1.2), (34, -2.4, -1.2)]),
        (PEN_BLUE_DARK, [(30, -3.0, 3.0), (34, -3.0, 3.0), (36.5, -1.8, 1.8)]),
        (GOLD, [(12, -3.0, 3.0), (13.5, -3.0, 3.0)]),
        (METAL_DARK, [(8, -2.4, 2.4), (12, -2.8, 2.8)]),
        (GOLD, [(0, -0.4, 0.4), (8, -2.6, 2.6)]),
        (GOLD_LIGHT, [(1.5, -0.9, -0.2), (7.5, -2.1, -0.5)]),
        (INK, [(0.6, -0.35, 0.35), (5.5, -0.35, 0.35)]),
    ]
    return long_tool(parts, tip=(2.5, 29.5), tail=(30, 2)), (2, 29)


def ruler(colour, light, tip, tail):
    """A ruler on a layer of its own: a band with ticks along one edge, longer
    every fourth one."""
    layer = Canvas(32, 32)
    place = axis(tip, tail)
    length = math.dist(tip, tail)
    layer.paint(band(place, [(0, -3.4, 3.4), (length, -3.4, 3.4)]), colour)
    layer.paint(band(place, [(0, 1.8, 3.4), (length, 1.8, 3.4)]), light)
    step = math.sqrt(2) * 1.5
    for n in range(1, int(length / step)):
        depth = 3.0 if n % 4 == 0 else 1.6
        layer.paint(capsule(place(n * step, -3.4), place(n * step, -3.4 + depth), 0.5), TICK)
    layer.outline(INK)
    return layer


def draw_rulers():
    canvas = Canvas(32, 32)
    canvas.put(ruler(AMBER, YELLOW, tip=(29.5, 2.5), tail=(2.5, 29.5)))
    canvas.put(ruler(YELLOW, YELLOW_LIGHT, tip=(2.5, 2.5), tail=(29.5, 29.5)))
    return canvas, (1, 1)


def draw_exit():
    canvas = Canvas(32, 32)
    canvas.paint(rect(12, 2, 30, 30), DOOR)
    canvas.paint(rect(15, 5, 27, 30), DOORWAY)
    canvas.paint(polygon([(27, 5), (30, 2), (30, 30), (27, 30)]), DOOR_LIGHT)
    canvas.paint(rect(1, 29, 31, 30), FLOOR)
    canvas.outline(INK)

    person = Canvas(32, 32)
    limb = 1.05
    for stroke in ([(17.5, 11.5), (15.5, 19)],                       # body
                   [(15.5, 19), (12.5, 23.5), (8.5, 27.5)],          # front leg
                   [(15.5, 19), (18, 24), (21.5, 27)],               # back leg
                   [(17, 12.5), (13.5, 15.5), (11, 14.5)],           # front arm
                   [(17, 12.5), (20, 16.5), (22.5, 18)]):            # back arm
        person.paint(path(stroke, limb), WHITE)
    person.paint(disc(18.5, 7.5, 2.6), WHITE)
    person.outline(INK)
    canvas.put(person)
    return canvas, (11, 1)


POINTERS = {"brush": draw_brush, "pen": draw_pen, "rulers": draw_rulers, "exit": draw_exit}


def pointers_header(hot_spots):
    entries = "\n".join(
        f'inline constexpr PointerImage k{name.capitalize()}{{":/assets/{name}.xpm", {x}, {y}}};'
        for name, (x, y) in hot_spots.items())
    return f"""#pragma once

// The pointer images the windows show over their controls: a Qt resource path
// and the pixel that points, counted from the image's top-left corner.
// Written by make_images.py together with the images; redraw them with it.

namespace jiajian {{

struct PointerImage {{
    const char* resource;
    int hotX;
    int hotY;
}};

{entries}

}}  // namespace jiajian
""".encode()


# ---------------------------------------------------------------- the icon

# Every size the desktops look up in the hicolor theme.
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
# Every size Windows takes from a program's icon: the small icon (16) and the
# large one (32) at 100, 125, 150 and 200 % (20, 24, 40, 48, 64), and 256 for
# Explorer's biggest views, which it scales down for the sizes in between.
WINDOWS_ICON_SIZES = (16, 20, 24, 32, 40, 48, 64, 256)


def windows_icon(icons):
    """The .ico entries, smallest first. The 32 is the 16-colour picture of
    icon.xpm, as it always was; 256 is stored as PNG, which Windows reads
    from Vista on, and keeps the file small; the others are 32-bit pictures."""
    entries = []
    for size in WINDOWS_ICON_SIZES:
        if size == 32:
            entries.append((32, 16, 4, bmp_4bit(icons[32])))
        elif size == 256:
            entries.append((256, 0, 32, png_rgba(icons[256])))
        else:
            entries.append((size, 0, 32, bmp_32bit(icons[size])))
    return entries


def draw_icon(size):
    """A face on a card with a pink question mark beside it, laid out on a
    32-unit grid. At 32 pixels, the size of the XPM, the edges are hard and
    the lines one pixel wide; at every other size the edges are smooth and
    the lines 0.6 units, but never thinner than 0.7 of a pixel, so the small
    icons keep their outlines."""
    canvas = Canvas(size, size)
    k = size / 32
    hard = size == 32
    samples = 1 if hard else 4
    line = 1.0 if hard else max(0.6, 0.7 / k)

    def paint(shape, colour):
        canvas.paint(shape.scaled(k), colour, samples)

    # the card, with two lines of writing under the face
    paint(rounded_rect(1, 3, 20, 30, 2.5), CARD_EDGE)
    paint(rounded_rect(1 + line, 3 + line, 20 - line, 30 - line, 2.5 - line), CARD)
    for y in (24, 26.5):
        paint(capsule((5, y), (16, y), 0.55 * line + 0.3), CARD_LINE)

    # the face: eyes, rosy cheeks and a smile
    paint(disc(10.5, 13, 7), FACE_EDGE)
    paint(disc(10.5, 13, 7 - line), FACE)
    for side in (-1, 1):
        paint(ellipse(10.5 + 2.5 * side, 11, 0.9, 1.2), FACE_FEATURE)
        paint(disc(10.5 + 4.5 * side, 15, 1.2), CHEEK)
    paint(arc(10.5, 13, 3.8, 0.6, 35, 145), FACE_FEATURE)

    # the question mark: a hook, a stem and a dot, each with a dark edge
    def question_mark(grow):
        hook = arc(25.5, 9, 3.5, 1.5 + grow, 180, 80)
        stem = capsule((26, 12.5), (25.5, 19), 1.5 + grow)
        return hook | stem | disc(25.5, 24.5, 1.8 + grow)
    paint(question_mark(line), PINK_EDGE)
    paint(question_mark(0), PINK)
    return canvas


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
