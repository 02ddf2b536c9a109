#!/usr/bin/env python3
"""Draws the map view's pointer shapes into resources/cursors/map_*.png.

Each is 32 x 32 pixels, black shapes rimmed in white on transparency, so that
it reads as a monochrome cursor on any background. The hot spot of each is
written beside its line in the resource script; the drawings put the point
that matters (an arrow's tip, a crosshair's centre) on that hot spot.

Run: python3 tools/art/mapcursors.py [output folder]
"""

import math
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


def render(black, white=frozenset()):
    """Black pixels rimmed in white; white pixels given on their own (the
    inside of a white arrow) stay white."""
    pixels = [[CLEAR] * SIZE for _ in range(SIZE)]
    for x, y in black:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                px, py = x + dx, y + dy
                if 0 <= px < SIZE and 0 <= py < SIZE:
                    pixels[py][px] = WHITE
    for x, y in white:
        if 0 <= x < SIZE and 0 <= y < SIZE:
            pixels[y][x] = WHITE
    for x, y in black:
        if 0 <= x < SIZE and 0 <= y < SIZE:
            pixels[y][x] = BLACK
    return pixels


# ---- primitives: each answers a set of (x, y) pixels ----

def line(x0, y0, x1, y1):
    points = set()
    steps = max(abs(x1 - x0), abs(y1 - y0), 1)
    for i in range(steps + 1):
        points.add((round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps)))
    return points


def frame(x0, y0, x1, y1):
    return line(x0, y0, x1, y0) | line(x1, y0, x1, y1) | line(x1, y1, x0, y1) | line(x0, y1, x0, y0)


def ellipse(cx, cy, rx, ry, start=0.0, end=360.0):
    points = set()
    steps = 96
    for i in range(steps + 1):
        a = math.radians(start + (end - start) * i / steps)
        points.add((round(cx + rx * math.cos(a)), round(cy - ry * math.sin(a))))
    return points


def dotted(points):
    return {p for p in points if (p[0] + p[1]) % 2 == 0}


def crosshair(cx, cy, arm=5):
    return line(cx - arm, cy, cx + arm, cy) | line(cx, cy - arm, cx, cy + arm)


def arrow_outline(x, y):
    """The pointer arrow with its tip at (x, y): outline and filling."""
    edge = line(x, y, x, y + 15) | line(x, y, x + 10, y + 10) | line(x + 10, y + 10, x + 6, y + 10)
    edge |= line(x, y + 15, x + 4, y + 11) | line(x + 4, y + 11, x + 7, y + 17) | line(x + 6, y + 10, x + 9, y + 16)
    edge |= line(x + 7, y + 17, x + 9, y + 16)
    inside = set()
    for row in range(y + 1, y + 15):
        for col in range(x + 1, x + 10):
            if col - x < row - y and (row - y < 10 or col - x < 4 + (row - y - 10) // 2 + 1):
                inside.add((col, row))
    return edge, inside - edge


def white_arrow(x, y):
    edge, inside = arrow_outline(x, y)
    return edge, inside


def black_arrow(x, y):
    edge, inside = arrow_outline(x, y)
    return edge | inside, set()


def head(x, y, dx, dy, size=3):
    """An arrow head whose tip is (x, y), pointing along (dx, dy)."""
    points = set()
    length = math.hypot(dx, dy)
    ux, uy = dx / length, dy / length
    for step in range(size + 1):
        bx, by = x - ux * step, y - uy * step
        for w in range(-step, step + 1):
            points.add((round(bx - uy * w), round(by + ux * w)))
    return points


def double_arrow(x0, y0, x1, y1):
    return line(x0, y0, x1, y1) | head(x0, y0, x0 - x1, y0 - y1) | head(x1, y1, x1 - x0, y1 - y0)


def four_arrows(cx, cy, arm):
    return double_arrow(cx - arm, cy, cx + arm, cy) | double_arrow(cx, cy - arm, cx, cy + arm)


def hand(x, y, closed):
    """A hand, its fingertips at the top, near (x, y)."""
    points = set()
    palm = frame(x + 1, y + 9, x + 12, y + 19)
    points |= palm
    fingers = 4
    for f in range(fingers):
        fx = x + 2 + f * 3
        top = y + (7 if closed else 1 + (1 if f in (0, 3) else 0))
        points |= line(fx, top, fx, y + 9) | line(fx + 2, top, fx + 2, y + 9) | line(fx, top, fx + 2, top)
    # The thumb.
    points |= line(x + 1, y + 12, x - 2, y + 9 if not closed else y + 11)
    return points


# ---- the cursors: (file stem, black pixels, white pixels) ----

def cursors():
    small_connector = line(13, 18, 19, 18) | line(19, 18, 19, 24) | line(19, 24, 25, 24)
    small_line = line(13, 24, 24, 16)
    out = {}
    edge, inside = white_arrow(0, 0)
    out["connector"] = (edge | small_connector, inside)
    out["directconnector"] = (edge | small_line, inside)
    out["glueline"] = (crosshair(5, 5) | line(12, 20, 24, 12), set())
    out["rubberband"] = (crosshair(5, 5), set())
    out["continuevertex"] = (crosshair(6, 8), set())
    out["pin"] = (ellipse(4, 4, 3, 3) | crosshair(4, 4, 2), set())
    out["glueconnector"] = (crosshair(5, 5) | line(11, 14, 17, 14) | line(17, 14, 17, 20) | line(17, 20, 23, 20),
                            set())
    out["addconnectionpoint"] = (crosshair(6, 4, 3) | line(10, 8, 18, 16) | head(18, 16, 1, 1), set())
    out["movefree"] = (four_arrows(16, 15, 10), set())
    out["sizenesw"] = (double_arrow(9, 22, 23, 8), set())
    out["sizenwse"] = (double_arrow(4, 6, 18, 20), set())
    out["sizens"] = (double_arrow(15, 11, 15, 27), set())
    out["sizewe"] = (double_arrow(2, 8, 18, 8), set())
    out["rectangle"] = (crosshair(5, 5) | frame(12, 14, 24, 22), set())
    out["line"] = (crosshair(5, 5) | line(12, 22, 24, 12), set())
    out["sector"] = (crosshair(5, 5) | line(12, 12, 12, 24) | line(12, 24, 24, 24) | ellipse(12, 24, 12, 12, 0, 90),
                     set())
    out["arc"] = (crosshair(5, 5) | ellipse(18, 24, 8, 10, 0, 180), set())
    out["spline"] = (crosshair(5, 5) | {(round(12 + t), round(18 - 5 * math.sin(t / 2.2))) for t in range(14)}, set())
    out["ellipse"] = (crosshair(5, 5) | ellipse(18, 18, 7, 5), set())
    out["textbox"] = (crosshair(5, 5) | frame(11, 13, 25, 23) | line(14, 16, 22, 16) | line(18, 16, 18, 21), set())
    out["textframe"] = (dotted(frame(2, 1, 16, 11)), set())
    out["insertvertex"] = (crosshair(6, 4, 3) | frame(9, 9, 13, 13), set())
    out["insertvertexctrl"] = (ellipse(5, 5, 4, 4) | crosshair(5, 5, 6) | frame(12, 12, 16, 16), set())
    edge, inside = white_arrow(0, 0)
    out["copy"] = (edge | line(14, 18, 22, 18) | line(18, 14, 18, 22), inside)
    out["ibeam"] = (line(3, 0, 3, 12) | line(1, 0, 5, 0) | line(1, 12, 5, 12), set())
    out["relationship"] = (edge | {(round(12 + t), round(20 - 4 * math.sin(t / 2.5))) for t in range(13)}, inside)
    out["relationshiptarget"] = (crosshair(5, 5) | {(round(11 + t), round(18 - 4 * math.sin(t / 2.5))) for t in
                                                    range(13)}, set())
    magnifier = ellipse(17, 17, 7, 7) | line(22, 22, 27, 27) | line(23, 22, 28, 27)
    out["zoomin"] = (crosshair(6, 6) | magnifier | line(14, 17, 20, 17) | line(17, 14, 17, 20), set())
    out["zoomout"] = (crosshair(6, 6) | magnifier | line(14, 17, 20, 17), set())
    out["rotate"] = (crosshair(10, 10, 3) | ellipse(10, 10, 8, 8, 30, 330) | head(17, 6, 0, -1), set())
    out["movepoint"] = (four_arrows(6, 6, 5), set())
    out["move"] = black_arrow(0, 0)
    out["handopen"] = (hand(2, 0, False), set())
    out["handclosed"] = (hand(2, 0, True), set())
    return out


def main():
    default = Path(__file__).resolve().parents[2] / "resources" / "cursors"
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else default
    folder.mkdir(parents=True, exist_ok=True)
    for stem, (black, white) in sorted(cursors().items()):
        save_png(render(black, white), folder / f"map_{stem}.png")


if __name__ == "__main__":
    main()
