#!/usr/bin/env python3
"""Makes the pictures of the album load screen and of the manors panel
(content/album): the album page, five photos, the photo border, the loading
bar (frame, strip, glass) and its word, the slot frames of the manors
panel, the standard screenshot, the padlock in three parts and the cancel
button's three looks, and the hub's button to the panel. Plain Python (zlib), no imaging library. The files
are committed; run this only to remake them."""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(HERE, "content", "album")

# 5 x 7 letters for the word on the bar.
LETTERS = {
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "I": ["11111", "00100", "00100", "00100", "00100", "00100", "11111"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "G": ["01111", "10000", "10000", "10111", "10001", "10001", "01110"],
    ".": ["00000", "00000", "00000", "00000", "00000", "01100", "01100"],
}


class Picture:
    """RGBA pixels, rows from the top as PNG stores them."""

    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = bytearray(bytes(fill) * (w * h))

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            i = (y * self.w + x) * 4
            self.px[i:i + 4] = bytes(c)

    def rect(self, x0, y0, x1, y1, c):
        row = bytes(c) * (min(self.w, x1 + 1) - max(0, x0))
        for y in range(max(0, y0), min(self.h, y1 + 1)):
            i = (y * self.w + max(0, x0)) * 4
            self.px[i:i + len(row)] = row

    def frame(self, x0, y0, x1, y1, t, c):
        self.rect(x0, y0, x1, y0 + t - 1, c)
        self.rect(x0, y1 - t + 1, x1, y1, c)
        self.rect(x0, y0, x0 + t - 1, y1, c)
        self.rect(x1 - t + 1, y0, x1, y1, c)

    def disc(self, cx, cy, r, c):
        for y in range(int(cy - r), int(cy + r) + 1):
            for x in range(int(cx - r), int(cx + r) + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.set(x, y, c)

    def word(self, text, x, y, scale, c):
        for k, ch in enumerate(text):
            rows = LETTERS[ch]
            for j, row in enumerate(rows):
                for i, bit in enumerate(row):
                    if bit == "1":
                        self.rect(x + (k * 6 + i) * scale, y + j * scale,
                                  x + (k * 6 + i) * scale + scale - 1, y + j * scale + scale - 1, c)

    def save(self, name):
        raw = b"".join(b"\x00" + bytes(self.px[y * self.w * 4:(y + 1) * self.w * 4]) for y in range(self.h))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(png)


def page():
    # Brown leather with an open cream page on the left half and stitching.
    p = Picture(1024, 768, (92, 52, 30, 255))
    for y in range(0, 768, 4):
        shade = 86 + (y * 7 % 13)
        p.rect(0, y, 1023, y + 1, (shade, 50, 28, 255))
    p.rect(150, 30, 880, 745, (236, 224, 196, 255))
    p.rect(505, 30, 519, 745, (206, 190, 160, 255))
    for x in range(160, 870, 14):
        p.rect(x, 40, x + 6, 41, (160, 128, 90, 255))
        p.rect(x, 734, x + 6, 735, (160, 128, 90, 255))
    return p


def photo(kind):
    # 300 x 220: a sky, a meadow and a motif per photo.
    w, h = 300, 220
    skies = [(150, 200, 235), (120, 180, 230), (240, 190, 140), (170, 160, 210), (140, 210, 220)]
    p = Picture(w, h, skies[kind] + (255,))
    p.rect(0, 140, w - 1, h - 1, (92, 160, 70, 255))
    if kind == 0:      # the farmhouse
        p.rect(90, 80, 200, 160, (190, 60, 50, 255))
        for i in range(40):
            p.rect(80 + i, 80 - i, 210 - i, 80 - i, (120, 70, 40, 255))
    elif kind == 1:    # vegetable beds
        for r in range(4):
            p.rect(30, 150 + r * 15, 270, 158 + r * 15, (110, 72, 40, 255))
            for x in range(40, 260, 20):
                p.disc(x, 150 + r * 15, 5, (70, 150, 50, 255))
    elif kind == 2:    # the spring
        p.disc(150, 170, 50, (70, 130, 210, 255))
        p.disc(150, 170, 30, (120, 180, 240, 255))
    elif kind == 3:    # a story: the sunset over the hills
        p.disc(150, 140, 45, (250, 210, 90, 255))
        p.rect(0, 140, w - 1, h - 1, (80, 110, 60, 255))
    else:              # the bee hive
        p.disc(150, 120, 50, (230, 180, 60, 255))
        for y in range(80, 170, 14):
            p.rect(105, y, 195, y + 3, (150, 100, 30, 255))
    p.frame(0, 0, w - 1, h - 1, 3, (250, 248, 240, 255))
    return p


def border():
    # 374 x 340, the photo's hole from (37, 33) to (336, 252) counted from
    # the top (the photo stands 87 above the border's lower edge). The
    # caption's plate fills the border below the hole: the caption's second
    # and third lines run across it at their slant.
    p = Picture(374, 340)
    p.rect(0, 0, 373, 339, (120, 84, 52, 255))
    p.frame(0, 0, 373, 339, 4, (80, 52, 30, 255))
    p.rect(37, 33, 336, 252, (0, 0, 0, 0))
    p.rect(18, 257, 355, 333, (246, 238, 214, 255))
    for (cx, cy) in ((37, 33), (336, 33), (37, 252), (336, 252)):
        p.disc(cx, cy, 9, (196, 168, 110, 255))
    return p


def bar():
    p = Picture(420, 44)
    p.rect(0, 0, 419, 43, (70, 44, 24, 255))
    p.rect(4, 4, 415, 39, (40, 26, 14, 255))
    return p


def strip():
    p = Picture(400, 24)
    for y in range(24):
        g = 170 + int(60 * math.sin(math.pi * y / 23))
        p.rect(0, y, 399, y, (80, g, 60, 255))
    return p


def glass():
    p = Picture(420, 44)
    p.frame(0, 0, 419, 43, 4, (150, 110, 70, 255))
    p.rect(6, 6, 413, 12, (255, 255, 255, 70))
    return p


def loading():
    p = Picture(4 + 10 * 6 * 4, 36)
    p.word("LOADING...", 2, 4, 4, (96, 62, 30, 255))
    return p


# A slot: the screenshot (230 x 172 at (10, 50) from the bottom) fills the
# card up to its frame; below it the caption band of dark wood, where the
# panel prints the ranch's name in the plain (light) letters of its font.
SLOT_W, SLOT_H = 250, 232
BAND = (8, 46)          # the caption band, from the bottom
WOOD = (92, 58, 34, 255)


def empty_slot():
    p = Picture(SLOT_W, SLOT_H)
    p.rect(6, 6, SLOT_W - 7, SLOT_H - 7, (120, 96, 70, 200))
    p.frame(6, 6, SLOT_W - 7, SLOT_H - 7, 4, (70, 50, 30, 255))
    return p


def slot_back():
    p = Picture(SLOT_W, SLOT_H)
    p.rect(6, 6, SLOT_W - 7, SLOT_H - 7, (226, 208, 170, 255))
    p.rect(10, SLOT_H - BAND[1], SLOT_W - 11, SLOT_H - BAND[0], WOOD)
    for y in range(SLOT_H - BAND[1], SLOT_H - BAND[0] + 1, 5):
        p.rect(10, y, SLOT_W - 11, y, (80, 50, 28, 255))
    p.frame(6, 6, SLOT_W - 7, SLOT_H - 7, 4, (110, 74, 40, 255))
    return p


def slot_front():
    # A frame round the screenshot.
    p = Picture(SLOT_W, SLOT_H)
    top = SLOT_H - (50 + 172)
    p.frame(8, top - 4, 8 + 233, top + 172 + 3, 4, (150, 110, 60, 255))
    return p


def standard_shot():
    # The stand-in of a ranch not yet photographed: a drawing of a farm
    # under a morning sky, a barn with its roof and door, a fence and the
    # field in rows.
    w, h = 230, 172
    p = Picture(w, h)
    for y in range(h):
        p.rect(0, y, w - 1, y, (int(150 + 40 * y / h), int(200 + 20 * y / h), 235, 255))
    p.disc(190, 34, 16, (250, 222, 120, 255))
    for x in range(w):
        hill = int(104 - 14 * math.sin(x / 38.0) - 6 * math.sin(x / 13.0 + 1))
        p.rect(x, hill, x, h - 1, (112, 170, 84, 255))
    for r in range(5):
        y = 132 + r * 8
        p.rect(0, y, w - 1, y + 3, (92, 150, 66, 255))
    # The barn: walls, roof, door and its cross.
    p.rect(40, 70, 110, 122, (178, 62, 48, 255))
    for i in range(22):
        p.rect(36 + i, 70 - i, 114 - i, 70 - i, (110, 70, 44, 255))
    p.rect(62, 92, 88, 122, (120, 40, 34, 255))
    p.frame(62, 92, 88, 122, 2, (240, 232, 214, 255))
    for i in range(26):
        p.set(63 + i, 93 + int(i * 29 / 26), (240, 232, 214, 255))
        p.set(88 - i, 93 + int(i * 29 / 26), (240, 232, 214, 255))
    p.rect(48, 78, 58, 86, (240, 232, 214, 255))
    p.rect(92, 78, 102, 86, (240, 232, 214, 255))
    # The fence along the field.
    for x in range(124, 226, 14):
        p.rect(x, 104, x + 3, 126, (236, 226, 204, 255))
    p.rect(120, 110, 229, 112, (236, 226, 204, 255))
    p.rect(120, 119, 229, 121, (236, 226, 204, 255))
    return p


def lock_body():
    p = Picture(112, 120)
    for y in range(10, 60):
        for x in range(30, 82):
            d = math.hypot(x - 56, y - 46)
            if 18 <= d <= 26 and y < 46:
                p.set(x, y, (170, 170, 176, 255))
    p.rect(22, 46, 90, 110, (200, 160, 60, 255))
    p.frame(22, 46, 90, 110, 3, (130, 96, 30, 255))
    p.disc(56, 74, 7, (60, 40, 20, 255))
    p.rect(54, 76, 58, 92, (60, 40, 20, 255))
    return p


def lock_front():
    p = Picture(108, 100)
    p.disc(54, 84, 6, (90, 70, 50, 255))
    return p


def lock_back():
    p = Picture(108, 100)
    p.rect(50, 84, 58, 99, (60, 40, 24, 120))
    return p


def cancel(look):
    colours = {"normal": (150, 60, 50), "active": (190, 80, 64), "pressed": (120, 46, 38)}
    p = Picture(60, 60)
    p.disc(29.5, 29.5, 28, (70, 30, 24, 255))
    p.disc(29.5, 29.5, 24, colours[look] + (255,))
    for i in range(-12, 13):
        for t in range(-2, 3):
            p.set(30 + i + t, 30 + i, (246, 236, 210, 255))
            p.set(30 + i + t, 30 - i, (246, 236, 210, 255))
    return p


def manors_button(look):
    # The hub's button to the manors panel: three little houses on a disc.
    colours = {"normal": (120, 150, 80), "active": (150, 184, 100), "pressed": (96, 122, 64)}
    p = Picture(56, 56)
    p.disc(27.5, 27.5, 27, (60, 44, 26, 255))
    p.disc(27.5, 27.5, 23, colours[look] + (255,))
    for k, x in enumerate((12, 24, 36)):
        p.rect(x, 28, x + 8, 38, (236, 224, 196, 255))
        for i in range(6):
            p.rect(x - 1 + i, 27 - i, x + 9 - i, 27 - i, (170, 60, 44, 255))
    return p


def main():
    os.makedirs(OUT, exist_ok=True)
    page().save("page.png")
    for k in range(5):
        photo(k).save("photo%d.png" % k)
    border().save("border.png")
    bar().save("bar.png")
    strip().save("strip.png")
    glass().save("bar_up.png")
    loading().save("loading.png")
    empty_slot().save("slot_empty.png")
    slot_back().save("slot_back.png")
    slot_front().save("slot_front.png")
    standard_shot().save("standard_screenshot.png")
    lock_body().save("lock.png")
    lock_front().save("lock_front.png")
    lock_back().save("lock_back.png")
    for look in ("normal", "active", "pressed"):
        cancel(look).save("cancel_%s.png" % look)
        manors_button(look).save("manors_%s.png" % look)


if __name__ == "__main__":
    main()
