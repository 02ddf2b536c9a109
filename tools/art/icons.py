#!/usr/bin/env python3
"""Draws resources/bitmaps/linkicon.png and noteicon.png, the markers shown
beside a topic's text (bitmap resources 478 and 409).

linkicon.png is 20 x 20: the cell at x 0..9 is the mask (black where the
marker is, white elsewhere), the cell at x 10..19 the marker in colour on
black, so that the painter's AND of the mask and OR of the picture leave
the page untouched around it. Rows 0..9 hold a folder (links to files and
pages), rows 10..19 a globe (Internet links).

noteicon.png is 10 x 10 and copied as it is: a green letter T on white.

Run: python3 tools/art/icons.py [output folder]
"""

import sys
from pathlib import Path

from PIL import Image

SIZE = 10
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)


def folder(x, y):
    """A closed folder with its tab at the top left; the pixel's colour or None."""
    edge, body, tab = (150, 100, 10), (250, 200, 60), (230, 170, 40)
    if y == 1 and 1 <= x <= 3:
        return edge
    if y == 2 and x in (0, 4):
        return edge
    if y == 2 and 1 <= x <= 3:
        return tab
    if 3 <= y <= 8 and 0 <= x <= 9:
        return edge if x in (0, 9) or y in (3, 8) else body
    return None


def globe(x, y):
    dx, dy = x - 4.5, y - 4.5
    d2 = dx * dx + dy * dy
    if d2 > 4.6 * 4.6:
        return None
    if d2 > 3.6 * 3.6 or abs(dx) < 0.6 or abs(dy) < 0.6 or abs(abs(dx) - 2.5) < 0.5:
        return (0, 90, 40)
    return (60, 160, 255)


def draw_link():
    image = Image.new("RGB", (2 * SIZE, 2 * SIZE), BLACK)
    for top, shape in ((0, folder), (SIZE, globe)):
        for y in range(SIZE):
            for x in range(SIZE):
                colour = shape(x, y)
                image.putpixel((x, top + y), WHITE if colour is None else BLACK)
                image.putpixel((SIZE + x, top + y), BLACK if colour is None else colour)
    return image


def draw_note():
    green = (0, 150, 0)
    image = Image.new("RGB", (SIZE, SIZE), WHITE)
    for y in range(SIZE):
        for x in range(SIZE):
            bar = y in (1, 2) and 1 <= x <= 8
            stem = 3 <= y <= 8 and x in (4, 5)
            if bar or stem:
                image.putpixel((x, y), green)
    return image


def main():
    root = Path(__file__).resolve().parents[2]
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else root / "resources" / "bitmaps"
    out.mkdir(parents=True, exist_ok=True)
    draw_link().save(out / "linkicon.png", "PNG", optimize=False)
    draw_note().save(out / "noteicon.png", "PNG", optimize=False)


if __name__ == "__main__":
    main()
