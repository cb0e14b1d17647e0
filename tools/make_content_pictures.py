#!/usr/bin/env python3
"""Draws the pictures of the first content folder: the background of the
first layer, the three cursor looks and the particle pictures. Plain PNG writing, no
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


def soft_disc(core, edge):
    # A round particle: opaque white in the middle fading out towards the
    # rim; `core` and `edge` are fractions of the radius.
    def pixel(x, y):
        d = math.hypot(x - 15.5, y - 15.5) / 16.0
        if d >= edge:
            return b"\xff\xff\xff\0"
        a = 1.0 if d <= core else 1.0 - (d - core) / (edge - core)
        return b"\xff\xff\xff" + bytes([int(round(255 * a * a))])
    return pixel


def star_sheet(x, y):
    # Eight 64 x 64 frames, four to a row, left to right and top to bottom:
    # a five-pointed star that turns a fifth of a turn and pulses over the
    # eight frames.
    frame = (y // 64) * 4 + x // 64
    cx, cy = x % 64 - 31.5, y % 64 - 31.5
    r = math.hypot(cx, cy)
    turn = frame * (2 * math.pi / 5) / 8
    a = math.atan2(cy, cx) - turn
    pulse = 0.8 + 0.2 * math.cos(frame * 2 * math.pi / 8)
    spike = abs(math.cos(a * 5 / 2))
    outline = (10 + 18 * spike ** 3) * pulse
    if r > outline + 1.5:
        return b"\0\0\0\0"
    t = min(1.0, r / max(outline, 1.0))
    c = mix((255, 255, 240), (255, 200, 70), t)
    alpha = 255 if r <= outline else int(255 * (outline + 1.5 - r) / 1.5)
    return bytes(c) + bytes([alpha])


def particle_pictures(root):
    folder = os.path.join(root, "particles")
    write_png(os.path.join(folder, "drop.png"), 32, 32, soft_disc(0.25, 1.0))
    write_png(os.path.join(folder, "spark.png"), 32, 32, soft_disc(0.3, 1.0))
    write_png(os.path.join(folder, "stars.png"), 256, 128, star_sheet)


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "textures")
    write_png(os.path.join(root, "background.png"), 1024, 768, background)
    write_png(os.path.join(root, "cur_normal.png"), 32, 32, cursor((250, 250, 250)))
    write_png(os.path.join(root, "cur_active.png"), 32, 32, cursor((255, 214, 90)))
    write_png(os.path.join(root, "cur_press.png"), 32, 32, cursor((240, 150, 60)))
    particle_pictures(root)


if __name__ == "__main__":
    main()
