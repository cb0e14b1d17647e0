#!/usr/bin/env python3
"""Makes the pictures of the developer's morphing editor: the two sample
pictures "MorphSample1" (a sun over the sky) and "MorphSample2" (a flower
on the meadow), 256 x 256 each, the editor's button, check box, the
board of the texture chooser and that of the load dialog. Plain Python (zlib), no imaging library.
The files are committed; run this only to remake them."""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(HERE, "content", "textures", "morphing")


def save_png(path, w, h, pixel):
    rows = bytearray()
    for y in range(h):
        rows.append(0)
        for x in range(w):
            rows.extend(bytes(max(0, min(255, int(round(c)))) for c in pixel(x, y)))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(rows), 9)))
        f.write(chunk(b"IEND", b""))


def mix(a, b, t):
    return [a[i] + (b[i] - a[i]) * t for i in range(len(a))]


def sun(x, y):
    sky = mix([70, 130, 220, 255], [200, 230, 255, 255], y / 255.0)
    dx, dy = x - 128, y - 128
    r = math.hypot(dx, dy)
    angle = math.atan2(dy, dx)
    ray = 80 + 18 * math.cos(angle * 12)
    if r < 60:
        return mix([255, 230, 60, 255], [255, 170, 30, 255], r / 60.0)
    if r < ray:
        return [255, 200, 60, 255]
    if abs(x - y) < 2 or abs(x + y - 255) < 2:
        return mix(sky, [255, 255, 255, 255], 0.3)
    return sky


def flower(x, y):
    meadow = mix([60, 150, 60, 255], [150, 210, 90, 255], y / 255.0)
    dx, dy = x - 128, y - 128
    r = math.hypot(dx, dy)
    angle = math.atan2(dy, dx)
    petal = 95 * abs(math.cos(angle * 2.5))
    if r < 28:
        return [250, 210, 40, 255]
    if r < petal:
        return mix([240, 80, 120, 255], [255, 200, 220, 255], r / 95.0)
    if (x // 32 + y // 32) % 2 == 0 and r > 110:
        return mix(meadow, [20, 90, 30, 255], 0.25)
    return meadow


def rounded(w, h, fill, edge, radius=5):
    def pixel(x, y):
        cx = min(max(x, radius), w - 1 - radius)
        cy = min(max(y, radius), h - 1 - radius)
        d = math.hypot(x - cx, y - cy)
        if d > radius:
            return [0, 0, 0, 0]
        if d > radius - 1.5 or x < 1 or y < 1 or x > w - 2 or y > h - 2:
            return edge
        return mix(fill, [min(255, c + 40) for c in fill[:3]] + [255], 1 - y / float(h))
    return pixel


def check(on):
    def pixel(x, y):
        if x < 1 or y < 1 or x > 18 or y > 18:
            return [60, 40, 20, 255]
        if on and (abs(x - y) < 2 or abs(x + y - 19) < 2) and 3 < x < 16:
            return [30, 140, 30, 255]
        return [245, 235, 210, 255]
    return pixel


def main():
    os.makedirs(OUT, exist_ok=True)
    save_png(os.path.join(OUT, "sample1.png"), 256, 256, sun)
    save_png(os.path.join(OUT, "sample2.png"), 256, 256, flower)
    save_png(os.path.join(OUT, "button_normal.png"), 150, 24, rounded(150, 24, [120, 90, 50, 255], [50, 35, 20, 255]))
    save_png(os.path.join(OUT, "button_active.png"), 150, 24, rounded(150, 24, [160, 120, 60, 255], [50, 35, 20, 255]))
    save_png(os.path.join(OUT, "button_pressed.png"), 150, 24, rounded(150, 24, [90, 65, 35, 255], [30, 20, 10, 255]))
    save_png(os.path.join(OUT, "check_off.png"), 20, 20, check(False))
    save_png(os.path.join(OUT, "check_on.png"), 20, 20, check(True))
    save_png(os.path.join(OUT, "selector.png"), 180, 150, rounded(180, 150, [70, 60, 50, 255], [20, 15, 10, 255], 8))
    save_png(os.path.join(OUT, "dialog.png"), 280, 240, rounded(280, 240, [70, 60, 50, 255], [20, 15, 10, 255], 8))


if __name__ == "__main__":
    main()
