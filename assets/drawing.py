"""What make_images.py draws with: colours, shapes and a canvas of RGBA
pixels. Standard library only."""

import math

CLEAR = (0, 0, 0, 0)


# ---------------------------------------------------------------- colours

def rgb(hex_text):
    """'#rrggbb' as an opaque RGBA tuple."""
    value = int(hex_text.lstrip("#"), 16)
    return (value >> 16, (value >> 8) & 255, value & 255, 255)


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
