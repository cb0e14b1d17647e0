#!/usr/bin/env python3
"""Draws the ranch's ambience pictures (content/textures/ranch): the rain
drop's streak, the small leaf that flies onto a bought lawn, the lawn, the
swaying crown with its glow, and the big tree's branches in three sizes.
Run from anywhere; the files are committed."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_content_pictures import write_png, mix  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "textures", "ranch")
CLEAR = b"\x00\x00\x00\x00"


def rgba(c, a=255):
    return bytes((int(c[0]), int(c[1]), int(c[2]), max(0, min(255, int(a)))))


def rain_drop(x, y):
    # A thin bright streak, fading towards both ends and the edges.
    w, h = 64, 16
    along = math.sin(math.pi * (x + 0.5) / w)
    across = max(0.0, 1.0 - abs(y + 0.5 - h / 2) / (h / 2))
    return rgba((210, 225, 255), 255 * along * across ** 2)


def leaf(x, y):
    # A small pointed green leaf with a light middle vein.
    cx, cy = 8, 8
    u, v = (x - cx) / 7.5, (y - cy) / 4.0
    if u * u + v * v > 1.0:
        return CLEAR
    c = mix((70, 150, 50), (120, 190, 70), 0.5 + 0.5 * u)
    if abs(y - cy) < 1:
        c = (170, 220, 120)
    return rgba(c)


def blob(w, h, seed):
    # A soft round shape with a wavy rim: inside it, the distance to the rim.
    def inside(x, y):
        u, v = (x - w / 2) / (w / 2), (y - h / 2) / (h / 2)
        a = math.atan2(v, u)
        r = 0.86 + 0.08 * math.sin(7 * a + seed) + 0.05 * math.sin(13 * a + 2 * seed)
        return r - math.hypot(u, v)
    return inside


def lawn(x, y):
    w, h = 240, 90
    d = blob(w, h, 1.0)(x, y)
    if d < 0:
        return CLEAR
    c = mix((78, 150, 52), (110, 182, 70), 0.5 + 0.5 * math.sin(x / 5.0 + math.sin(y / 3.0)))
    return rgba(c, min(255, 120 + d * 1400))


def crown_of(w, h, seed):
    shape = blob(w, h, seed)

    def pixel(x, y):
        d = shape(x, y)
        if d < 0:
            return CLEAR
        shade = 0.5 + 0.5 * math.sin(x / 6.0 + seed) * math.cos(y / 5.0)
        c = mix((46, 110, 40), (92, 162, 62), shade * 0.7 + 0.3 * (1 - y / h))
        return rgba(c)
    return pixel


def aura_of(w, h, seed, pad):
    shape = blob(w, h, seed)

    def pixel(x, y):
        d = shape(x - pad, y - pad)
        if d < -0.12:
            return CLEAR
        return rgba((255, 250, 170), 200 if d >= 0 else 200 * (1 + d / 0.12))
    return pixel


def main():
    os.makedirs(OUT, exist_ok=True)
    write_png(os.path.join(OUT, "raindrop.png"), 64, 16, rain_drop)
    write_png(os.path.join(OUT, "listik.png"), 16, 16, leaf)
    write_png(os.path.join(OUT, "lawn.png"), 240, 90, lawn)
    write_png(os.path.join(OUT, "crown.png"), 180, 140, crown_of(180, 140, 0.4))
    write_png(os.path.join(OUT, "crown_aura.png"), 204, 164, aura_of(180, 140, 0.4, 12))
    for name, w, h, seed in (("small", 90, 70, 1.3), ("mid", 140, 100, 2.1), ("big", 200, 150, 3.7)):
        write_png(os.path.join(OUT, "branch_%s.png" % name), w, h, crown_of(w, h, seed))


if __name__ == "__main__":
    main()
