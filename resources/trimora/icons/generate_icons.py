#!/usr/bin/env python3
"""Draws Trimora's icons and its move cursor as XPM files (text pictures Qt reads natively).

Run from this folder: python3 generate_icons.py. The pictures are simple geometric drawings:
the program icon (128), rotate right (134), rotate left (135), zoom out (136), zoom in (137) and
the four-headed move cursor (139, hot spot at its top-left corner).
"""
import math

PALETTE = {
    ".": "None",
    "k": "#1E1E1E",  # outline
    "w": "#FFFFFF",
    "s": "#7EC8F2",  # sky
    "g": "#3E9B45",  # hill
    "G": "#2C7032",
    "y": "#FFD23C",  # sun
    "b": "#2A62C9",  # arrows
    "B": "#17408C",
    "l": "#D8ECFA",  # lens
    "m": "#8A8A8A",  # handle
    "r": "#D8342C",  # crop frame
}


class Canvas:
    def __init__(self, size):
        self.size = size
        self.px = [["." for _ in range(size)] for _ in range(size)]

    def set(self, x, y, c):
        if 0 <= x < self.size and 0 <= y < self.size:
            self.px[y][x] = c

    def fill(self, inside, c):
        for y in range(self.size):
            for x in range(self.size):
                if inside(x + 0.5, y + 0.5):
                    self.set(x, y, c)

    def rect(self, x0, y0, x1, y1, c):
        self.fill(lambda x, y: x0 <= x < x1 and y0 <= y < y1, c)

    def disc(self, cx, cy, r, c):
        self.fill(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, c)

    def ring(self, cx, cy, r0, r1, c, a0=0.0, a1=360.0):
        def inside(x, y):
            d = math.hypot(x - cx, y - cy)
            if not r0 <= d <= r1:
                return False
            a = math.degrees(math.atan2(y - cy, x - cx)) % 360
            return a0 <= a <= a1 if a0 <= a1 else (a >= a0 or a <= a1)
        self.fill(inside, c)

    def line(self, x0, y0, x1, y1, width, c):
        def inside(x, y):
            dx, dy = x1 - x0, y1 - y0
            t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
            return math.hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= width / 2
        self.fill(inside, c)

    def polygon(self, points, c):
        def inside(x, y):
            result = False
            j = len(points) - 1
            for i in range(len(points)):
                xi, yi = points[i]
                xj, yj = points[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    result = not result
                j = i
            return result
        self.fill(inside, c)

    def mirrored(self):
        other = Canvas(self.size)
        other.px = [list(reversed(row)) for row in self.px]
        return other

    def write(self, path, name, hotspot=None):
        used = sorted({c for row in self.px for c in row})
        header = f'"{self.size} {self.size} {len(used)} 1'
        header += f' {hotspot[0]} {hotspot[1]}"' if hotspot else '"'
        lines = [header] + [f'"{c} c {PALETTE[c]}"' for c in used]
        lines += ['"' + "".join(row) + '"' for row in self.px]
        with open(path, "w") as f:
            f.write(f"/* XPM */\nstatic const char* {name}[] = {{\n")
            f.write(",\n".join(lines))
            f.write("\n};\n")


def program_icon():
    c = Canvas(32)
    c.rect(2, 5, 30, 27, "k")
    c.rect(3, 6, 29, 26, "s")
    c.disc(22, 11, 3.5, "y")
    c.fill(lambda x, y: 3 <= x < 29 and 6 <= y < 26 and y > 18 + 5 * math.sin(x / 4.5), "g")
    c.fill(lambda x, y: 3 <= x < 29 and 6 <= y < 26 and y > 22 + 2 * math.sin(x / 3 + 1), "G")
    for x in range(8, 24):  # the crop frame, dashed
        if x % 3 != 2:
            c.set(x, 9, "r")
            c.set(x, 22, "r")
    for y in range(9, 23):
        if y % 3 != 2:
            c.set(8, y, "r")
            c.set(23, y, "r")
    return c


def rotate_right():
    c = Canvas(16)
    c.ring(8, 8.5, 3.6, 5.6, "b", 300, 200)
    c.polygon([(9.5, 0.5), (14.5, 3.5), (9.5, 7.0)], "b")
    c.ring(8, 8.5, 5.0, 5.6, "B", 300, 200)
    return c


def zoom(plus):
    c = Canvas(16)
    c.line(9.5, 9.5, 14.5, 14.5, 3.0, "m")
    c.disc(6.5, 6.5, 5.6, "k")
    c.disc(6.5, 6.5, 4.4, "l")
    c.rect(3.5, 5.8, 9.5, 7.3, "k")
    if plus:
        c.rect(5.8, 3.5, 7.3, 9.5, "k")
    return c


def move_cursor():
    c = Canvas(32)
    outline = [(7.5, 0), (11, 3.5), (9, 3.5), (9, 6), (11.5, 6), (11.5, 4), (15, 7.5), (11.5, 11),
               (11.5, 9), (9, 9), (9, 11.5), (11, 11.5), (7.5, 15), (4, 11.5), (6, 11.5), (6, 9),
               (3.5, 9), (3.5, 11), (0, 7.5), (3.5, 4), (3.5, 6), (6, 6), (6, 3.5), (4, 3.5)]
    c.polygon(outline, "w")
    inner = [(7.5, 1.4), (9.6, 3.0), (8.3, 3.0), (8.3, 6.7), (12.0, 6.7), (12.0, 5.4),
             (13.6, 7.5), (12.0, 9.6), (12.0, 8.3), (8.3, 8.3), (8.3, 12.0), (9.6, 12.0),
             (7.5, 13.6), (5.4, 12.0), (6.7, 12.0), (6.7, 8.3), (3.0, 8.3), (3.0, 9.6),
             (1.4, 7.5), (3.0, 5.4), (3.0, 6.7), (6.7, 6.7), (6.7, 3.0), (5.4, 3.0)]
    c.polygon(inner, "k")
    return c


if __name__ == "__main__":
    program_icon().write("icon128.xpm", "icon128")
    rotate_right().write("icon134.xpm", "icon134")
    rotate_right().mirrored().write("icon135.xpm", "icon135")
    zoom(False).write("icon136.xpm", "icon136")
    zoom(True).write("icon137.xpm", "icon137")
    move_cursor().write("cursor139.xpm", "cursor139", hotspot=(0, 0))
