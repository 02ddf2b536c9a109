#!/usr/bin/env python3
"""Draws resources/bitmaps/handles.png, the strip of selection-handle marks.

Rows of 16 x 16 cells, one row per kind of handle at y = 16 x n; in each row
the cell at x = 0 is the mask (black where the mark is, white elsewhere) and
the cell at x = 16 x state is the mark in that state's colour on black. The
painters combine the mask with AND and the picture with OR, so the black
around a mark leaves the page as it was. Every mark is centred on pixel
(8, 8) of its cell, where the painters put the handle's point.

Run: python3 tools/art/handles.py [output.png]
"""

import sys
from pathlib import Path

from PIL import Image

CELL = 16
CENTRE = 8
# State 1 primary selection, 2 secondary, 3 picked inside a group,
# 4 glued or marked, 5 active.
STATE_COLOURS = [
    (0, 200, 0),
    (0, 200, 220),
    (150, 150, 150),
    (230, 0, 0),
    (255, 0, 255),
]

NONE, EDGE, FILL = 0, 1, 2


def square(half, detail=None):
    """A filled square of side 2 x half + 1 with a black edge."""
    def shape(x, y):
        dx, dy = abs(x - CENTRE), abs(y - CENTRE)
        if max(dx, dy) > half:
            return NONE
        if max(dx, dy) == half:
            return EDGE
        if detail is not None and detail(x - CENTRE, y - CENTRE):
            return EDGE
        return FILL
    return shape


def hollow_square(half):
    """A frame two pixels wide: black outside, the state colour inside it."""
    def shape(x, y):
        d = max(abs(x - CENTRE), abs(y - CENTRE))
        if d > half or d < half - 2:
            return NONE
        return EDGE if d in (half, half - 2) else FILL
    return shape


def disc(radius, dot=False):
    """A filled circle with a black rim; dot adds a black centre pixel."""
    def shape(x, y):
        d2 = (x - CENTRE) ** 2 + (y - CENTRE) ** 2
        if d2 > radius * radius + radius:
            return NONE
        if d2 > (radius - 1) * (radius - 1) + (radius - 1):
            return EDGE
        if dot and d2 == 0:
            return EDGE
        return FILL
    return shape


def diamond(radius, dot=False):
    """A filled diamond with a black edge."""
    def shape(x, y):
        d = abs(x - CENTRE) + abs(y - CENTRE)
        if d > radius:
            return NONE
        if d == radius or (dot and d == 0):
            return EDGE
        return FILL
    return shape


def cross(half):
    """An X in the state colour, edged in black."""
    def core(x, y):
        dx, dy = x - CENTRE, y - CENTRE
        return max(abs(dx), abs(dy)) <= half and (abs(dx - dy) <= 0 or abs(dx + dy) <= 0)

    def shape(x, y):
        if core(x, y):
            return FILL
        for nx, ny in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)):
            if core(nx, ny):
                return EDGE
        return NONE
    return shape


def begin_detail(dx, dy):
    return abs(dx) == abs(dy) and abs(dx) <= 2


def end_detail(dx, dy):
    return (dx == 0 and abs(dy) <= 2) or (dy == 0 and abs(dx) <= 2)


def lock_detail(dx, dy):
    return abs(dx) == abs(dy)


def nested_square(dx, dy):
    return max(abs(dx), abs(dy)) == 2


# y offset of the row: the mark drawn there.
ROWS = {
    0: square(4),                        # resize handles
    16: square(4, begin_detail),         # begin point of a line
    32: square(4, end_detail),           # end point of a line
    48: square(3),                       # vertices of geometry rows
    64: disc(4),                         # rotation handles
    80: diamond(4),                      # control point of an arc
    96: disc(3),                         # control point of a line or spline
    112: disc(5, dot=True),              # rotation pin
    128: square(4, lock_detail),         # a handle that cannot be edited
    144: diamond(5, dot=True),           # control handles
    160: hollow_square(4),               # extra handles of shapes
    176: square(5, nested_square),       # line end glued to a whole shape
    224: cross(4),                       # connection points
}

WIDTH = CELL * (1 + len(STATE_COLOURS))
HEIGHT = CELL * 15


def draw():
    image = Image.new("RGB", (WIDTH, HEIGHT), (0, 0, 0))
    # Rows without a mark still get a mask that keeps the page untouched.
    for top in range(0, HEIGHT, CELL):
        shape = ROWS.get(top)
        for y in range(CELL):
            for x in range(CELL):
                kind = shape(x, y) if shape else NONE
                image.putpixel((x, top + y), (255, 255, 255) if kind == NONE else (0, 0, 0))
                for state, colour in enumerate(STATE_COLOURS, start=1):
                    image.putpixel((state * CELL + x, top + y), colour if kind == FILL else (0, 0, 0))
    return image


def main():
    root = Path(__file__).resolve().parents[2]
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else root / "resources" / "bitmaps" / "handles.png"
    out.parent.mkdir(parents=True, exist_ok=True)
    draw().save(out, "PNG", optimize=False)


if __name__ == "__main__":
    main()
