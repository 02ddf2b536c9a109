#!/usr/bin/env python3
"""Draws the pictures of the splash window and the About box:
resources/bitmaps/splash.png (418 x 500), about.png (418 x 500, the About
box's background), about_roll.png (132 x 680, the About box's scrolling roll
of light text on a ground of exactly RGB 59, 162, 50) and the hand cursor
hand.png (32 x 32, hot spot at the finger tip, 10, 1).

Run: /usr/bin/python3 tools/art/splash.py [output folder]
"""

import math
import sys
from pathlib import Path

from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
ROLL_GROUND = (59, 162, 50)


def font(path, size):
    try:
        return ImageFont.truetype(path, size)
    except OSError:
        return ImageFont.load_default()


def gradient(size, top, bottom):
    image = Image.new("RGB", size)
    d = ImageDraw.Draw(image)
    for y in range(size[1]):
        t = y / max(size[1] - 1, 1)
        d.line([(0, y), (size[0], y)], fill=tuple(round(a + (b - a) * t) for a, b in zip(top, bottom)))
    return image


def mind_map(d, centre, radius, scale, line=(235, 235, 235), subline=(210, 210, 210)):
    """A central theme with six branches and a few subtopics."""
    cx, cy = centre
    colours = [(255, 196, 0), (90, 170, 255), (120, 220, 120), (255, 120, 120), (200, 150, 255), (255, 170, 90)]
    for i, colour in enumerate(colours):
        angle = math.pi * 2 * i / len(colours) + 0.3
        ex, ey = cx + math.cos(angle) * radius, cy + math.sin(angle) * radius
        d.line([(cx, cy), (ex, ey)], fill=line, width=max(2, round(3 * scale)))
        for k in (-1, 1):
            sub = angle + k * 0.35
            sx, sy = ex + math.cos(sub) * radius * 0.45, ey + math.sin(sub) * radius * 0.45
            d.line([(ex, ey), (sx, sy)], fill=subline, width=max(1, round(2 * scale)))
            r = 5 * scale
            d.ellipse([(sx - r, sy - r), (sx + r, sy + r)], fill=colour)
        w, h = 22 * scale, 11 * scale
        d.rounded_rectangle([(ex - w, ey - h), (ex + w, ey + h)], radius=round(5 * scale), fill=colour,
                            outline=(40, 40, 40), width=1)
    w, h = 48 * scale, 24 * scale
    d.ellipse([(cx - w, cy - h), (cx + w, cy + h)], fill=(255, 255, 255), outline=(40, 40, 40), width=2)


def splash():
    image = gradient((418, 500), (22, 58, 96), (10, 24, 44))
    d = ImageDraw.Draw(image)
    mind_map(d, (209, 200), 120, 1.2)
    d.text((209, 200), "Tessivo", font=font(BOLD, 18), fill=(20, 40, 70), anchor="mm")
    d.text((209, 400), "Tessivo", font=font(BOLD, 44), fill=(255, 255, 255), anchor="mm")
    d.text((209, 445), "Mind maps, drawn to measure", font=font(FONT, 16), fill=(190, 215, 240), anchor="mm")
    return image


def about():
    image = gradient((418, 500), (245, 250, 255), (205, 222, 240))
    d = ImageDraw.Draw(image)
    d.text((24, 28), "Tessivo", font=font(BOLD, 34), fill=(22, 58, 96))
    mind_map(d, (135, 215), 62, 0.7, line=(110, 130, 150), subline=(140, 160, 180))
    # The animation area (control 101 at 190, 45; 85 x 155 units) is framed
    # in the roll's green, so the roll sits in a band of its own colour.
    left, top = 190 * 1.5, 45 * 1.6
    d.rectangle([(left - 6, top - 6), (left + 133, top + 253)], outline=ROLL_GROUND, width=3)
    return image


def roll():
    image = Image.new("RGB", (132, 680), ROLL_GROUND)
    d = ImageDraw.Draw(image)
    lines = [
        ("Tessivo", BOLD, 16),
        ("", FONT, 8),
        ("A mind-map editor", FONT, 11),
        ("in which every topic,", FONT, 11),
        ("branch and line is a", FONT, 11),
        ("shape of a drawing", FONT, 11),
        ("engine driven by", FONT, 11),
        ("formulas.", FONT, 11),
        ("", FONT, 8),
        ("Topics arrange", FONT, 11),
        ("themselves; styles,", FONT, 11),
        ("notes, links and", FONT, 11),
        ("pictures go with", FONT, 11),
        ("them.", FONT, 11),
        ("", FONT, 8),
        ("Made by", BOLD, 11),
        ("the Tessivo team", FONT, 11),
        ("", FONT, 8),
        ("Thanks to everyone", FONT, 11),
        ("who tried it early", FONT, 11),
        ("and said what was", FONT, 11),
        ("missing.", FONT, 11),
    ]
    y = 24
    for text, face, size in lines:
        if text:
            d.text((66, y), text, font=font(face, size), fill=(240, 255, 235), anchor="mt")
        y += size + 8
    return image


def hand():
    image = Image.new("RGBA", (32, 32), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    outline, fill = (0, 0, 0, 255), (255, 255, 255, 255)
    # Pointing finger, three folded fingers, palm and thumb.
    d.rounded_rectangle([(8, 1), (12, 16)], radius=2, fill=fill, outline=outline)
    for x in (12, 16, 20):
        d.rounded_rectangle([(x, 9), (x + 4, 18)], radius=2, fill=fill, outline=outline)
    d.rounded_rectangle([(6, 15), (24, 28)], radius=4, fill=fill, outline=outline)
    d.polygon([(6, 17), (2, 12), (4, 10), (8, 14)], fill=fill, outline=outline)
    return image


def main():
    root = Path(__file__).resolve().parents[2]
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else root / "resources" / "bitmaps"
    splash().save(folder / "splash.png", "PNG", optimize=False)
    about().save(folder / "about.png", "PNG", optimize=False)
    roll().save(folder / "about_roll.png", "PNG", optimize=False)
    hand().save(folder / "hand.png", "PNG", optimize=False)


if __name__ == "__main__":
    main()
