#!/usr/bin/env python3
"""Draws the three ruler cursors into resources/cursors/.

ruler.png (253): the plain pointer shown over a ruler that offers no guide.
rulerhorz.png (260): over the horizontal ruler while a horizontal guide can be
dragged out of it: a guide line with arrows up and down.
rulervert.png (261): the same turned for the vertical ruler.

Each is 32 x 32 pixels, black shapes with a white rim on transparency; the hot
spot is written beside each file's line in the resource script.

Run: python3 tools/art/rulercursors.py [output folder]
"""

import struct
import sys
import zlib
from pathlib import Path

SIZE = 32
BLACK = (0, 0, 0, 255)
WHITE = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)


def save_png(pixels, path):
    """Writes rows of RGBA tuples as an 8-bit RGBA PNG."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + b"".join(bytes(p) for p in row) for row in pixels)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
                     chunk(b"IEND", b""))


def outlined(shape):
    """A cursor from a set of black pixels, rimmed in white."""
    pixels = [[CLEAR] * SIZE for _ in range(SIZE)]
    for x, y in shape:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                px, py = x + dx, y + dy
                if 0 <= px < SIZE and 0 <= py < SIZE and (px, py) not in shape:
                    pixels[py][px] = WHITE
    for x, y in shape:
        pixels[y][x] = BLACK
    return pixels


def pointer():
    """The arrow pointer, tip at (1, 1)."""
    shape = set()
    for y in range(1, 17):
        for x in range(1, 1 + min(y, 11)):
            if y <= 12 or x <= 4:
                shape.add((x, y))
    # The tail leaning right below the head.
    for y in range(13, 20):
        for x in range(5 + (y - 13) // 2, 7 + (y - 13) // 2):
            shape.add((x, y))
    return shape


def guide_arrows(vertical_arrows):
    """A guide line through the centre with arrows on both sides of it."""
    shape = set()
    centre = 15
    for i in range(6, 25):
        shape.add((i, centre) if vertical_arrows else (centre, i))
    # The shaft of the arrows across the line.
    for i in range(5, 26):
        shape.add((centre, i) if vertical_arrows else (i, centre))
    # The heads, 4 pixels wide at their base.
    for step in range(4):
        for w in range(-step, step + 1):
            a, b = centre + w, 5 + step
            c = 25 - step
            if vertical_arrows:
                shape.add((a, b))
                shape.add((a, c))
            else:
                shape.add((b, a))
                shape.add((c, a))
    return shape


def main():
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "resources" / "cursors"
    folder.mkdir(parents=True, exist_ok=True)
    save_png(outlined(pointer()), folder / "ruler.png")
    save_png(outlined(guide_arrows(True)), folder / "rulerhorz.png")
    save_png(outlined(guide_arrows(False)), folder / "rulervert.png")


if __name__ == "__main__":
    main()
