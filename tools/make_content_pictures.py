#!/usr/bin/env python3
"""Draws the pictures of the first content folder: the background of the
first layer and the three cursor looks. Plain PNG writing, no
imaging library needed. Run from the repository root."""
import math
import os
import struct
import zlib


def write_png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    data += chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(len(a)))


def background(x, y):
    # Sky above rolling green hills, a warm sun in the upper right.
    w, h = 1024, 768
    hill = 470 + 40 * math.sin(x / 140.0) + 18 * math.sin(x / 47.0 + 1.3)
    if y < hill:
        c = mix((118, 178, 232), (214, 234, 248), y / hill)
        d = math.hypot(x - 800, y - 150)
        if d < 70:
            c = (255, 226, 120)
        elif d < 110:
            c = mix((255, 236, 170), c, (d - 70) / 40.0)
    else:
        t = (y - hill) / (h - hill)
        c = mix((120, 186, 84), (62, 122, 46), t)
        # furrows of a field in the lower left
        if x < 520 and y > 560 and (y // 14) % 2 == 0:
            c = mix(c, (150, 110, 70), 0.55)
    return bytes(c) + b"\xff"


def cursor(colour):
    def pixel(x, y):
        # An arrow whose tip is the top-left pixel.
        inside = x <= y * 0.62 and y < 26 and x < 18
        border = inside and (x == 0 or y == 25 or x >= y * 0.62 - 1.2)
        if border:
            return b"\x20\x20\x20\xff"
        if inside:
            return bytes(colour) + b"\xff"
        return b"\0\0\0\0"
    return pixel


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "textures")
    write_png(os.path.join(root, "background.png"), 1024, 768, background)
    write_png(os.path.join(root, "cur_normal.png"), 32, 32, cursor((250, 250, 250)))
    write_png(os.path.join(root, "cur_active.png"), 32, 32, cursor((255, 214, 90)))
    write_png(os.path.join(root, "cur_press.png"), 32, 32, cursor((240, 150, 60)))


if __name__ == "__main__":
    main()
