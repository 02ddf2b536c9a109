#!/usr/bin/env python3
"""Draws resources/bitmaps/linkicon.png and noteicon.png, the icons shown
beside a topic's text.

linkicon.png is 20 x 20: the cell at x 0..9 is the mask (black where the
icon is, white elsewhere), the cell at x 10..19 the icon in colour on
black, so that the painter's AND of the mask and OR of the picture leave
the page untouched around it. Rows 0..9 hold the plain link (two chain
links), rows 10..19 the Internet link (a globe).

noteicon.png is 10 x 10 and copied as it is: a yellow note with ruled
lines and a folded corner.

Run: python3 tools/art/icons.py [output folder]
"""

import sys
from pathlib import Path

from PIL import Image

SIZE = 10
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)


def chain(x, y):
    """Two slanted links; answers the colour of the pixel or None."""
    # Each link is a ring around a 2-pixel slot along the diagonal.
    for cx, cy in ((3, 6), (6, 3)):
        dx, dy = x - cx, y - cy
        u, v = dx + dy, dx - dy  # along and across the diagonal
        if abs(u) <= 3 and abs(v) <= 2:
            if abs(u) <= 1 and abs(v) <= 0:
                return None
            return (0, 60, 200) if abs(u) == 3 or abs(v) == 2 else (90, 150, 255)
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
    for top, shape in ((0, chain), (SIZE, globe)):
        for y in range(SIZE):
            for x in range(SIZE):
                colour = shape(x, y)
                image.putpixel((x, top + y), WHITE if colour is None else BLACK)
                image.putpixel((SIZE + x, top + y), BLACK if colour is None else colour)
    return image


def draw_note():
    paper, edge, rule = (255, 240, 120), (120, 100, 20), (150, 130, 60)
    image = Image.new("RGB", (SIZE, SIZE), WHITE)
    for y in range(SIZE):
        for x in range(SIZE):
            folded = x + (SIZE - 1 - y) >= SIZE + 5
            if folded:
                colour = WHITE if x + (SIZE - 1 - y) > SIZE + 5 else edge
            elif x in (0, SIZE - 1) or y in (0, SIZE - 1):
                colour = edge
            elif y in (3, 5, 7) and 2 <= x <= 7:
                colour = rule
            else:
                colour = paper
            image.putpixel((x, y), colour)
    return image


def main():
    root = Path(__file__).resolve().parents[2]
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else root / "resources" / "bitmaps"
    out.mkdir(parents=True, exist_ok=True)
    draw_link().save(out / "linkicon.png", "PNG", optimize=False)
    draw_note().save(out / "noteicon.png", "PNG", optimize=False)


if __name__ == "__main__":
    main()
