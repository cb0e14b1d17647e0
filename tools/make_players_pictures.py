#!/usr/bin/env python3
"""Makes the pictures of the players screen (content/players): the three
hanging signs in their normal, active and pressed looks, the twelve cord
pieces, the loading album and the shade of the fade cover. Plain Python
(zlib), no imaging library. The files are committed; run this only to
remake them."""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(HERE, "content", "players")


class Picture:
    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [list(fill) for _ in range(w * h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y * self.w + x] = list(c)

    def rect(self, x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(self.h, y1 + 1)):
            for x in range(max(0, x0), min(self.w, x1 + 1)):
                self.set(x, y, c)

    def rounded(self, x0, y0, x1, y1, r, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                dx = max(x0 + r - x, 0, x - (x1 - r))
                dy = max(y0 + r - y, 0, y - (y1 - r))
                if dx * dx + dy * dy <= r * r:
                    self.set(x, y, c)

    def save(self, name):
        raw = b"".join(b"\x00" + bytes(v for p in self.px[y * self.w:(y + 1) * self.w] for v in p)
                       for y in range(self.h))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(png)


WOOD = {"normal": (150, 102, 58), "active": (186, 132, 74), "pressed": (118, 78, 44)}
# Each sign carries a small emblem: a plus, a pencil stroke or a cross.
EMBLEM = {"new": "plus", "rename": "stroke", "delete": "cross"}


def sign(name, look):
    w, h = 110, 44
    p = Picture(w, h)
    wood = WOOD[look]
    p.rounded(0, 0, w - 1, h - 1, 10, (70, 44, 24, 255))
    p.rounded(3, 3, w - 4, h - 4, 8, wood + (255,))
    for y in range(10, h - 8, 7):
        p.rect(10, y, w - 11, y, tuple(max(0, c - 24) for c in wood) + (255,))
    for x in (20, w - 21):
        for y in (9, h - 10):
            p.rounded(x - 3, y - 3, x + 3, y + 3, 3, (60, 60, 66, 255))
    ink = (246, 236, 206, 255)
    cx, cy = w // 2, h // 2
    kind = EMBLEM[name]
    if kind == "plus":
        p.rect(cx - 10, cy - 2, cx + 10, cy + 2, ink)
        p.rect(cx - 2, cy - 10, cx + 2, cy + 10, ink)
    elif kind == "stroke":
        for i in range(-12, 13):
            p.rect(cx + i - 2, cy + i // 2 - 2, cx + i + 2, cy + i // 2 + 2, ink)
    else:
        for i in range(-9, 10):
            p.rect(cx + i - 2, cy + i - 2, cx + i + 2, cy + i + 2, ink)
            p.rect(cx + i - 2, cy - i - 2, cx + i + 2, cy - i + 2, ink)
    p.save("%s_%s.png" % (name, look))


def cord(name, front):
    w, h = (6, 40) if front else (8, 22)
    p = Picture(w, h)
    shade = (196, 170, 120) if front else (140, 118, 82)
    for y in range(h):
        twist = (y // 3) % 2
        p.rect(1, y, w - 2, y, tuple(c - 30 * twist for c in shade) + (255,))
    p.save(name)


def main():
    os.makedirs(OUT, exist_ok=True)
    for name in ("new", "rename", "delete"):
        for look in ("normal", "active", "pressed"):
            sign(name, look)
        for side in ("left", "right"):
            cord("front_%s_%s.png" % (side, name), True)
            cord("back_%s_%s.png" % (side, name), False)

    # The cover's shade: black at its edge, clear in its middle.
    size = 128
    shade = Picture(size, size)
    for y in range(size):
        for x in range(size):
            d = math.hypot(x - size / 2 + 0.5, y - size / 2 + 0.5) / (size / 2)
            a = 0 if d < 0.6 else min(255, int((d - 0.6) / 0.4 * 255))
            shade.set(x, y, (0, 0, 0, a))
    shade.save("fader_shade.png")

    # The loading album: an open book.
    album = Picture(256, 160)
    album.rounded(0, 0, 255, 159, 12, (92, 52, 30, 255))
    album.rect(12, 10, 124, 149, (236, 224, 196, 255))
    album.rect(131, 10, 243, 149, (232, 220, 190, 255))
    for i, c in enumerate([(120, 160, 90), (200, 150, 80), (90, 130, 170)]):
        album.rect(22 + i * 34, 30, 48 + i * 34, 60, c + (255,))
        album.rect(141 + i * 34, 96, 167 + i * 34, 126, c + (255,))
    album.save("album.png")


if __name__ == "__main__":
    main()
