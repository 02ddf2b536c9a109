#!/usr/bin/env python3
"""Draws resources/bitmaps/fontglyphs.png, the glyphs of the font-name combo.

48 x 18: three 16 x 18 cells side by side, combined into a list item with a
bitwise AND, so white leaves the item as it was and every other colour
darkens it. The cell at x = 0 marks a font built into the printer (a small
printer), the cell at x = 16 a TrueType font (two overlapping T letters),
the cell at x = 32 a font a document names that is not installed (a red
cross). Only colours of the 16-colour palette are used, and the picture is
stored with that palette.

Run: python3 tools/art/fontglyphs.py [output.png]
"""

import sys
from pathlib import Path

from PIL import Image

CELL_WIDTH = 16
CELL_HEIGHT = 18

# The 16 colours of the classic palette, in its order.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
COLOURS = {
    ".": (255, 255, 255),
    "K": (0, 0, 0),
    "G": (128, 128, 128),
    "S": (192, 192, 192),
    "B": (0, 0, 128),
    "R": (255, 0, 0),
    "M": (128, 0, 0),
}

# Each cell row by row; rows shorter than the cell are padded with white.
PRINTER = [
    "",
    "",
    "",
    "     KKKKKK",
    "     K....K",
    "     K.KK.K",
    "     K....K",
    "   KKKKKKKKKK",
    "  KSSSSSSSSSSK",
    "  KSSSSSSSSGSK",
    "  KSSSSSSSSSSK",
    "  KGGGGGGGGGGK",
    "  KGKKKKKKKKGK",
    "  KKK......KKK",
    "     K....K",
    "     KKKKKK",
]
TRUETYPE = [
    "",
    "",
    "",
    "",
    " GGGGGGG",
    " GGGGGGG",
    " G  GG  G",
    "    GG",
    "    GGBBBBBBB",
    "    GGBBBBBBB",
    "    GGB  BB  B",
    "   GGGG  BB",
    "         BB",
    "         BB",
    "         BB",
    "        BBBB",
]
MISSING = [
    "",
    "",
    "",
    "  RM       MR",
    "  MRR     RRM",
    "   MRR   RRM",
    "    MRR RRM",
    "     MRRRM",
    "      RRR",
    "     MRRRM",
    "    MRR RRM",
    "   MRR   RRM",
    "  MRR     RRM",
    "  RM       MR",
]
CELLS = [PRINTER, TRUETYPE, MISSING]


def colour_at(cell, x, y):
    rows = CELLS[cell]
    if y >= len(rows) or x >= len(rows[y]):
        return COLOURS["."]
    mark = rows[y][x]
    return COLOURS["." if mark == " " else mark]


def draw():
    image = Image.new("P", (CELL_WIDTH * len(CELLS), CELL_HEIGHT))
    image.putpalette([channel for colour in PALETTE for channel in colour])
    for cell in range(len(CELLS)):
        for y in range(CELL_HEIGHT):
            for x in range(CELL_WIDTH):
                image.putpixel((cell * CELL_WIDTH + x, y), PALETTE.index(colour_at(cell, x, y)))
    return image


def main():
    root = Path(__file__).resolve().parents[2]
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else root / "resources" / "bitmaps" / "fontglyphs.png"
    out.parent.mkdir(parents=True, exist_ok=True)
    draw().save(out, "PNG", bits=4, optimize=False)


if __name__ == "__main__":
    main()
