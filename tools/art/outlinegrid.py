#!/usr/bin/env python3
"""Draws the outline grid's pictures into resources/.

bitmaps/outline_expand.png (22000): two 13 x 13 expand buttons side by side,
at x 0 the one of a collapsed row (a boxed plus), at x 13 the one of an
expanded row (a boxed minus), on magenta, the transparent colour the grid
takes from the top-left pixel.
cursors/outline_dropchild.png (634) and cursors/outline_dropsibling.png
(635): 32 x 32 pointers with the hot spot at the top-left pixel, the usual
arrow there and, below and to the right of it, a filled arrow pointing right
(a drop as a sub-topic) or down (a drop after the row); black on a white rim.

Run: python3 tools/art/outlinegrid.py [resources folder]
"""

import struct
import sys
import zlib
from pathlib import Path

BLACK = (0, 0, 0, 255)
WHITE = (255, 255, 255, 255)
GREY = (128, 128, 128, 255)
KEY = (255, 0, 255, 255)
CLEAR = (0, 0, 0, 0)


def save_png(pixels, path):
    """Writes rows of RGBA tuples as an 8-bit RGBA PNG."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    height, width = len(pixels), len(pixels[0])
    raw = b"".join(b"\x00" + b"".join(bytes(p) for p in row) for row in pixels)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
                     chunk(b"IEND", b""))


def expand_buttons():
    pixels = [[KEY] * 26 for _ in range(13)]
    for image, plus in ((0, True), (13, False)):
        for y in range(2, 11):
            for x in range(2, 11):
                edge = x in (2, 10) or y in (2, 10)
                pixels[y][image + x] = GREY if edge else WHITE
        for x in range(4, 9):
            pixels[6][image + x] = BLACK
        if plus:
            for y in range(4, 9):
                pixels[y][image + 6] = BLACK
    return pixels


def pointer_arrow():
    """The usual arrow pointer, tip at (0, 0), as a set of black pixels."""
    shape = set()
    for y in range(0, 12):
        for x in range(0, y + 1):
            if x <= 7 or y < 8:
                shape.add((x, y))
    for y in range(12, 17):
        shape.add((4 + (y - 12) // 2, y))
        shape.add((5 + (y - 12) // 2, y))
    return {(x, y) for x, y in shape if x < 8 or y < 11}


def drop_arrow(right):
    """A filled arrow below and right of the pointer."""
    shape = set()
    if right:
        for y in range(21, 25):
            for x in range(14, 22):
                shape.add((x, y))
        for step in range(7):
            for y in range(23 - (6 - step), 23 + (6 - step) + 1):
                shape.add((22 + step, y))
    else:
        for x in range(19, 23):
            for y in range(13, 21):
                shape.add((x, y))
        for step in range(7):
            for x in range(21 - (6 - step), 21 + (6 - step) + 1):
                shape.add((x, 21 + step))
    return shape


def outlined(shape, size):
    pixels = [[CLEAR] * size for _ in range(size)]
    for x, y in shape:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                nx, ny = x + dx, y + dy
                if 0 <= nx < size and 0 <= ny < size and (nx, ny) not in shape:
                    pixels[ny][nx] = WHITE
    for x, y in shape:
        if 0 <= x < size and 0 <= y < size:
            pixels[y][x] = BLACK
    return pixels


def main():
    base = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "resources"
    save_png(expand_buttons(), base / "bitmaps" / "outline_expand.png")
    save_png(outlined(pointer_arrow() | drop_arrow(True), 32), base / "cursors" / "outline_dropchild.png")
    save_png(outlined(pointer_arrow() | drop_arrow(False), 32), base / "cursors" / "outline_dropsibling.png")


if __name__ == "__main__":
    main()
