#!/usr/bin/env python3
"""Draws resources/bitmaps/checkboxes.png, the strip of check-box images.

33 x 11: three 11 x 11 cells side by side, copied as they are. The cell at
x = 0 is an empty box (a black frame around white), the cell at x = 11 the
same box with a black tick, the cell at x = 22 a disabled box (a grey frame
around light grey) with a grey tick. Only colours of the 16-colour palette
are used, and the picture is stored with that palette.

Run: python3 tools/art/checkboxes.py [output.png]
"""

import sys
from pathlib import Path

from PIL import Image

CELL = 11
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
GREY = (128, 128, 128)
SILVER = (192, 192, 192)

# The tick inside the frame, its top-left at (2, 2) of the cell.
TICK = [
    "......X",
    ".....XX",
    "X...XXX",
    "XX.XXX.",
    "XXXXX..",
    ".XXX...",
    "..X....",
]
TICK_ORIGIN = 2

# (frame, inside, tick or None) of each cell, left to right.
CELLS = [
    (BLACK, WHITE, None),
    (BLACK, WHITE, BLACK),
    (GREY, SILVER, GREY),
]

# The 16 colours of the classic palette, in its order.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]


def colour_at(cell, x, y):
    frame, inside, tick = CELLS[cell]
    if x in (0, CELL - 1) or y in (0, CELL - 1):
        return frame
    tx, ty = x - TICK_ORIGIN, y - TICK_ORIGIN
    if tick is not None and 0 <= ty < len(TICK) and 0 <= tx < len(TICK[ty]) and TICK[ty][tx] == "X":
        return tick
    return inside


def draw():
    image = Image.new("P", (CELL * len(CELLS), CELL))
    image.putpalette([channel for colour in PALETTE for channel in colour])
    for cell in range(len(CELLS)):
        for y in range(CELL):
            for x in range(CELL):
                image.putpixel((cell * CELL + x, y), PALETTE.index(colour_at(cell, x, y)))
    return image


def main():
    root = Path(__file__).resolve().parents[2]
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else root / "resources" / "bitmaps" / "checkboxes.png"
    out.parent.mkdir(parents=True, exist_ok=True)
    draw().save(out, "PNG", bits=4, optimize=False)


if __name__ == "__main__":
    main()
