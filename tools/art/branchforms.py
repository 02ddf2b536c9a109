#!/usr/bin/env python3
"""Draws the previews of the new-map assistant's eleven branch forms into
resources/bitmaps/branchform_<n>.png (n = 0 to 10, the form's index in the
assistant's combo box):

  0 Curved   1 Curved Narrow   2 Curved Wide   3 Straight   4 Straight Narrow
  5 Straight Wide   6 Arrow   7 Cloudy   8 Rectangular   9 Round   10 Star

Each picture (278 x 127) shows a central topic with six branch topics, three
on each side, joined by branches drawn in that form. Drawn four times larger
and reduced, so that the curves are smooth.

Run: /usr/bin/python3 tools/art/branchforms.py [output folder]
"""

import math
import sys
from pathlib import Path

from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
SIZE = (278, 127)
SCALE = 4
PAPER = (255, 255, 255)
CENTRE_FILL = (255, 236, 170)
CENTRE_EDGE = (150, 110, 20)
BRANCH = (52, 101, 164)
TOPIC_FILL = (226, 236, 248)
TOPIC_EDGE = (52, 101, 164)
INK = (30, 40, 60)

CENTRE = (139, 63)
CENTRE_HALF = (34, 15)
TOPIC_HALF = (27, 9)
# The six branch topics: three on the left, three on the right.
TOPICS = [(38, 18), (30, 63), (38, 108), (240, 18), (248, 63), (240, 108)]

FORMS = [
    ("curved", 2.2),
    ("curved", 1.0),
    ("curved", 4.5),
    ("straight", 2.2),
    ("straight", 1.0),
    ("straight", 4.5),
    ("arrow", 2.2),
    ("cloud", 2.2),
    ("rectangle", 2.2),
    ("round", 2.2),
    ("star", 2.2),
]


def s(value):
    return value * SCALE


def bezier(p0, p1, p2, p3, steps=40):
    points = []
    for i in range(steps + 1):
        t = i / steps
        u = 1 - t
        x = u ** 3 * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t ** 3 * p3[0]
        y = u ** 3 * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t ** 3 * p3[1]
        points.append((x, y))
    return points


def branch_path(kind, start, end):
    if kind == "curved":
        middle = (start[0] + end[0]) / 2
        return bezier(start, (middle, start[1]), (middle, end[1]), end)
    return [start, end]


def tapered(path, start_width, end_width):
    """The outline of a band along path whose width shrinks from start to end."""
    left, right = [], []
    count = len(path)
    for i, (x, y) in enumerate(path):
        a = path[max(i - 1, 0)]
        b = path[min(i + 1, count - 1)]
        dx, dy = b[0] - a[0], b[1] - a[1]
        length = math.hypot(dx, dy) or 1.0
        nx, ny = -dy / length, dx / length
        half = (start_width + (end_width - start_width) * i / (count - 1)) / 2
        left.append((x + nx * half, y + ny * half))
        right.append((x - nx * half, y - ny * half))
    return left + right[::-1]


def scaled(points):
    return [(s(x), s(y)) for x, y in points]


def draw_branch(pen, kind, width, end):
    start = (CENTRE[0] + (-CENTRE_HALF[0] + 6 if end[0] < CENTRE[0] else CENTRE_HALF[0] - 6), CENTRE[1])
    near = end[0] + (TOPIC_HALF[0] - 4 if end[0] < CENTRE[0] else -(TOPIC_HALF[0] - 4))
    target = (near, end[1])
    if kind == "arrow":
        # A flat arrow from the centre to the topic, its head at the topic.
        dx, dy = target[0] - start[0], target[1] - start[1]
        length = math.hypot(dx, dy)
        ux, uy = dx / length, dy / length
        nx, ny = -uy, ux
        neck = (target[0] - ux * 9, target[1] - uy * 9)
        shaft, head = 2.5, 6.0
        outline = [
            (start[0] + nx * shaft, start[1] + ny * shaft),
            (neck[0] + nx * shaft, neck[1] + ny * shaft),
            (neck[0] + nx * head, neck[1] + ny * head),
            target,
            (neck[0] - nx * head, neck[1] - ny * head),
            (neck[0] - nx * shaft, neck[1] - ny * shaft),
            (start[0] - nx * shaft, start[1] - ny * shaft),
        ]
        pen.polygon(scaled(outline), fill=BRANCH)
        return
    path = branch_path("curved" if kind in ("curved", "cloud", "round") else "straight", start, target)
    pen.polygon(scaled(tapered(path, width * 1.6, width * 0.6)), fill=BRANCH)


def box(centre, half):
    return (s(centre[0] - half[0]), s(centre[1] - half[1]), s(centre[0] + half[0]), s(centre[1] + half[1]))


def cloud(pen, centre, half, fill, edge):
    """A cloud: overlapping circles along an ellipse, outlined once."""
    bumps = []
    count = 10
    for i in range(count):
        angle = 2 * math.pi * i / count
        x = centre[0] + math.cos(angle) * (half[0] - half[1] * 0.55)
        y = centre[1] + math.sin(angle) * half[1] * 0.45
        bumps.append((x, y, half[1] * 0.75))
    for x, y, r in bumps:
        pen.ellipse((s(x - r), s(y - r), s(x + r), s(y + r)), fill=edge)
    for x, y, r in bumps:
        r -= 1.2
        pen.ellipse((s(x - r), s(y - r), s(x + r), s(y + r)), fill=fill)
    inner = (half[0] - half[1] * 0.4, half[1] * 0.55)
    pen.ellipse(box(centre, inner), fill=fill)


def star(pen, centre, half, fill, edge):
    points = []
    for i in range(16):
        angle = math.pi * i / 8 - math.pi / 2
        reach = 1.0 if i % 2 == 0 else 0.72
        points.append((centre[0] + math.cos(angle) * half[0] * reach * 1.15,
                       centre[1] + math.sin(angle) * half[1] * reach * 1.35))
    pen.polygon(scaled(points), fill=fill, outline=edge, width=s(1))


def shape(pen, kind, centre, half, fill, edge):
    if kind == "cloud":
        cloud(pen, centre, half, fill, edge)
    elif kind == "rectangle":
        pen.rectangle(box(centre, half), fill=fill, outline=edge, width=s(1))
    elif kind == "round":
        pen.ellipse(box(centre, half), fill=fill, outline=edge, width=s(1))
    elif kind == "star":
        star(pen, centre, half, fill, edge)
    else:
        pen.rounded_rectangle(box(centre, half), radius=s(half[1] * 0.6), fill=fill, outline=edge, width=s(1))


def draw(form):
    kind, width = FORMS[form]
    image = Image.new("RGB", (s(SIZE[0]), s(SIZE[1])), PAPER)
    pen = ImageDraw.Draw(image)
    for end in TOPICS:
        draw_branch(pen, kind, width, end)
    topic_kind = "rectangle" if kind == "rectangle" else ("round" if kind == "round" else ("cloud" if kind == "cloud" else "plain"))
    centre_kind = kind if kind in ("cloud", "rectangle", "round", "star") else "plain"
    shape(pen, centre_kind, CENTRE, CENTRE_HALF, CENTRE_FILL, CENTRE_EDGE)
    centre_font = ImageFont.truetype(BOLD, s(9))
    topic_font = ImageFont.truetype(FONT, s(7))
    pen.text((s(CENTRE[0]), s(CENTRE[1])), "Main Idea", font=centre_font, fill=INK, anchor="mm")
    for number, end in enumerate(TOPICS, start=1):
        shape(pen, topic_kind, end, TOPIC_HALF, TOPIC_FILL, TOPIC_EDGE)
        pen.text((s(end[0]), s(end[1])), f"Topic {number}", font=topic_font, fill=INK, anchor="mm")
    return image.resize(SIZE, Image.LANCZOS)


def main():
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "resources" / "bitmaps"
    for form in range(len(FORMS)):
        draw(form).save(folder / f"branchform_{form}.png")


if __name__ == "__main__":
    main()
