#!/usr/bin/env python3
"""Draws resources/bitmaps/appicon.png and mapicon.png, the icons of the
main window and of a map window: a central topic with four branches.

Run: /usr/bin/python3 tools/art/appicon.py [output folder]
"""

import sys
from pathlib import Path

from PIL import Image, ImageDraw

SIZE = 32


def draw(centre_fill, branch_fill):
    image = Image.new("RGBA", (SIZE, SIZE), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    ends = [(5, 6), (26, 6), (5, 25), (26, 25)]
    for x, y in ends:
        d.line([(16, 16), (x, y)], fill=(90, 90, 90, 255), width=2)
    for x, y in ends:
        d.rectangle([(x - 4, y - 3), (x + 4, y + 3)], outline=(0, 0, 0, 255), fill=branch_fill)
    d.ellipse([(8, 11), (24, 21)], outline=(0, 0, 0, 255), fill=centre_fill)
    return image


def main():
    root = Path(__file__).resolve().parents[2]
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else root / "resources" / "bitmaps"
    draw((255, 210, 0, 255), (80, 140, 255, 255)).save(folder / "appicon.png", "PNG", optimize=False)
    draw((255, 255, 255, 255), (255, 210, 0, 255)).save(folder / "mapicon.png", "PNG", optimize=False)


if __name__ == "__main__":
    main()
