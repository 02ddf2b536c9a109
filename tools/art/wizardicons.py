#!/usr/bin/env python3
"""Draws the icon strips of the branch wizard and the brainstorming dialog.

resources/bitmaps/branchwizard.png: 64 x 16, four 16-pixel icons in the
order Add topic to list, Remove topic, Up, Down.
resources/bitmaps/brainstorm.png: 384 x 32, twelve 32-pixel icons in the
order Add Topic, Add Subtopic, Remove Topic, Start Timer, Generate Map,
Move Branch Right, Move Branch Left, Move Branch Up, Move Branch Down,
Open Outline, Save Outline, Close.
Light grey (192, 192, 192) is the transparent colour of both strips.

Run: python3 tools/art/wizardicons.py [output folder]
"""

import sys
from pathlib import Path

from PIL import Image, ImageDraw

SILVER = (192, 192, 192)
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
GREEN = (0, 128, 0)
RED = (192, 0, 0)
BLUE = (0, 0, 160)
YELLOW = (255, 224, 64)
GREY = (96, 96, 96)


def arrow(draw, ox, size, direction, colour):
    """A filled arrow pointing left, right, up or down."""
    s = size
    m = s // 2
    q = s // 4
    shapes = {
        "right": [(ox + q, m - q // 2), (ox + m, m - q // 2), (ox + m, q), (ox + s - q // 2, m),
                  (ox + m, s - q), (ox + m, m + q // 2), (ox + q, m + q // 2)],
        "left": [(ox + s - q, m - q // 2), (ox + m, m - q // 2), (ox + m, q), (ox + q // 2, m),
                 (ox + m, s - q), (ox + m, m + q // 2), (ox + s - q, m + q // 2)],
        "up": [(ox + m - q // 2, s - q), (ox + m - q // 2, m), (ox + q, m), (ox + m, q // 2),
               (ox + s - q, m), (ox + m + q // 2, m), (ox + m + q // 2, s - q)],
        "down": [(ox + m - q // 2, q), (ox + m - q // 2, m), (ox + q, m), (ox + m, s - q // 2),
                 (ox + s - q, m), (ox + m + q // 2, m), (ox + m + q // 2, q)],
    }
    draw.polygon(shapes[direction], fill=colour, outline=BLACK)


def plus(draw, ox, size, colour, oy=0, scale=1.0):
    m = size // 2
    a = int(size * 0.3 * scale)
    t = max(1, size // 10)
    draw.rectangle([ox + m - a, oy + m - t, ox + m + a, oy + m + t], fill=colour)
    draw.rectangle([ox + m - t, oy + m - a, ox + m + t, oy + m + a], fill=colour)


def cross(draw, ox, size, colour):
    p = size // 4
    w = max(2, size // 8)
    draw.line([ox + p, p, ox + size - p, size - p], fill=colour, width=w)
    draw.line([ox + size - p, p, ox + p, size - p], fill=colour, width=w)


def topic_box(draw, ox, size, x, y, w, h):
    draw.rectangle([ox + x, y, ox + x + w, y + h], fill=WHITE, outline=BLACK)


def branch_wizard(path):
    s = 16
    image = Image.new("RGB", (4 * s, s), SILVER)
    draw = ImageDraw.Draw(image)
    plus(draw, 0, s, GREEN)
    cross(draw, s, s, RED)
    arrow(draw, 2 * s, s, "up", BLUE)
    arrow(draw, 3 * s, s, "down", BLUE)
    image.save(path)


def brainstorm(path):
    s = 32
    image = Image.new("RGB", (12 * s, s), SILVER)
    draw = ImageDraw.Draw(image)
    # Add Topic: a box with a plus beside it.
    topic_box(draw, 0, s, 3, 4, 18, 9)
    plus(draw, 8, s, GREEN, oy=6, scale=0.6)
    # Add Subtopic: a box, a line down to a smaller box with a plus.
    ox = s
    topic_box(draw, ox, s, 2, 3, 14, 8)
    draw.line([ox + 8, 11, ox + 8, 22, ox + 14, 22], fill=BLACK)
    topic_box(draw, ox, s, 14, 18, 10, 8)
    plus(draw, ox + 10, s, GREEN, oy=-8, scale=0.4)
    # Remove Topic.
    topic_box(draw, 2 * s, s, 4, 4, 18, 9)
    cross(draw, 2 * s + 6, s - 6, RED)
    # Start Timer: a clock.
    ox = 3 * s
    draw.ellipse([ox + 4, 4, ox + 27, 27], fill=WHITE, outline=BLACK, width=2)
    draw.line([ox + 16, 16, ox + 16, 8], fill=BLACK, width=2)
    draw.line([ox + 16, 16, ox + 22, 19], fill=RED, width=2)
    # Generate Map: a central shape with four branches.
    ox = 4 * s
    for x, y in ((4, 4), (22, 4), (4, 22), (22, 22)):
        draw.line([ox + 16, 16, ox + x + 3, y + 3], fill=GREEN, width=2)
        draw.rectangle([ox + x, y, ox + x + 6, y + 5], fill=WHITE, outline=BLACK)
    draw.ellipse([ox + 10, 11, ox + 22, 21], fill=YELLOW, outline=BLACK)
    arrow(draw, 5 * s, s, "right", BLUE)
    arrow(draw, 6 * s, s, "left", BLUE)
    arrow(draw, 7 * s, s, "up", BLUE)
    arrow(draw, 8 * s, s, "down", BLUE)
    # Open Outline: a folder.
    ox = 9 * s
    draw.polygon([(ox + 3, 9), (ox + 11, 9), (ox + 13, 12), (ox + 28, 12), (ox + 28, 26), (ox + 3, 26)],
                 fill=YELLOW, outline=BLACK)
    # Save Outline: a disk.
    ox = 10 * s
    draw.rectangle([ox + 4, 4, ox + 27, 27], fill=BLUE, outline=BLACK)
    draw.rectangle([ox + 9, 4, ox + 22, 12], fill=WHITE, outline=BLACK)
    draw.rectangle([ox + 8, 17, ox + 23, 27], fill=GREY, outline=BLACK)
    # Close: a door with an arrow out.
    ox = 11 * s
    draw.rectangle([ox + 6, 4, ox + 18, 28], fill=WHITE, outline=BLACK)
    draw.line([ox + 12, 16, ox + 27, 16], fill=RED, width=3)
    draw.polygon([(ox + 27, 16), (ox + 22, 11), (ox + 22, 21)], fill=RED)
    image.save(path)


def main():
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "resources" / "bitmaps"
    branch_wizard(folder / "branchwizard.png")
    brainstorm(folder / "brainstorm.png")


if __name__ == "__main__":
    main()
