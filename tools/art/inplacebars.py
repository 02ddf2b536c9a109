#!/usr/bin/env python3
"""Draws the in-place frame's tool-bar pictures into resources/bitmaps/.

The self-drawn tool bars take images 16 pixels wide and 15 high, one per
button in button order, on the mask colour RGB 192, 192, 192; the
drop-down strips hold one image per choice. The pictograms are those of
the main window's tool bars (tools/art/toolbars.py), cut to 15 rows, plus
the ones only these bars have. Also drawn here: the drop-down arrow (its
mask cell, then the arrow cell) and the two gripper pictures.

Run: /usr/bin/python3 tools/art/inplacebars.py [output folder]
"""

import sys
from pathlib import Path

from PIL import Image

sys.path.insert(0, str(Path(__file__).resolve().parent))
import toolbars as tb  # noqa: E402

HEIGHT = 15
FACE_LIGHT = (255, 255, 255)
FACE_SHADOW = (128, 128, 128)


def align_mark(c, where):
    """Three bars lined up on a guide: left, center, right, top, middle, bottom."""
    if where in ("left", "center", "right"):
        x = {"left": 2, "center": 7, "right": 13}[where]
        c.line(x, 1, x, 13, tb.RED)
        for y, w in ((3, 9), (7, 6), (11, 11)):
            x1 = {"left": 3, "center": 7 - w // 2, "right": 12 - w}[where]
            c.rect(x1, y - 1, x1 + w - 1, y + 1, outline=tb.BLUE, fill=tb.LIGHT_BLUE)
    else:
        y = {"top": 1, "middle": 7, "bottom": 13}[where]
        c.line(1, y, 14, y, tb.RED)
        for x, h in ((3, 9), (7, 6), (11, 11)):
            y1 = {"top": 2, "middle": 7 - h // 2, "bottom": 12 - h}[where]
            c.rect(x - 1, y1, x + 1, y1 + h - 1, outline=tb.BLUE, fill=tb.LIGHT_BLUE)


def distribute(c, kind):
    """Three boxes spaced evenly along a line, with the spacing marks."""
    horizontal = kind % 2 == 0
    for i in range(3):
        a = 1 + i * 5
        if horizontal:
            c.rect(a, 4 + (kind // 2) % 2, a + 3, 10 + (kind // 2) % 2, outline=tb.BLUE, fill=tb.LIGHT_BLUE)
        else:
            c.rect(4 + (kind // 2) % 2, a, 10 + (kind // 2) % 2, a + 3, outline=tb.BLUE, fill=tb.LIGHT_BLUE)
    if kind >= 4:
        if horizontal:
            c.line(1, 13, 14, 13, tb.RED)
        else:
            c.line(13, 1, 13, 14, tb.RED)


def make_same(c, kind):
    """Two boxes of one width, height or size."""
    c.rect(1, 1, 6, 6 if kind != "height" else 13, outline=tb.BLUE, fill=tb.LIGHT_BLUE)
    c.rect(8, 4, 13 if kind != "height" else 11, 9 if kind == "width" else 13, outline=tb.BLUE,
           fill=tb.LIGHT_BLUE)
    if kind in ("width", "size"):
        c.line(1, 13, 6, 13, tb.RED)
    if kind in ("height", "size"):
        c.line(14, 1, 14, 6, tb.RED)


def insert_vertex(c):
    c.line(1, 12, 7, 3, tb.BLACK)
    c.line(7, 3, 14, 12, tb.BLACK)
    c.rect(6, 2, 8, 4, outline=tb.RED, fill=tb.RED)


def snap_grid(c):
    for v in range(2, 15, 4):
        c.line(v, 1, v, 14, tb.GREY)
        c.line(1, v, 14, v, tb.GREY)
    c.rect(5, 5, 10, 10, outline=tb.BLUE, fill=tb.LIGHT_BLUE)


def align_all(c):
    align_mark(c, "left")


def distribute_all(c):
    distribute(c, 0)


STRIPS = {
    # Standard: New, Open, Save, Print, Print Preview, Cut, Copy, Paste,
    # Undo, Redo, Open Library, Select, Rotate, Line, Sector, Arc, Spline,
    # Rectangle, Ellipse, Connector, Edit Text, Zoom In, Zoom Out, Zoom Box.
    "ip_standard": [tb.new_doc, tb.open_folder, tb.save_disk, tb.printer, tb.preview, tb.scissors, tb.copy_pages,
                    tb.clipboard, lambda c: tb.curved_arrow(c, False), lambda c: tb.curved_arrow(c, True), tb.book,
                    tb.pointer, tb.rotate_tool, tb.simple_line, tb.sector, tb.arc_shape, tb.spline, tb.rectangle,
                    tb.ellipse, tb.connector, tb.text_tool, lambda c: tb.magnifier(c, "+"),
                    lambda c: tb.magnifier(c, "-"), tb.zoom_box],
    # Format: Line Color, Line Width, Styles Of Line, Styles Of Arrow, Fill
    # Color, Fill Pattern, Fill & Shadow Styles, Align Figures, Distribute,
    # Make Same, Connect Figures, Insert Vertex, Flip Horizontal, Flip
    # Vertical, Rotate Right, Rotate Left, Snap, Glue, Insert HyperLink,
    # Search the Internet.
    "ip_format": [tb.line_colour, tb.line_width, tb.line_styles, tb.arrow_styles, tb.fill_bucket, tb.fill_pattern,
                  tb.fill_shadow, align_all, distribute_all, lambda c: make_same(c, "size"), tb.connect_figures,
                  insert_vertex, lambda c: tb.flip(c, True), lambda c: tb.flip(c, False),
                  lambda c: tb.rotate(c, True), lambda c: tb.rotate(c, False), snap_grid, tb.magnet, tb.link,
                  tb.search_web],
    # Text: Increase and Decrease Font Size, Text Color, Bold, Italic,
    # Underline, the three horizontal and the three vertical alignments.
    "ip_text": [lambda c: tb.font_bigger(c, True), lambda c: tb.font_bigger(c, False), tb.text_colour,
                lambda c: tb.letter(c, "B"), tb.italic, lambda c: tb.letter(c, "U", True)]
    + [lambda c, w=w: align_mark(c, w) for w in ("left", "center", "right", "top", "middle", "bottom")],
    "ip_align": [lambda c, w=w: align_mark(c, w) for w in ("left", "center", "right", "top", "middle", "bottom")],
    "ip_distribute": [lambda c, k=k: distribute(c, k) for k in range(8)],
    "ip_makesame": [lambda c, k=k: make_same(c, k) for k in ("width", "height", "size")],
    "ip_connector": [tb.connector, tb.connection_point],
    "ip_edittext": [tb.text_tool, tb.text_box],
}


def strip(pictures):
    return tb.draw(pictures).crop((0, 0, tb.CELL * len(pictures), HEIGHT))


def arrow():
    """Two 9 x 15 cells: the mask (white around a black arrow), then the
    arrow on black, for an AND then an OR onto the button."""
    image = Image.new("RGBA", (18, HEIGHT), (0, 0, 0, 255))
    for y in range(HEIGHT):
        for x in range(9):
            image.putpixel((x, y), (255, 255, 255, 255))
    for row, half in enumerate((3, 2, 1, 0)):
        for x in range(1 + (3 - half), 8 - (3 - half)):
            image.putpixel((x, 6 + row), (0, 0, 0, 255))
    return image


def gripper(width, height):
    """Raised ridges along the long side of the gripper."""
    image = Image.new("RGBA", (width, height), tb.MASK + (255,))
    horizontal = width > height
    for i in range(0, width if horizontal else height, 3):
        for j in range(height if horizontal else width):
            x, y = (i, j) if horizontal else (j, i)
            if horizontal:
                image.putpixel((x, y), FACE_LIGHT + (255,))
                if x + 1 < width:
                    image.putpixel((x + 1, y), FACE_SHADOW + (255,))
            else:
                image.putpixel((x, y), FACE_LIGHT + (255,))
                if y + 1 < height:
                    image.putpixel((x, y + 1), FACE_SHADOW + (255,))
    return image


def main():
    root = Path(__file__).resolve().parents[2]
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else root / "resources" / "bitmaps"
    for name, pictures in STRIPS.items():
        strip(pictures).save(folder / f"{name}.png", "PNG", optimize=False)
    arrow().save(folder / "ip_arrow.png", "PNG", optimize=False)
    gripper(25, 6).save(folder / "ip_gripper_rolled.png", "PNG", optimize=False)
    gripper(6, 19).save(folder / "ip_gripper.png", "PNG", optimize=False)


if __name__ == "__main__":
    main()
