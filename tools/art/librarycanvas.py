#!/usr/bin/env python3
"""Draws resources/bitmaps/librarycanvas.png, the canvas of a pasted item's icon.

29 x 29 white pixels: the icon of a library item pasted from the clipboard
is drawn on it, so that what the object leaves uncovered stays white.

Run: /usr/bin/python3 tools/art/librarycanvas.py [output.png]
"""

import sys
from pathlib import Path

from PIL import Image

SIZE = 29
WHITE = (255, 255, 255)


def main():
    default = Path(__file__).resolve().parents[2] / "resources" / "bitmaps" / "librarycanvas.png"
    output = Path(sys.argv[1]) if len(sys.argv) > 1 else default
    Image.new("RGB", (SIZE, SIZE), WHITE).save(output)


if __name__ == "__main__":
    main()
