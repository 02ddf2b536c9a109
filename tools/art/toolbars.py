#!/usr/bin/env python3
"""Draws the main window's tool-bar pictures into resources/bitmaps/.

Each picture is a strip of 16 x 16 cells, one per button in button order
(separators and control slots have none), on the mask colour RGB 192, 192,
192, which the tool bars' image lists make transparent. The drop-down
strips hold one cell per choice of their button, in choice order.

The pictures are small pictograms made of lines, boxes and letters, drawn
pixel by pixel without smoothing so that they stay sharp at 16 pixels.

Run: /usr/bin/python3 tools/art/toolbars.py [output folder]
"""

import sys
from pathlib import Path

from PIL import Image, ImageDraw

CELL = 16
MASK = (192, 192, 192)
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
GREY = (128, 128, 128)
DARK = (64, 64, 64)
BLUE = (0, 0, 170)
LIGHT_BLUE = (80, 140, 255)
RED = (210, 0, 0)
GREEN = (0, 150, 0)
YELLOW = (255, 220, 0)
ORANGE = (240, 140, 0)
BROWN = (150, 90, 20)
TEAL = (0, 140, 140)

# A 3 x 5 pixel font for the letters and digits some pictures carry.
GLYPHS = {
    "A": ["010", "101", "111", "101", "101"],
    "B": ["110", "101", "110", "101", "110"],
    "I": ["111", "010", "010", "010", "111"],
    "U": ["101", "101", "101", "101", "111"],
    "T": ["111", "010", "010", "010", "010"],
    "X": ["101", "101", "010", "101", "101"],
    "1": ["010", "110", "010", "010", "111"],
    "2": ["110", "001", "010", "100", "111"],
    "3": ["110", "001", "010", "001", "110"],
    "+": ["000", "010", "111", "010", "000"],
    "-": ["000", "000", "111", "000", "000"],
    "?": ["110", "001", "010", "000", "010"],
}


class Cell:
    """Drawing helpers for one 16 x 16 cell of a strip."""

    def __init__(self, image, index):
        self.image = image
        self.x0 = index * CELL
        self.d = ImageDraw.Draw(image)

    def px(self, x, y, colour):
        if 0 <= x < CELL and 0 <= y < CELL:
            self.image.putpixel((self.x0 + x, y), colour)

    def line(self, x1, y1, x2, y2, colour=BLACK, width=1):
        self.d.line([(self.x0 + x1, y1), (self.x0 + x2, y2)], fill=colour, width=width)

    def rect(self, x1, y1, x2, y2, outline=BLACK, fill=None):
        self.d.rectangle([(self.x0 + x1, y1), (self.x0 + x2, y2)], outline=outline, fill=fill)

    def ellipse(self, x1, y1, x2, y2, outline=BLACK, fill=None):
        self.d.ellipse([(self.x0 + x1, y1), (self.x0 + x2, y2)], outline=outline, fill=fill)

    def arc(self, x1, y1, x2, y2, start, end, colour=BLACK):
        self.d.arc([(self.x0 + x1, y1), (self.x0 + x2, y2)], start, end, fill=colour)

    def poly(self, points, outline=BLACK, fill=None):
        self.d.polygon([(self.x0 + x, y) for x, y in points], outline=outline, fill=fill)

    def mirror(self):
        box = (self.x0, 0, self.x0 + CELL, CELL)
        self.image.paste(self.image.crop(box).transpose(Image.FLIP_LEFT_RIGHT), box)

    def text(self, x, y, letters, colour=BLACK, scale=1):
        for letter in letters:
            rows = GLYPHS[letter]
            for row, bits in enumerate(rows):
                for column, bit in enumerate(bits):
                    if bit == "1":
                        for sy in range(scale):
                            for sx in range(scale):
                                self.px(x + column * scale + sx, y + row * scale + sy, colour)
            x += 4 * scale


# ---- pictograms ----


def page(c, fill=WHITE):
    c.poly([(3, 1), (10, 1), (13, 4), (13, 14), (3, 14)], fill=fill)
    c.line(10, 1, 10, 4)
    c.line(10, 4, 13, 4)


def new_doc(c):
    page(c)
    c.line(5, 7, 11, 7, GREY)
    c.line(5, 9, 11, 9, GREY)
    c.line(5, 11, 9, 11, GREY)


def open_folder(c):
    c.poly([(1, 4), (5, 4), (6, 5), (12, 5), (12, 13), (1, 13)], fill=YELLOW)
    c.poly([(3, 8), (15, 8), (12, 13), (1, 13)], fill=ORANGE)


def save_disk(c):
    c.rect(1, 1, 14, 14, fill=BLUE)
    c.rect(4, 2, 11, 6, fill=WHITE)
    c.rect(4, 9, 11, 14, fill=GREY)
    c.rect(8, 10, 9, 13, outline=BLACK, fill=BLACK)


def printer(c):
    c.rect(4, 1, 11, 6, fill=WHITE)
    c.rect(1, 6, 14, 11, fill=GREY)
    c.rect(4, 10, 11, 14, fill=WHITE)
    c.px(12, 8, GREEN)


def magnifier(c, sign=None):
    c.ellipse(1, 1, 10, 10, outline=BLACK, fill=WHITE)
    c.line(9, 9, 14, 14, BROWN, 2)
    if sign == "+":
        c.line(3, 5, 8, 5, BLUE)
        c.line(5, 3, 5, 8, BLUE)
    elif sign == "-":
        c.line(3, 5, 8, 5, BLUE)


def preview(c):
    page(c)
    c.ellipse(5, 6, 11, 12, outline=BLUE)
    c.line(10, 11, 13, 14, BROWN, 2)


def scissors(c):
    c.line(5, 1, 10, 10, BLACK)
    c.line(10, 1, 5, 10, BLACK)
    c.ellipse(2, 10, 6, 14, outline=RED)
    c.ellipse(9, 10, 13, 14, outline=RED)


def copy_pages(c):
    c.rect(1, 1, 8, 10, fill=WHITE)
    c.rect(6, 5, 14, 14, fill=WHITE)
    c.line(8, 8, 12, 8, GREY)
    c.line(8, 10, 12, 10, GREY)


def clipboard(c):
    c.rect(2, 2, 11, 14, fill=BROWN)
    c.rect(5, 1, 8, 3, fill=GREY)
    c.rect(7, 6, 14, 14, fill=WHITE)


def curved_arrow(c, mirrored):
    points = [(12, 12), (12, 7), (10, 5), (5, 5)]
    head = [(5, 2), (2, 5), (5, 8)]
    if mirrored:
        points = [(15 - x, y) for x, y in points]
        head = [(15 - x, y) for x, y in head]
    for (x1, y1), (x2, y2) in zip(points, points[1:]):
        c.line(x1, y1, x2, y2, BLUE, 2)
    c.poly(head, outline=BLUE, fill=BLUE)


def book(c, colour=GREEN):
    c.rect(2, 2, 12, 14, fill=colour)
    c.line(4, 2, 4, 14, DARK)
    c.rect(12, 3, 13, 14, outline=BLACK, fill=WHITE)


def pointer(c):
    c.poly([(3, 1), (3, 13), (6, 10), (9, 15), (11, 14), (8, 9), (12, 9)], fill=WHITE)


def rectangle(c):
    c.rect(2, 3, 13, 12, fill=LIGHT_BLUE)


def ellipse(c):
    c.ellipse(1, 3, 14, 12, fill=LIGHT_BLUE)


def connector(c):
    c.rect(1, 1, 5, 5, fill=LIGHT_BLUE)
    c.rect(10, 10, 14, 14, fill=LIGHT_BLUE)
    c.line(3, 5, 3, 12)
    c.line(3, 12, 10, 12)


def text_tool(c):
    c.text(3, 3, "A", BLACK, 2)
    c.line(13, 2, 13, 13, BLUE)


def text_box(c):
    c.rect(1, 2, 14, 13, fill=WHITE)
    c.text(5, 5, "T", BLACK)


def line_colour(c):
    c.line(2, 13, 12, 3, BLACK, 2)
    c.rect(1, 14, 14, 15, outline=RED, fill=RED)


def line_width(c):
    c.line(2, 3, 13, 3, BLACK, 1)
    c.line(2, 7, 13, 7, BLACK, 2)
    c.rect(2, 11, 13, 13, fill=BLACK)


def line_styles(c):
    for x in range(2, 14, 3):
        c.line(x, 4, x + 1, 4)
    for x in range(2, 14, 2):
        c.px(x, 8, BLACK)
    c.line(2, 12, 13, 12)


def arrow_styles(c):
    c.line(2, 5, 12, 5)
    c.poly([(10, 3), (13, 5), (10, 7)], fill=BLACK)
    c.line(3, 11, 13, 11)
    c.poly([(5, 9), (2, 11), (5, 13)], fill=BLACK)


def fill_bucket(c):
    c.poly([(2, 7), (7, 2), (12, 7), (7, 12)], fill=WHITE)
    c.px(13, 9, BLUE)
    c.rect(1, 14, 14, 15, outline=BLUE, fill=BLUE)


def fill_pattern(c):
    c.rect(1, 1, 14, 14, fill=WHITE)
    for i in range(2, 14, 3):
        c.line(i, 2, 2, i, BLUE)
        c.line(13, i, i, 13, BLUE)


def fill_shadow(c):
    c.rect(4, 4, 14, 14, outline=GREY, fill=GREY)
    c.rect(1, 1, 11, 11, fill=YELLOW)


def font_bigger(c, bigger):
    c.text(1, 5, "A", BLACK, 2)
    c.text(10, 1 if bigger else 9, "+" if bigger else "-", BLUE)


def text_colour(c):
    c.text(3, 1, "A", BLACK, 2)
    c.rect(1, 13, 14, 15, outline=RED, fill=RED)


def text_background(c):
    c.rect(1, 1, 14, 12, outline=YELLOW, fill=YELLOW)
    c.text(3, 1, "A", BLACK, 2)
    c.rect(1, 13, 14, 15, outline=YELLOW, fill=YELLOW)


def italic(c):
    c.line(7, 2, 12, 2)
    c.line(4, 12, 9, 12)
    c.line(10, 2, 6, 12, BLACK, 2)


def letter(c, letter_text, underline=False):
    c.text(4, 2, letter_text, BLACK, 2)
    if underline:
        c.line(3, 14, 12, 14)


def connect_figures(c):
    c.ellipse(1, 1, 6, 6, fill=LIGHT_BLUE)
    c.rect(9, 9, 14, 14, fill=LIGHT_BLUE)
    c.line(5, 5, 10, 10, RED)


def direct_connect(c):
    c.rect(1, 1, 5, 5, fill=LIGHT_BLUE)
    c.rect(10, 10, 14, 14, fill=LIGHT_BLUE)
    c.line(5, 5, 10, 10)


def flip(c, horizontal):
    if horizontal:
        c.poly([(1, 8), (6, 3), (6, 13)], fill=BLUE)
        c.poly([(14, 8), (9, 3), (9, 13)], outline=BLUE, fill=WHITE)
        c.line(7, 1, 7, 15, GREY)
    else:
        c.poly([(8, 1), (3, 6), (13, 6)], fill=BLUE)
        c.poly([(8, 14), (3, 9), (13, 9)], outline=BLUE, fill=WHITE)
        c.line(1, 7, 15, 7, GREY)


def rotate(c, right):
    c.arc(2, 2, 13, 13, 150, 420, BLUE)
    c.poly([(13, 9), (15, 12), (10, 12)], fill=BLUE)
    if not right:
        c.mirror()


def magnet(c):
    c.arc(2, 1, 13, 12, 180, 360, RED)
    c.line(2, 6, 2, 12, RED, 2)
    c.line(12, 6, 12, 12, RED, 2)
    c.rect(1, 12, 3, 14, outline=GREY, fill=GREY)
    c.rect(11, 12, 13, 14, outline=GREY, fill=GREY)


def globe(c):
    c.ellipse(1, 1, 14, 14, outline=BLUE, fill=LIGHT_BLUE)
    c.line(1, 8, 14, 8, WHITE)
    c.ellipse(5, 1, 10, 14, outline=WHITE)


def link(c):
    c.ellipse(1, 5, 8, 10, outline=BLUE)
    c.ellipse(7, 5, 14, 10, outline=BLUE)


def search_web(c):
    globe(c)
    c.ellipse(7, 7, 12, 12, outline=BLACK, fill=WHITE)
    c.line(11, 11, 14, 14, BROWN, 2)


def put_into(c):
    book(c)
    c.poly([(6, 1), (10, 1), (8, 5)], fill=RED)


def replace_item(c):
    book(c, TEAL)
    c.line(6, 6, 10, 10, RED, 2)
    c.line(10, 6, 6, 10, RED, 2)


def remove_item(c):
    book(c, GREY)
    c.line(5, 7, 11, 7, RED, 2)


def icons(c):
    for x, y in ((1, 1), (9, 1), (1, 9), (9, 9)):
        c.rect(x, y, x + 5, y + 5, fill=LIGHT_BLUE)


def as_text(c):
    for y in (3, 7, 11):
        c.rect(1, y - 1, 3, y + 1, fill=LIGHT_BLUE)
        c.line(5, y, 14, y)


def page_with(c, mark):
    page(c)
    if mark == "+":
        c.text(6, 7, "+", GREEN)
    elif mark == "x":
        c.text(6, 7, "X", RED)
    elif mark == "p":
        c.text(6, 7, "?", BLUE)
    elif mark == "order":
        c.text(5, 4, "1", BLUE)
        c.text(5, 9, "2", BLUE)
    elif mark == "go":
        c.poly([(5, 6), (10, 9), (5, 12)], fill=GREEN)


def vcr(c, kind):
    if kind == "first":
        c.line(3, 3, 3, 12, BLACK, 2)
        c.poly([(12, 3), (5, 8), (12, 12)], fill=BLACK)
    elif kind == "prev":
        c.poly([(11, 3), (4, 8), (11, 12)], fill=BLACK)
    elif kind == "next":
        c.poly([(4, 3), (11, 8), (4, 12)], fill=BLACK)
    else:
        c.poly([(3, 3), (10, 8), (3, 12)], fill=BLACK)
        c.line(12, 3, 12, 12, BLACK, 2)


def brainstorm(c):
    c.ellipse(2, 1, 13, 11, outline=BLACK, fill=YELLOW)
    c.rect(5, 11, 10, 14, fill=GREY)


def outline_view(c):
    c.line(2, 3, 13, 3)
    c.line(5, 6, 13, 6)
    c.line(5, 9, 13, 9)
    c.line(2, 12, 13, 12)
    for y in (3, 12):
        c.rect(1, y - 1, 2, y + 1, fill=BLUE)


def wizard(c):
    c.line(2, 14, 10, 6, BROWN, 2)
    c.poly([(11, 1), (12, 4), (15, 5), (12, 6), (11, 9), (10, 6), (7, 5), (10, 4)], outline=ORANGE, fill=YELLOW)


def text_note(c):
    c.poly([(2, 2), (13, 2), (13, 10), (9, 14), (2, 14)], fill=YELLOW)
    c.line(9, 14, 9, 10)
    c.line(9, 10, 13, 10)
    c.line(4, 5, 11, 5, GREY)
    c.line(4, 7, 11, 7, GREY)


def relationship(c):
    c.rect(1, 10, 5, 14, fill=LIGHT_BLUE)
    c.rect(10, 1, 14, 5, fill=LIGHT_BLUE)
    c.arc(3, 3, 17, 17, 180, 270, RED)


def levels(c):
    c.text(1, 1, "1", BLUE)
    c.text(5, 5, "2", BLUE)
    c.text(9, 10, "3", BLUE)


def format_map(c):
    c.ellipse(4, 5, 11, 10, fill=YELLOW)
    for x, y in ((1, 1), (12, 1), (1, 12), (12, 12)):
        c.rect(x, y, x + 2, y + 2, fill=LIGHT_BLUE)
        c.line(x + 1, y + 1, 7, 7, GREY)
    c.ellipse(4, 5, 11, 10, fill=YELLOW)


def map_style(c):
    format_map(c)
    c.rect(10, 10, 15, 15, outline=BLACK, fill=RED)


def sort(c):
    c.text(1, 1, "A", BLUE)
    c.text(1, 9, "B", BLUE)
    c.line(11, 2, 11, 13)
    c.poly([(8, 10), (11, 14), (14, 10)], fill=BLACK)


def topic_tree(c, side):
    """A central box with branches to the given sides."""
    cx, cy = 7, 7
    c.rect(cx - 2, cy - 1, cx + 2, cy + 1, fill=YELLOW)
    ends = {
        "radial": [(1, 2), (13, 2), (1, 12), (13, 12)],
        "right": [(13, 2), (13, 7), (13, 12)],
        "left": [(1, 2), (1, 7), (1, 12)],
        "top": [(2, 1), (7, 1), (12, 1)],
        "bottom": [(2, 13), (7, 13), (12, 13)],
    }[side]
    for x, y in ends:
        c.line(cx, cy, x, y, GREY)
        c.rect(x - 1, y - 1, x + 1, y + 1, fill=LIGHT_BLUE)
    c.rect(cx - 2, cy - 1, cx + 2, cy + 1, fill=YELLOW)


def order_arrow(c, kind):
    """The order in which main topics go round the central topic."""
    c.rect(6, 6, 9, 9, fill=YELLOW)
    if kind in ("cw_top", "ccw_top"):
        c.arc(1, 1, 14, 14, 270, 180 if kind == "cw_top" else 0, BLUE)
        c.arc(1, 1, 14, 14, 180 if kind == "ccw_top" else 270, 270 if kind == "ccw_top" else 180, BLUE)
        c.poly([(8, 0), (11, 1), (8, 3)] if kind == "cw_top" else [(7, 0), (4, 1), (7, 3)], fill=BLUE)
    elif kind in ("cw_horizontal", "ccw_horizontal"):
        c.arc(1, 1, 14, 14, 0, 360, BLUE)
        c.poly([(15, 8), (13, 11), (11, 8)] if kind == "cw_horizontal" else [(0, 8), (2, 11), (4, 8)], fill=BLUE)
    else:
        c.line(2, 2, 2, 13, BLUE)
        c.line(13, 2, 13, 13, BLUE)
        first = 13 if kind == "down_right" else 2
        c.poly([(first - 2, 10), (first, 13), (first + 2, 10)], fill=RED)


def add_topic(c, sub):
    c.rect(1, 2, 7, 6, fill=YELLOW)
    if sub:
        c.line(4, 6, 4, 11, GREY)
        c.line(4, 11, 8, 11, GREY)
        c.rect(8, 9, 14, 13, fill=LIGHT_BLUE)
        c.text(12, 0, "+", GREEN)
    else:
        c.rect(1, 9, 7, 13, fill=YELLOW)
        c.text(10, 9, "+", GREEN)


def remove_topic(c):
    c.rect(1, 5, 10, 10, fill=YELLOW)
    c.text(11, 5, "X", RED)


def indent(c, out):
    for y in (2, 7, 12):
        c.line(7, y, 14, y)
    c.poly([(1, 4), (5, 7), (1, 10)] if not out else [(5, 4), (1, 7), (5, 10)], fill=BLUE)


def move_position(c, up):
    c.rect(5, 5 if up else 2, 14, 10 if up else 7, fill=YELLOW)
    if up:
        c.poly([(1, 5), (3, 1), (5, 5)], fill=BLUE)
    else:
        c.poly([(1, 10), (3, 14), (5, 10)], fill=BLUE)


def clock(c):
    c.ellipse(1, 1, 14, 14, fill=WHITE)
    c.line(7, 7, 7, 3)
    c.line(7, 7, 10, 9)


def rotate_tool(c):
    c.arc(2, 2, 13, 13, 90, 360, BLACK)
    c.poly([(13, 4), (13, 9), (9, 7)], fill=BLACK)


def hand(c):
    c.poly([(4, 14), (2, 8), (4, 7), (5, 9), (5, 2), (7, 2), (7, 7), (8, 1), (10, 1), (10, 7), (11, 3), (13, 3),
            (13, 11), (11, 14)], fill=WHITE)


def zoom_box(c):
    for x in range(1, 11, 2):
        c.px(x, 1, BLACK)
        c.px(x, 9, BLACK)
    for y in range(1, 10, 2):
        c.px(1, y, BLACK)
        c.px(10, y, BLACK)
    magnifier_small(c)


def magnifier_small(c):
    c.ellipse(6, 6, 12, 12, fill=WHITE)
    c.line(11, 11, 14, 14, BROWN, 2)


def simple_line(c):
    c.line(2, 13, 13, 2)


def sector(c):
    c.poly([(2, 13), (2, 2), (13, 13)], outline=None, fill=LIGHT_BLUE)
    c.d.pieslice([(c.x0 - 9, 2), (c.x0 + 13, 24)], 270, 360, outline=BLACK, fill=LIGHT_BLUE)


def arc_shape(c):
    c.arc(2, 2, 24, 24, 180, 270, BLACK)


def spline(c):
    c.d.line([(c.x0 + 1, 13), (c.x0 + 4, 5), (c.x0 + 7, 3), (c.x0 + 9, 8), (c.x0 + 11, 12), (c.x0 + 14, 3)],
             fill=BLACK)


def direct_connector(c):
    c.rect(1, 1, 5, 5, fill=LIGHT_BLUE)
    c.rect(10, 10, 14, 14, fill=LIGHT_BLUE)
    c.line(5, 5, 10, 10, BLUE)


def connection_point(c):
    c.rect(2, 2, 13, 13, fill=LIGHT_BLUE)
    c.line(5, 5, 10, 10, BLUE, 2)
    c.line(10, 5, 5, 10, BLUE, 2)


def timer(c):
    clock(c)
    c.rect(6, 0, 9, 1, outline=BLACK, fill=BLACK)


# The strips: file name (without ".png") and the pictures in button order.
STRIPS = {
    "tb_main": [new_doc, open_folder, save_disk, printer, preview, scissors, copy_pages, clipboard,
                lambda c: curved_arrow(c, False), lambda c: curved_arrow(c, True), book],
    "tb_drawing": [pointer, rectangle, connector, text_tool],
    "tb_zoom": [lambda c: magnifier(c, "+"), lambda c: magnifier(c, "-")],
    "tb_linefill": [line_colour, line_width, line_styles, arrow_styles, fill_bucket, fill_pattern, fill_shadow],
    "tb_text": [lambda c: font_bigger(c, True), lambda c: font_bigger(c, False), text_colour, text_background,
                lambda c: letter(c, "B"), italic, lambda c: letter(c, "U", True)],
    "tb_additional": [connect_figures, direct_connect, lambda c: flip(c, True), lambda c: flip(c, False),
                      lambda c: rotate(c, True), lambda c: rotate(c, False), magnet, link, search_web],
    "tb_library": [lambda c: book(c, YELLOW), book, lambda c: book(c, BLUE), scissors, copy_pages, clipboard,
                   put_into, replace_item, remove_item, icons, as_text],
    "tb_page": [lambda c: page_with(c, "+"), lambda c: page_with(c, "x"), lambda c: page_with(c, "p"),
                lambda c: page_with(c, "order"), lambda c: page_with(c, "go"), lambda c: vcr(c, "first"),
                lambda c: vcr(c, "prev"), lambda c: vcr(c, "next"), lambda c: vcr(c, "last")],
    "tb_map": [brainstorm, outline_view, wizard, text_note, relationship, levels, format_map, map_style, sort,
               lambda c: topic_tree(c, "radial"), lambda c: order_arrow(c, "cw_top")],
    "tb_branch": [lambda c: add_topic(c, False), lambda c: add_topic(c, True), remove_topic,
                  lambda c: indent(c, True), lambda c: indent(c, False), lambda c: move_position(c, True),
                  lambda c: move_position(c, False)],
    "tb_timer": [timer],
    "dd_arrange": [lambda c, s=s: topic_tree(c, s) for s in ("radial", "right", "left", "top", "bottom")],
    "dd_order": [lambda c, k=k: order_arrow(c, k)
                 for k in ("cw_top", "cw_horizontal", "ccw_top", "ccw_horizontal", "down_right", "down_left")],
    "dd_select": [pointer, rotate_tool, hand, zoom_box],
    "dd_shapes": [rectangle, ellipse, simple_line, sector, arc_shape, spline],
    "dd_connector": [connector, direct_connector, connection_point],
    "dd_text": [text_tool, text_box],
}


def draw(pictures):
    image = Image.new("RGBA", (CELL * len(pictures), CELL), MASK + (255,))
    for index, picture in enumerate(pictures):
        picture(Cell(image, index))
    return image


def main():
    root = Path(__file__).resolve().parents[2]
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else root / "resources" / "bitmaps"
    for name, pictures in STRIPS.items():
        draw(pictures).save(folder / f"{name}.png", "PNG", optimize=False)


if __name__ == "__main__":
    main()
