"""The program's icon at every size: the desktops' PNG files, the XPM of
the windows' title bars and the entries of the Windows icon."""

from drawing import Canvas, arc, capsule, disc, ellipse, rgb, rounded_rect
from image_files import bmp_32bit, bmp_4bit, png_rgba


# ---------------------------------------------------------------- colours

CARD, CARD_EDGE, CARD_LINE = rgb("#fbfaf4"), rgb("#55607a"), rgb("#b9c0cf")
FACE, FACE_EDGE, FACE_FEATURE, CHEEK = rgb("#ffd23c"), rgb("#c8841c"), rgb("#3a2414"), rgb("#ff8fa8")
PINK, PINK_EDGE = rgb("#ff4fa3"), rgb("#a3145d")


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
