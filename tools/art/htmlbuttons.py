#!/usr/bin/env python3
"""Draws resources/bitmaps/htmlback.png and htmlnext.png, the navigation
buttons of exported web pages.

32 x 32 pixels in a few flat colours: a rounded grey-blue button with a
white arrow pointing left (back) or right (next).

Run: /usr/bin/python3 tools/art/htmlbuttons.py [output-folder]
"""

import sys
from pathlib import Path

from PIL import Image, ImageDraw

SIZE = 32
BACKGROUND = (255, 255, 255)
FACE = (70, 110, 160)
EDGE = (40, 70, 110)
ARROW = (255, 255, 255)


def button(pointing_left):
    image = Image.new("RGB", (SIZE, SIZE), BACKGROUND)
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle((1, 1, SIZE - 2, SIZE - 2), radius=7, fill=FACE, outline=EDGE, width=2)
    if pointing_left:
        arrow = [(8, 16), (17, 8), (17, 13), (24, 13), (24, 19), (17, 19), (17, 24)]
    else:
        arrow = [(23, 16), (14, 8), (14, 13), (7, 13), (7, 19), (14, 19), (14, 24)]
    draw.polygon(arrow, fill=ARROW)
    return image


def main():
    default = Path(__file__).resolve().parents[2] / "resources" / "bitmaps"
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else default
    button(True).save(folder / "htmlback.png")
    button(False).save(folder / "htmlnext.png")


if __name__ == "__main__":
    main()
