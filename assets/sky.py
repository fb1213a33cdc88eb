"""The results window's sky (sky.png): a gradient with clouds, in 256
colours."""

import math
import random

from drawing import mix, rgb
from image_files import png

SEED = 20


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
