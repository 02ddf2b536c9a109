#!/usr/bin/env python3
"""Writes the two paper placement pictures of Document Properties' Printing
page as enhanced metafiles, resources/metafiles/placement_<n>.emf:

  1  a map printed on four sheets taken row by row (across, then down)
  2  the same map taken column by column (down, then across)

Each shows four sheets with the map across them and a red path through the
sheets in the order they are printed. The records are written by hand (a
header, pens and brushes, rectangles, an ellipse, polylines and polygons and
the end record), so the pictures scale with the static that plays them.

Run: /usr/bin/python3 tools/art/placementpictures.py [output folder]
"""

import struct
import sys
from pathlib import Path

# Logical units: tenths of a millimetre (3200 x 2400 device pixels on a
# 320 x 240 mm reference surface).
WIDTH, HEIGHT = 540, 660
DEVICE = (3200, 2400)
MILLIMETRES = (320, 240)

EMR_HEADER = 1
EMR_EOF = 14
EMR_SELECTOBJECT = 37
EMR_CREATEPEN = 38
EMR_CREATEBRUSHINDIRECT = 39
EMR_DELETEOBJECT = 40
EMR_ELLIPSE = 42
EMR_RECTANGLE = 43
EMR_POLYGON16 = 86
EMR_POLYLINE16 = 87

PS_SOLID = 0
BS_SOLID = 0


def rgb(r, g, b):
    return r | (g << 8) | (b << 16)


PAPER = rgb(255, 255, 255)
EDGE = rgb(90, 90, 90)
MAP = rgb(52, 101, 164)
MAP_FILL = rgb(214, 228, 245)
PATH = rgb(200, 30, 30)

# The four sheets, left, top, right, bottom, numbered row by row.
SHEETS = [(30, 30, 265, 325), (275, 30, 510, 325), (30, 335, 265, 630), (275, 335, 510, 630)]


class Metafile:
    def __init__(self):
        self.records = []
        self.handles = 1  # handle 0 is the metafile itself

    def record(self, kind, payload):
        self.records.append(struct.pack("<II", kind, 8 + len(payload)) + payload)

    def pen(self, width, colour):
        index = self.handles
        self.handles += 1
        self.record(EMR_CREATEPEN, struct.pack("<IIiiI", index, PS_SOLID, width, 0, colour))
        return index

    def brush(self, colour):
        index = self.handles
        self.handles += 1
        self.record(EMR_CREATEBRUSHINDIRECT, struct.pack("<IIII", index, BS_SOLID, colour, 0))
        return index

    def select(self, index):
        self.record(EMR_SELECTOBJECT, struct.pack("<I", index))

    def delete(self, index):
        self.record(EMR_DELETEOBJECT, struct.pack("<I", index))

    def rectangle(self, box):
        self.record(EMR_RECTANGLE, struct.pack("<iiii", *box))

    def ellipse(self, box):
        self.record(EMR_ELLIPSE, struct.pack("<iiii", *box))

    def points16(self, kind, points):
        xs = [x for x, _ in points]
        ys = [y for _, y in points]
        payload = struct.pack("<iiiiI", min(xs), min(ys), max(xs), max(ys), len(points))
        payload += b"".join(struct.pack("<hh", x, y) for x, y in points)
        payload += b"\0" * (-len(payload) % 4)
        self.record(kind, payload)

    def bytes(self):
        body = b"".join(self.records)
        end = struct.pack("<IIIII", EMR_EOF, 20, 0, 16, 20)
        size = 88 + len(body) + len(end)
        count = len(self.records) + 2
        per_mm = DEVICE[0] / MILLIMETRES[0]
        bounds = (0, 0, int(WIDTH * per_mm / 10) - 1, int(HEIGHT * per_mm / 10) - 1)
        frame = (0, 0, WIDTH * 10 - 1, HEIGHT * 10 - 1)  # hundredths of a millimetre
        header = struct.pack(
            "<II4i4iIIIIHHIIIiiii",
            EMR_HEADER, 88, *bounds, *frame, 0x464D4520, 0x10000, size, count,
            self.handles, 0, 0, 0, 0, *DEVICE, *MILLIMETRES)
        assert len(header) == 88
        return header + body + end


def centre(box):
    return ((box[0] + box[2]) // 2, (box[1] + box[3]) // 2)


def arrow_head(tip, towards):
    """A small filled head at tip, pointing away from towards."""
    dx, dy = tip[0] - towards[0], tip[1] - towards[1]
    length = max((dx * dx + dy * dy) ** 0.5, 1)
    ux, uy = dx / length, dy / length
    back = (tip[0] - ux * 40, tip[1] - uy * 40)
    return [tip, (round(back[0] - uy * 22), round(back[1] + ux * 22)), (round(back[0] + uy * 22), round(back[1] - ux * 22))]


def picture(order):
    emf = Metafile()
    edge = emf.pen(6, EDGE)
    paper = emf.brush(PAPER)
    emf.select(edge)
    emf.select(paper)
    for sheet in SHEETS:
        emf.rectangle(sheet)

    # The map across the four sheets: a central topic and four branches.
    map_pen = emf.pen(10, MAP)
    map_fill = emf.brush(MAP_FILL)
    emf.select(map_pen)
    for end in [(110, 120), (430, 120), (110, 540), (430, 540)]:
        emf.points16(EMR_POLYLINE16, [(270, 330), end])
    emf.select(map_fill)
    emf.ellipse((175, 270, 365, 390))
    for x, y in [(110, 120), (430, 120), (110, 540), (430, 540)]:
        emf.rectangle((x - 60, y - 30, x + 60, y + 30))

    # The order the sheets are printed in.
    path_pen = emf.pen(14, PATH)
    path_fill = emf.brush(PATH)
    emf.select(path_pen)
    stops = [centre(SHEETS[i]) for i in order]
    stops = [(x, y + 95) for x, y in stops]
    emf.points16(EMR_POLYLINE16, stops)
    emf.select(path_fill)
    emf.points16(EMR_POLYGON16, arrow_head(stops[-1], stops[-2]))
    emf.ellipse((stops[0][0] - 18, stops[0][1] - 18, stops[0][0] + 18, stops[0][1] + 18))

    emf.select(edge)
    emf.select(paper)
    for index in (map_pen, map_fill, path_pen, path_fill):
        emf.delete(index)
    return emf.bytes()


def main():
    default = Path(__file__).resolve().parents[2] / "resources" / "metafiles"
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else default
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "placement_1.emf").write_bytes(picture([0, 1, 2, 3]))
    (folder / "placement_2.emf").write_bytes(picture([0, 2, 1, 3]))


if __name__ == "__main__":
    main()
