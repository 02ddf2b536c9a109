#!/usr/bin/env python3
"""Draws resources/bitmaps/ftpbookmarks.png, the picture of the FTP
dialog's Bookmarks button.

One image 29 x 16 pixels: a red bookmark ribbon hanging over a small open
book, with a black drop-down triangle at the right. Black (0, 0, 0) is the
transparent colour, so the drawing's own outlines are a dark grey.

Run: /usr/bin/python3 tools/art/ftpbookmarks.py [output-folder]
"""

import sys
from pathlib import Path

from PIL import Image, ImageDraw

WIDTH, HEIGHT = 29, 16
MASK = (0, 0, 0)
OUTLINE = (48, 48, 48)
PAGE = (255, 255, 240)
COVER = (40, 80, 160)
RIBBON = (200, 30, 30)
ARROW = (16, 16, 16)


def picture():
    image = Image.new("RGB", (WIDTH, HEIGHT), MASK)
    draw = ImageDraw.Draw(image)
    # The open book: a cover and two pages meeting at the spine.
    draw.rectangle((1, 3, 19, 14), fill=COVER, outline=OUTLINE)
    draw.rectangle((2, 4, 9, 12), fill=PAGE, outline=OUTLINE)
    draw.rectangle((11, 4, 18, 12), fill=PAGE, outline=OUTLINE)
    for y in (6, 8, 10):
        draw.line((3, y, 8, y), fill=(160, 160, 160))
        draw.line((12, y, 17, y), fill=(160, 160, 160))
    # The ribbon over the right page, cut into a swallowtail.
    draw.polygon([(13, 0), (16, 0), (16, 11), (14, 9), (13, 11)], fill=RIBBON, outline=OUTLINE)
    # The drop-down triangle: the button opens a menu.
    draw.polygon([(22, 6), (28, 6), (25, 10)], fill=(250, 250, 250), outline=OUTLINE)
    return image


def main():
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "resources" / "bitmaps"
    picture().save(folder / "ftpbookmarks.png")


if __name__ == "__main__":
    main()
