#!/usr/bin/env python3
"""Draws the step pictures of the new-map assistant into resources/bitmaps/:

assistant_step<n>.png (150 x 350) shows the assistant's three steps as
stacked bands (pixels 0 to 112, 113 to 222 and 223 to 349 of the picture,
which the page shows 10 pixels in from its corner), each with its number
and its name; the band of step n is marked.

Run: /usr/bin/python3 tools/art/assistantsteps.py [output folder]
"""

import sys
from pathlib import Path

from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
SIZE = (150, 350)
BANDS = [
    (0, 112, "Create a main idea"),
    (113, 222, "Create topics"),
    (223, 349, "Choose branch style"),
]
QUIET = (214, 222, 232)
MARKED = (22, 58, 96)
INK = (40, 60, 90)


def draw(marked):
    image = Image.new("RGB", SIZE, (255, 255, 255))
    pen = ImageDraw.Draw(image)
    number_font = ImageFont.truetype(BOLD, 30)
    text_font = ImageFont.truetype(FONT, 12)
    for index, (top, bottom, name) in enumerate(BANDS):
        on = index == marked
        fill = MARKED if on else QUIET
        ink = (255, 255, 255) if on else INK
        pen.rectangle([4, top + 4, SIZE[0] - 5, bottom - 4], fill=fill)
        middle = (top + bottom) // 2
        pen.text((SIZE[0] // 2, middle - 14), str(index + 1), font=number_font, fill=ink, anchor="mm")
        pen.text((SIZE[0] // 2, middle + 18), name, font=text_font, fill=ink, anchor="mm")
    return image


def main():
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "resources" / "bitmaps"
    for step in range(3):
        draw(step).save(folder / f"assistant_step{step + 1}.png")


if __name__ == "__main__":
    main()
