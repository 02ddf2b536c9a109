#!/usr/bin/env python3
"""Draws the middle-button auto-scroll pictures into resources/.

bitmaps/autoscroll.png (387): three 26 x 26 images side by side on the
window's grey: at x 0 arrows in four directions, at x 26 left and right only,
at x 52 up and down only, each around a dot where the button was pressed.
cursors/autoscroll_<name>.png (388 to 398): 32 x 32 pointers, an arrow for each
of the eight directions of movement and, at rest, the two-way and four-way
marks; black on a white rim, hot spot in the middle (16, 16).

Run: python3 tools/art/autoscroll.py [resources folder]
"""

import struct
import sys
import zlib
from pathlib import Path

BLACK = (0, 0, 0, 255)
WHITE = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)
GREY = (192, 192, 192, 255)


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


def arrow_head(cx, cy, dx, dy, length):
    """A filled triangle pointing along (dx, dy) (each -1, 0 or 1) with its tip
    at (cx, cy)."""
    shape = set()
    for step in range(length):
        half = step if dx == 0 or dy == 0 else step // 2
        bx, by = cx - dx * step, cy - dy * step
        if dx == 0 or dy == 0:
            # Across the direction of the arrow.
            for k in range(-half, half + 1):
                shape.add((bx + (k if dx == 0 else 0), by + (k if dy == 0 else 0)))
        else:
            for k in range(0, step + 1):
                shape.add((bx + dx * k, cy - dy * step))
                shape.add((cx - dx * step, by + dy * k))
    return shape


def dot(cx, cy, radius):
    return {(cx + x, cy + y) for x in range(-radius, radius + 1) for y in range(-radius, radius + 1)
            if x * x + y * y <= radius * radius}


def mark(cx, cy, horizontal, vertical, reach, head):
    """The rest mark: a dot with the arrow heads of the possible directions."""
    shape = dot(cx, cy, 1)
    if horizontal:
        shape |= arrow_head(cx + reach, cy, 1, 0, head) | arrow_head(cx - reach, cy, -1, 0, head)
    if vertical:
        shape |= arrow_head(cx, cy + reach, 0, 1, head) | arrow_head(cx, cy - reach, 0, -1, head)
    return shape


def outlined(shape, size, background):
    pixels = [[background] * size for _ in range(size)]
    for x, y in shape:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                px, py = x + dx, y + dy
                if 0 <= px < size and 0 <= py < size and (px, py) not in shape:
                    pixels[py][px] = WHITE
    for x, y in shape:
        if 0 <= x < size and 0 <= y < size:
            pixels[y][x] = BLACK
    return pixels


def strip():
    images = [mark(13, 13, True, True, 10, 5), mark(13, 13, True, False, 10, 5), mark(13, 13, False, True, 10, 5)]
    rows = [[] for _ in range(26)]
    for shape in images:
        picture = outlined(shape, 26, GREY)
        for y in range(26):
            rows[y].extend(picture[y])
    return rows


CURSORS = [
    ("right", 1, 0), ("left", -1, 0), ("up", 0, -1), ("down", 0, 1),
    ("upleft", -1, -1), ("downleft", -1, 1), ("downright", 1, 1), ("upright", 1, -1),
]


def main():
    base = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "resources"
    save_png(strip(), base / "bitmaps" / "autoscroll.png")
    for name, dx, dy in CURSORS:
        shape = dot(16, 16, 1) | arrow_head(16 + dx * 12, 16 + dy * 12, dx, dy, 7)
        save_png(outlined(shape, 32, CLEAR), base / "cursors" / f"autoscroll_{name}.png")
    for name, horizontal, vertical in (("resthorz", True, False), ("restvert", False, True), ("restall", True, True)):
        save_png(outlined(mark(16, 16, horizontal, vertical, 12, 5), 32, CLEAR),
                 base / "cursors" / f"autoscroll_{name}.png")


if __name__ == "__main__":
    main()
