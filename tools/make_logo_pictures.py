#!/usr/bin/env python3
"""Makes the pictures of the main menu's animated title and of the credits
screen: the title board, two leaves, the pumpkin and the lettered title;
the logo bee's frames ("MyBee", "BeeLegs"), its eyes, pupil, lids and the
zoomed eye; the premium badge and its two cords; the credits' backdrop,
four cards, and the maker logo's letters and lines. Plain Python (zlib),
no imaging library. The files are committed; run this only to remake
them."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_trophy_pictures import CONTENT, Picture  # noqa: E402

LOGO = os.path.join(CONTENT, "textures", "logo")
CREDITS = os.path.join(CONTENT, "textures", "credits")

# A 5 x 7 pixel font for the lettered pictures.
GLYPHS = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "C": ["01111", "10000", "10000", "10000", "10000", "10000", "01111"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "G": ["01111", "10000", "10000", "10011", "10001", "10001", "01111"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "I": ["11111", "00100", "00100", "00100", "00100", "00100", "11111"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "W": ["10001", "10001", "10001", "10101", "10101", "11011", "10001"],
    " ": ["00000"] * 7,
}


def text(pic, s, x0, y0, scale, colour):
    """Writes s with its lower-left corner at (x0, y0), y up."""
    for n, ch in enumerate(s):
        rows = GLYPHS.get(ch, GLYPHS[" "])
        for r, row in enumerate(rows):
            for c, bit in enumerate(row):
                if bit == "1":
                    pic.rect(x0 + (n * 6 + c) * scale, y0 + (6 - r) * scale,
                             x0 + (n * 6 + c + 1) * scale - 1, y0 + (7 - r) * scale - 1, colour)


def ellipse(pic, cx, cy, rx, ry, c):
    for y in range(int(cy - ry) - 1, int(cy + ry) + 2):
        for x in range(int(cx - rx) - 1, int(cx + rx) + 2):
            if ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0:
                pic.blend(x, y, c)


def board():
    w, h = 560, 250
    pic = Picture(w, h)
    for y in range(10, h - 10):
        for x in range(10, w - 10):
            plank = (y - 10) // 46
            shade = 1.0 - 0.07 * (plank % 2) - 0.06 * abs(math.sin(x * 0.05 + plank * 1.7))
            edge = x < 16 or x > w - 17 or y < 16 or y > h - 17
            c = (112, 70, 34, 255) if edge else (int(190 * shade), int(132 * shade), int(72 * shade), 255)
            pic.set(x, y, c)
    for cx, cy in ((30, 30), (w - 31, 30), (30, h - 31), (w - 31, h - 31)):
        pic.disc(cx, cy, 5, (80, 80, 90, 255))
    return pic


def leaf(w, h, tint):
    pic = Picture(w, h)
    cx, cy = w / 2.0, h / 2.0
    for y in range(h):
        for x in range(w):
            u = (x - cx) / (w / 2.0)
            v = (y - cy) / (h / 2.0)
            if u * u + (v * v) * (1.0 + 0.6 * u * u) <= 1.0:
                vein = abs(v) < 0.06 or abs(v - 0.35 * u) < 0.04
                k = 0.8 if vein else 1.0 - 0.15 * abs(u)
                pic.set(x, y, (int(tint[0] * k), int(tint[1] * k), int(tint[2] * k), 255))
    return pic


def pumpkin():
    pic = Picture(96, 84)
    for i, dx in enumerate((-22, 22, -10, 10, 0)):
        ellipse(pic, 48 + dx, 36, 22, 32, (230 - 12 * i, 120 - 6 * i, 20, 255))
    pic.rect(44, 66, 52, 82, (70, 110, 40, 255))
    return pic


def title():
    # Small enough to leave the board's upper right to the premium edition's
    # badge, which hangs there (its centre 686, 660 on the screen).
    pic = Picture(310, 56)
    text(pic, "HOLLOWMERE", 8, 8, 5, (80, 40, 10, 255))
    text(pic, "HOLLOWMERE", 4, 12, 5, (255, 214, 90, 255))
    return pic


def bee_frames(legs):
    frames = 2
    w, h = 48, 38
    pic = Picture(w * frames, h)
    for f in range(frames):
        ox = f * w
        ellipse(pic, ox + 24, 17, 15, 11, (250, 200, 40, 255))
        for sx in (-6, 2, 10):
            pic.rect(ox + 24 + sx, 7, ox + 24 + sx + 3, 27, (40, 30, 20, 255))
        ellipse(pic, ox + 11, 20, 8, 8, (250, 210, 60, 255))
        wing = 10 if f == 0 else 6
        ellipse(pic, ox + 22, 28 + wing // 3, 8, wing, (210, 235, 255, 170))
        ellipse(pic, ox + 30, 27 + wing // 3, 7, wing - 1, (210, 235, 255, 150))
        if legs:
            for lx in (16, 24, 32):
                pic.rect(ox + lx, 0, ox + lx + 1, 7, (40, 30, 20, 255))
    return pic, frames, w, h


def eyes():
    pic = Picture(24, 15)
    ellipse(pic, 6, 7, 6, 7, (255, 255, 255, 255))
    ellipse(pic, 17, 7, 6, 7, (255, 255, 255, 255))
    return pic


def pupil():
    pic = Picture(5, 5)
    pic.disc(2, 2, 2.3, (20, 20, 30, 255))
    return pic


def lid(top):
    pic = Picture(12, 7)
    for y in range(7):
        for x in range(12):
            pic.set(x, y, (230, 170, 40, 255))
    return pic


def zoomed_eye():
    pic = Picture(44, 30)
    ellipse(pic, 11, 15, 10, 14, (255, 255, 255, 255))
    ellipse(pic, 33, 15, 10, 14, (255, 255, 255, 255))
    pic.disc(13, 13, 4, (20, 20, 30, 255))
    pic.disc(31, 13, 4, (20, 20, 30, 255))
    return pic


def badge_picture():
    # 300 wide: the cords hang from its two ends (150 left of its centre and
    # 134 right of it, a little higher).
    pic = Picture(300, 90)
    for y in range(90):
        for x in range(300):
            if ((x - 150) / 150.0) ** 2 + ((y - 45) / 45.0) ** 2 <= 1.0:
                edge = ((x - 150) / 142.0) ** 2 + ((y - 45) / 38.0) ** 2 > 1.0
                pic.set(x, y, (150, 30, 40, 255) if edge else (200, 50, 60, 255))
    text(pic, "COLLECTOR", 82, 48, 3, (255, 230, 150, 255))
    text(pic, "EDITION", 100, 20, 3, (255, 230, 150, 255))
    return pic


def cord():
    pic = Picture(16, 64)
    for y in range(64):
        for x in range(16):
            twist = (y // 4 + x // 4) % 2
            pic.set(x, y, (196, 170, 110, 255) if twist else (160, 130, 80, 255))
    return pic


def credits_background():
    pic = Picture(1024, 768)
    for y in range(768):
        row = (int(110 + 80 * y / 768.0), int(170 + 40 * y / 768.0), int(230 - 20 * y / 768.0), 255)
        start = y * 1024
        for x in range(1024):
            pic.px[start + x] = list(row)
    for x in range(1024):
        top = 160 + int(24 * math.sin(x / 120.0) + 12 * math.sin(x / 47.0 + 2.0))
        for y in range(0, top):
            pic.px[y * 1024 + x] = [96, 160, 70, 255]
    return pic


def card(label, colour):
    w, h = 300, 200
    pic = Picture(w, h)
    pic.rect(0, 0, w - 1, h - 1, (250, 244, 226, 255))
    pic.rect(12, 12, w - 13, h - 13, colour)
    pic.rect(12, 12, w - 13, 40, (255, 255, 255, 120))
    text(pic, label, 24, 120, 4, (255, 255, 255, 255))
    return pic


def letter(ch):
    pic = Picture(44, 60)
    text(pic, ch, 2, 4, 7, (255, 240, 200, 255))
    return pic


def line(w):
    pic = Picture(w, 8)
    pic.rect(0, 2, w - 1, 5, (255, 240, 200, 255))
    return pic


def main():
    os.makedirs(LOGO, exist_ok=True)
    os.makedirs(CREDITS, exist_ok=True)
    board().save(os.path.join(LOGO, "board.png"))
    leaf(150, 80, (90, 170, 60)).save(os.path.join(LOGO, "leaf1.png"))
    leaf(120, 64, (120, 180, 50)).save(os.path.join(LOGO, "leaf2.png"))
    pumpkin().save(os.path.join(LOGO, "pumpkin.png"))
    title().save(os.path.join(LOGO, "title.png"))
    for name, legs in (("bee", False), ("bee_legs", True)):
        pic, frames, w, h = bee_frames(legs)
        pic.save(os.path.join(LOGO, name + ".png"))
    eyes().save(os.path.join(LOGO, "eyes.png"))
    pupil().save(os.path.join(LOGO, "pupil.png"))
    for name in ("lid_left_top", "lid_left_bottom", "lid_right_top", "lid_right_bottom"):
        lid("top" in name).save(os.path.join(LOGO, name + ".png"))
    zoomed_eye().save(os.path.join(LOGO, "eyes_zoomed.png"))
    badge_picture().save(os.path.join(LOGO, "badge.png"))
    cord().save(os.path.join(LOGO, "cord_left.png"))
    cord().save(os.path.join(LOGO, "cord_right.png"))
    credits_background().save(os.path.join(CREDITS, "background.png"))
    for i, (label, colour) in enumerate((("DESIGN", (200, 110, 60, 255)), ("CODE", (70, 120, 190, 255)),
                                          ("ART", (90, 160, 80, 255)), ("SOUND", (160, 90, 170, 255)))):
        card(label, colour).save(os.path.join(CREDITS, "card%d.png" % (i + 1)))
    for ch in "BREVANT":
        letter(ch).save(os.path.join(CREDITS, "letter_%s.png" % ch.lower()))
    line(330).save(os.path.join(CREDITS, "line_long.png"))
    line(200).save(os.path.join(CREDITS, "line_short.png"))


if __name__ == "__main__":
    main()
