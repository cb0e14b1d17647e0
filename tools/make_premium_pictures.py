#!/usr/bin/env python3
"""Makes the pictures of the bonus-levels screen (content/textures/premium):
the meadow behind the icons, the open and the closed level table, the star,
the big star beside the counter, the back button's three looks, the stone
under it, the wide-screen filler of the left side, two clouds and a branch;
and tints the screen's two fonts (content/font/BonusYellow, BonusGreen,
drawn white by tools/make_font.cpp) yellow and green. Plain Python (zlib),
no imaging library. The files are committed; run this only to remake them."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_trophy_pictures import CONTENT, Picture, read_png  # noqa: E402

OUT = os.path.join(CONTENT, "textures", "premium")


def lerp(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(len(a)))


def meadow():
    pic = Picture(1024, 768)
    for y in range(768):
        if y > 300:
            row = lerp((150, 200, 240, 255), (90, 150, 220, 255), (y - 300) / 468.0)
        else:
            row = lerp((90, 150, 60, 255), (130, 185, 80, 255), y / 300.0)
        for x in range(1024):
            pic.px[y * 1024 + x] = list(row)
    # A soft line of hills where the grass meets the sky.
    for x in range(1024):
        top = 300 + int(18 * math.sin(x / 140.0) + 10 * math.sin(x / 53.0 + 1.0))
        for y in range(280, top + 1):
            pic.px[y * 1024 + x] = [120, 178, 76, 255]
    return pic


def table(open_):
    w, h = 90, 80
    pic = Picture(w, h)
    wood = (196, 140, 78, 255) if open_ else (120, 100, 84, 255)
    dark = (120, 76, 36, 255) if open_ else (70, 58, 50, 255)
    # Two legs, then a board with rounded corners and planks.
    pic.rect(14, 0, 21, 20, dark)
    pic.rect(68, 0, 75, 20, dark)
    for y in range(8, h):
        for x in range(w):
            cx = min(x - 6, w - 7 - x, 0)
            cy = min(y - 14, h - 7 - y, 0)
            if cx * cx + cy * cy <= 36 and 0 <= x < w:
                plank = (y - 8) // 18
                shade = 1.0 - 0.08 * (plank % 2) - 0.1 * abs(math.sin(x * 0.3 + plank))
                edge = x < 3 or x > w - 4 or y < 11 or y > h - 4
                c = dark if edge else tuple(int(wood[i] * shade) for i in range(3)) + (255,)
                pic.set(x, y, c)
    if not open_:
        # Two crossed boards over a closed table.
        for t in range(0, 70):
            for d in range(-3, 4):
                pic.set(10 + t, 16 + int(t * 0.8) + d, dark)
                pic.set(10 + t, 72 - int(t * 0.8) + d, dark)
    return pic


def star(size, colour, rim):
    pic = Picture(size, size)
    c = (size - 1) / 2.0
    outer, inner = size / 2.0 - 0.5, size / 4.6
    points = []
    for i in range(10):
        a = math.pi / 2 + i * math.pi / 5
        r = outer if i % 2 == 0 else inner
        points.append((c + r * math.cos(a), c + r * math.sin(a)))

    def inside(px, py):
        n, hit = len(points), False
        for i in range(n):
            x1, y1 = points[i]
            x2, y2 = points[(i + 1) % n]
            if (y1 > py) != (y2 > py) and px < x1 + (py - y1) * (x2 - x1) / (y2 - y1):
                hit = not hit
        return hit

    for y in range(size):
        for x in range(size):
            if inside(x + 0.5, y + 0.5):
                near_edge = not all(inside(x + 0.5 + dx, y + 0.5 + dy) for dx, dy in ((1.2, 0), (-1.2, 0), (0, 1.2), (0, -1.2)))
                pic.set(x, y, rim if near_edge else colour)
    return pic


def back_button(look):
    w, h = 120, 60
    pic = Picture(w, h)
    fill = {"normal": (176, 120, 64, 255), "active": (214, 160, 90, 255), "pressed": (150, 98, 50, 255)}[look]
    rim = (96, 60, 28, 255)
    # An arrow-shaped sign pointing left.
    for y in range(h):
        for x in range(w):
            half = abs(y - h / 2.0)
            if x >= 30:
                ok = 8 <= y <= h - 9
            else:
                ok = half <= x * 0.95 + 1
            if ok and x < w - 2:
                edge = x >= w - 5 or (x >= 30 and (y < 11 or y > h - 12)) or (x < 30 and half > x * 0.95 - 2)
                pic.set(x, y, rim if edge else fill)
    # A light stripe like the grain of the board.
    for x in range(34, w - 8):
        pic.blend(x, h // 2 + int(3 * math.sin(x / 9.0)), (255, 230, 180, 90))
    return pic


def stone():
    w, h = 190, 90
    pic = Picture(w, h)
    for y in range(h):
        for x in range(w):
            dx, dy = (x - w / 2.0) / (w / 2.0), y / float(h)
            if dx * dx + dy * dy * 1.1 <= 1.0:
                g = int(120 + 40 * (1 - dy) + 12 * math.sin(x * 0.21) * math.sin(y * 0.33))
                pic.set(x, y, (g, g - 4, g - 12, 255))
    return pic


def side_filler():
    w, h = 92, 768
    pic = Picture(w, h)
    for y in range(h):
        for x in range(w):
            g = 0.8 + 0.2 * math.sin(y / 37.0 + x / 11.0)
            pic.set(x, y, (int(110 * g), int(76 * g), int(40 * g), 255))
    return pic


def cloud(w, h):
    pic = Picture(w, h)
    for i, (fx, fy, fr) in enumerate(((0.3, 0.4, 0.28), (0.55, 0.55, 0.34), (0.75, 0.4, 0.26), (0.45, 0.3, 0.3))):
        pic.disc(w * fx, h * fy, h * fr * 1.4, (255, 255, 255, 210))
    return pic


def branch():
    w, h = 300, 140
    pic = Picture(w, h)
    bark = (92, 64, 36, 255)
    # The branch comes in from the top left and bends down to the right.
    for x in range(0, 260):
        y = int(h - 20 - 60 * (x / 260.0) ** 1.6)
        t = max(2, int(8 - x / 40.0))
        for d in range(-t, t + 1):
            pic.set(x, y + d, bark)
        if x % 26 == 13:
            for k in range(3):
                lx, ly = x + 6 + k * 5, y - 12 - k * 4
                pic.disc(lx, ly, 9 - k, (70 + 20 * k, 150 + 15 * k, 60, 255))
                pic.disc(x - 2, y + 10, 7, (80, 160, 70, 255))
    return pic


def tinted_font(name, colour):
    path = os.path.join(CONTENT, "font", name + ".png")
    w, h, rows = read_png(path)
    pic = Picture(w, h)
    for y, line in enumerate(rows):
        for x in range(w):
            pic.px[(h - 1 - y) * w + x] = list(colour) + [line[x * 4 + 3]]
    pic.save(path)


def main():
    os.makedirs(OUT, exist_ok=True)
    meadow().save(os.path.join(OUT, "meadow.png"))
    table(True).save(os.path.join(OUT, "table_open.png"))
    table(False).save(os.path.join(OUT, "table_close.png"))
    star(22, (255, 214, 40, 255), (200, 130, 10, 255)).save(os.path.join(OUT, "star.png"))
    star(48, (255, 214, 40, 255), (200, 130, 10, 255)).save(os.path.join(OUT, "star_big.png"))
    for look in ("normal", "active", "pressed"):
        back_button(look).save(os.path.join(OUT, "back_%s.png" % look))
    stone().save(os.path.join(OUT, "stone.png"))
    side_filler().save(os.path.join(OUT, "side_filler.png"))
    cloud(170, 70).save(os.path.join(OUT, "cloud_big.png"))
    cloud(110, 46).save(os.path.join(OUT, "cloud_small.png"))
    branch().save(os.path.join(OUT, "branch.png"))
    tinted_font("BonusYellow", (255, 222, 60))
    tinted_font("BonusGreen", (70, 200, 60))


if __name__ == "__main__":
    main()
