#!/usr/bin/env python3
"""Draws the icons of the program's file types into resources/bitmaps/, 32 x
32 with transparency: a page with a folded corner and a small map on it,
and a band at the foot saying the kind of file.

  filetype_document.png   maps (.pxd), icon 1
  filetype_library.png    shape libraries (.pxl), icon 2
  filetype_workspace.png  workspaces (.pxw), icon 5
  filetype_template.png   templates (.pxt), icon 6
  filetype_xml.png        XML maps (.pxx), icon 7

Run: /usr/bin/python3 tools/art/filetypes.py [output folder]
"""

import sys
from pathlib import Path

from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
KINDS = [
    ("document", "PXD", (22, 58, 96)),
    ("library", "PXL", (40, 130, 60)),
    ("workspace", "PXW", (150, 80, 20)),
    ("template", "PXT", (110, 60, 150)),
    ("xml", "XML", (180, 40, 40)),
]


def font(size):
    try:
        return ImageFont.truetype(FONT, size)
    except OSError:
        return ImageFont.load_default()


def icon(label, colour):
    image = Image.new("RGBA", (32, 32), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    outline = (60, 60, 60, 255)
    d.polygon([(5, 1), (21, 1), (27, 7), (27, 30), (5, 30)], fill=(255, 255, 255, 255), outline=outline)
    d.polygon([(21, 1), (21, 7), (27, 7)], fill=(220, 220, 220, 255), outline=outline)
    # A central theme with three branches.
    d.line([(16, 12), (9, 7)], fill=colour + (255,), width=1)
    d.line([(16, 12), (24, 10)], fill=colour + (255,), width=1)
    d.line([(16, 12), (10, 17)], fill=colour + (255,), width=1)
    d.ellipse([(12, 10), (20, 15)], fill=(255, 200, 0, 255), outline=outline)
    d.rectangle([(3, 20), (29, 28)], fill=colour + (255,))
    d.text((16, 24), label, font=font(7), fill=(255, 255, 255, 255), anchor="mm")
    return image


def main():
    root = Path(__file__).resolve().parents[2]
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else root / "resources" / "bitmaps"
    for name, label, colour in KINDS:
        icon(label, colour).save(folder / f"filetype_{name}.png", "PNG", optimize=False)


if __name__ == "__main__":
    main()
