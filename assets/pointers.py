"""The four pointer images (brush, pen, rulers, exit) and pointers.h, which
gives each one's hot spot."""

import math

from drawing import Canvas, axis, band, capsule, disc, path, polygon, rect, rgb


# ---------------------------------------------------------------- colours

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
