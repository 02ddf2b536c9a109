#!/usr/bin/env python3
"""Draws the pictures of the start dialog into resources/bitmaps/:

startdialog.png (560 x 350) is the whole dialog: a title, a small map, a
panel behind the six buttons and, left of the check box (dialog units 324,
193, about pixels 486, 309), the label saying that ticking it stops the
dialog from appearing again.

start_<name>_<state>.png are the buttons' pictures, 311 pixels wide and 30 to
32 high (the gap to the next button), each in the states normal, pressed and
focused; the focused picture doubles as the hover highlight. The normal
picture is the panel as the background shows it, so a button sits in the
background without a seam.

Run: /usr/bin/python3 tools/art/startdialog.py [output folder]
"""

import sys
from pathlib import Path

from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
SIZE = (560, 350)
PANEL = (255, 255, 255)
INK = (22, 58, 96)
LEFT = 190
WIDTH = 311

# name, label, top, height, icon colour
BUTTONS = [
    ("blank", "Blank Document", 116, 30, (255, 196, 0)),
    ("brainstorm", "BrainStorm", 146, 31, (255, 120, 120)),
    ("assistant", "Assistant", 177, 30, (120, 200, 120)),
    ("templates", "Templates", 207, 32, (90, 170, 255)),
    ("openfile", "Open File", 239, 31, (200, 150, 255)),
    ("openlast", "Open Last File", 270, 31, (255, 170, 90)),
]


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


def button(label, height, colour, state):
    ground = {"normal": PANEL, "pressed": (190, 210, 232), "focused": (226, 238, 252)}[state]
    image = Image.new("RGB", (WIDTH, height), ground)
    d = ImageDraw.Draw(image)
    shift = 1 if state == "pressed" else 0
    if state != "normal":
        d.rectangle([(0, 0), (WIDTH - 1, height - 1)], outline=INK if state == "pressed" else (90, 140, 200))
    mid = height // 2 + shift
    d.rounded_rectangle([(12 + shift, mid - 8), (34 + shift, mid + 8)], radius=4, fill=colour, outline=(40, 40, 40))
    d.text((48 + shift, mid), label, font=font(BOLD if state == "focused" else FONT, 15), fill=INK, anchor="lm")
    return image


def background():
    image = gradient(SIZE, (22, 58, 96), (10, 24, 44))
    d = ImageDraw.Draw(image)
    d.text((28, 30), "Tessivo", font=font(BOLD, 34), fill=(255, 255, 255))
    d.text((30, 76), "How would you like to begin?", font=font(FONT, 15), fill=(190, 215, 240))
    # A small map left of the buttons.
    cx, cy = 95, 205
    for i, (_, _, top, height, colour) in enumerate(BUTTONS):
        ey = top + height // 2
        d.line([(cx, cy), (LEFT - 24, ey)], fill=(210, 225, 240), width=2)
        d.ellipse([(LEFT - 30, ey - 5), (LEFT - 20, ey + 5)], fill=colour)
    d.ellipse([(cx - 50, cy - 24), (cx + 50, cy + 24)], fill=(255, 255, 255), outline=(40, 40, 40), width=2)
    d.text((cx, cy), "Idea", font=font(BOLD, 14), fill=INK, anchor="mm")
    # The panel behind the buttons, each button drawn as it first shows.
    d.rectangle([(LEFT - 4, 112), (LEFT + WIDTH + 3, 304)], fill=PANEL, outline=(90, 140, 200))
    for _, label, top, height, colour in BUTTONS:
        image.paste(button(label, height, colour, "normal"), (LEFT, top))
    # The check box's label, right-aligned up to the box.
    d.text((478, 316), "Do not show this dialog at start-up", font=font(FONT, 12), fill=(220, 232, 245),
           anchor="rm")
    return image


def main():
    root = Path(__file__).resolve().parents[2]
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else root / "resources" / "bitmaps"
    background().save(folder / "startdialog.png", "PNG", optimize=False)
    for name, label, _, height, colour in BUTTONS:
        for state in ("normal", "pressed", "focused"):
            button(label, height, colour, state).save(folder / f"start_{name}_{state}.png", "PNG", optimize=False)


if __name__ == "__main__":
    main()
