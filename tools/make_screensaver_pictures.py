#!/usr/bin/env python3
"""Draws the screensaver program's pictures: the preview (155 x 115, a
24-bit BMP built into the program: the farm at dusk with the game's title)
and the program's icon in six sizes (128, 64, 48, 32, 24, 16; 32-bit PNG,
copied beside the program). Run from anywhere; the files are committed."""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_content_pictures import mix, write_png  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "screensaver", "resources")

# A 5 x 7 pixel font for the title's letters.
FONT = {
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "W": ["10001", "10001", "10001", "10101", "10101", "11011", "10001"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
}
TITLE = "HOLLOWMERE"


def title_mask(width):
    """The set of title pixels (scale 2), centred near the top."""
    scale = 2
    text_width = (len(TITLE) * 6 - 1) * scale
    left = (width - text_width) // 2
    top = 6
    pixels = set()
    for i, letter in enumerate(TITLE):
        rows = FONT[letter]
        for ry, row in enumerate(rows):
            for rx, bit in enumerate(row):
                if bit == "1":
                    for sy in range(scale):
                        for sx in range(scale):
                            pixels.add((left + (i * 6 + rx) * scale + sx, top + ry * scale + sy))
    return pixels


def dusk_farm(x, y, w, h, title, shadow):
    """The colour of the preview at (x, y), y down."""
    if (x, y) in title:
        return (250, 232, 176)
    if (x, y) in shadow:
        return (60, 30, 50)
    horizon = h * 0.62
    # Sky: deep violet at the top to orange at the horizon, a low sun.
    if y < horizon:
        t = y / horizon
        sky = mix((40, 40, 96), (236, 140, 72), t ** 1.4)
        sun = math.hypot(x - w * 0.72, y - horizon + 6)
        if sun < 11:
            return (252, 214, 120)
        if sun < 26:
            sky = mix((252, 196, 110), sky, (sun - 11) / 15.0)
        # A few early stars.
        if y < horizon * 0.35 and (x * 7 + y * 13) % 97 == 0:
            return (230, 230, 250)
    else:
        sky = None
    # Hills.
    far = horizon - 6 + 5 * math.sin(x / 17.0) + 3 * math.sin(x / 7.0 + 1.0)
    near = horizon + 10 + 6 * math.sin(x / 23.0 + 2.0)
    # The barn: walls, red roof, a lit window.
    bx0, bx1, bwall, broof = 26, 60, horizon + 2, horizon - 12
    if bx0 <= x <= bx1 and broof <= y < bwall + 14:
        mid = (bx0 + bx1) / 2.0
        roof_line = broof + abs(x - mid) * 0.55
        if y >= roof_line:
            if y < bwall:
                return (132, 44, 38)
            if 39 <= x <= 47 and bwall + 3 <= y <= bwall + 8:
                return (255, 206, 96)
            if 50 <= x <= 58 and bwall + 1 <= y < bwall + 14:
                return (70, 36, 30)
            return (104, 52, 40)
    # Fence posts and rails across the meadow.
    fence = horizon + 22
    if fence - 6 <= y <= fence and (x % 12 in (0, 1) or y in (int(fence - 5), int(fence - 2))):
        return (70, 52, 40)
    if y >= near:
        return mix((54, 84, 44), (22, 40, 26), min(1.0, (y - near) / (h - near)))
    if y >= far:
        return (62, 76, 70)
    return sky if sky else (236, 140, 72)


def preview():
    w, h = 155, 115
    title = title_mask(w)
    shadow = {(x + 1, y + 1) for (x, y) in title} - title
    rows = []
    for y in range(h):
        rows.append([dusk_farm(x, y, w, h, title, shadow) for x in range(w)])
    # 24-bit BMP, rows bottom first, padded to four bytes.
    pad = (4 - (w * 3) % 4) % 4
    body = bytearray()
    for y in range(h - 1, -1, -1):
        for (r, g, b) in rows[y]:
            body.extend((b, g, r))
        body.extend(b"\0" * pad)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, "preview.bmp"), "wb") as f:
        f.write(header + info + body)


def icon_pixel(size):
    """The icon: a red barn on a rounded dusk-coloured tile."""
    def pixel(x, y):
        u, v = (x + 0.5) / size, (y + 0.5) / size
        r = 0.18
        dx = max(r - u, 0, u - (1 - r))
        dy = max(r - v, 0, v - (1 - r))
        if math.hypot(dx, dy) > r:
            return b"\0\0\0\0"
        colour = mix((56, 52, 110), (236, 150, 80), v)
        if v > 0.72:
            colour = (70, 120, 56)
        roof = 0.28 + abs(u - 0.5) * 0.8
        if 0.25 <= u <= 0.75 and roof <= v <= 0.8:
            colour = (176, 48, 40) if v < 0.48 else (150, 62, 44)
            if 0.43 <= u <= 0.57 and v >= 0.6:
                colour = (88, 40, 30)
        return bytes(colour) + b"\xff"
    return pixel


def icons():
    for size in (128, 64, 48, 32, 24, 16):
        write_png(os.path.join(OUT, "icons", "HollowmereScreensaver_%d.png" % size), size, size, icon_pixel(size))


if __name__ == "__main__":
    preview()
    icons()
