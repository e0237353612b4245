#!/usr/bin/env python3
"""Draws Tessaly's icons as XPM files, with the drawing canvas of Trimora's icon generator.

Run from this folder: python3 generate_icons.py. The program icon (128) is a cube wearing a
checked texture; the best-size buttons show a picture in the output square: filling it and
cropped at the sides (139), or whole inside it with matte above and below (141).
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "trimora", "icons"))
from generate_icons import PALETTE, Canvas  # noqa: E402

PALETTE.update({
    "t": "#C8463A",  # texture, warm squares
    "T": "#F2C64B",  # texture, light squares
    "u": "#9A3128",  # texture in shade
    "U": "#C39A33",
    "v": "#6E231C",  # texture in deep shade
    "V": "#8E7024",
    "o": "#E9E4D8",  # matte
})


def cube_face(c, corners, dark, light):
    """A face of the cube: a quadrilateral checked in 4 x 4 squares."""
    (x0, y0), (x1, y1), (x3, y3) = corners[0], corners[1], corners[3]

    def square_at(x, y):
        # Solve p = p0 + u (p1 - p0) + v (p3 - p0) for u, v in the face's own coordinates.
        ax, ay, bx, by = x1 - x0, y1 - y0, x3 - x0, y3 - y0
        det = ax * by - ay * bx
        u = ((x - x0) * by - (y - y0) * bx) / det
        v = (ax * (y - y0) - ay * (x - x0)) / det
        if not (0 <= u < 1 and 0 <= v < 1):
            return None
        return dark if (int(u * 4) + int(v * 4)) % 2 else light

    for y in range(c.size):
        for x in range(c.size):
            colour = square_at(x + 0.5, y + 0.5)
            if colour:
                c.set(x, y, colour)


def program_icon():
    c = Canvas(32)
    top = [(16, 2), (29, 8.5), (16, 15), (3, 8.5)]
    left = [(3, 8.5), (16, 15), (16, 30), (3, 23.5)]
    right = [(16, 15), (29, 8.5), (29, 23.5), (16, 30)]
    c.polygon(top, "k")
    c.polygon(left, "k")
    c.polygon(right, "k")
    cube_face(c, [(16, 3.2), (27.6, 8.6), (16, 13.9), (4.4, 8.6)], "t", "T")
    cube_face(c, [(4.2, 9.8), (15.3, 15.6), (15.3, 28.6), (4.2, 22.8)], "u", "U")
    cube_face(c, [(16.7, 15.6), (27.8, 9.8), (27.8, 22.8), (16.7, 28.6)], "v", "V")
    return c


def best_size(padded):
    c = Canvas(16)
    c.rect(1, 1, 15, 15, "k")  # the output square
    c.rect(2, 2, 14, 14, "o")
    if padded:
        # The whole (wider) picture inside the square, matte above and below.
        c.rect(2, 4, 14, 12, "s")
        c.fill(lambda x, y: 2 <= x < 14 and 4 <= y < 12 and y > 8.5 + 1.5 * math.sin(x / 2), "g")
        c.disc(10.5, 6.5, 1.4, "y")
    else:
        # The picture fills the square; its sides are cut off.
        c.rect(2, 2, 14, 14, "s")
        c.fill(lambda x, y: 2 <= x < 14 and 2 <= y < 14 and y > 9 + 2 * math.sin(x / 2), "g")
        c.disc(10, 5.5, 2, "y")
        for y in range(0, 16, 3):  # the cropped edges
            c.set(0, y, "r")
            c.set(15, y, "r")
    return c


if __name__ == "__main__":
    program_icon().write("icon128.xpm", "icon128")
    best_size(False).write("icon139.xpm", "icon139")
    best_size(True).write("icon141.xpm", "icon141")
