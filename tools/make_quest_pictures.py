#!/usr/bin/env python3
"""Draws the pictures of the ranch's quest items (content/textures/quests):
the first story quest's sign board and the basket that appears beside it.
Run from anywhere; the files are committed."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_content_pictures import write_png, mix  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "textures", "quests")
CLEAR = b"\x00\x00\x00\x00"


def rgba(c, a=255):
    return bytes((int(c[0]), int(c[1]), int(c[2]), a))


def sign(x, y):
    # A wooden board on a post, with three darker grain lines.
    w, h = 96, 110
    if 42 <= x < 54 and y >= 50:
        return rgba(mix((120, 78, 40), (90, 56, 28), (x - 42) / 12.0))
    if 4 <= x < w - 4 and 6 <= y < 58:
        edge = x < 8 or x >= w - 8 or y < 10 or y >= 54
        wood = mix((214, 160, 96), (186, 128, 70), 0.5 + 0.5 * math.sin(x / 9.0 + y / 31.0))
        if edge:
            wood = (140, 90, 46)
        elif y in (20, 32, 44):
            wood = mix(wood, (150, 100, 56), 0.6)
        return rgba(wood)
    return CLEAR


def basket(x, y):
    # A round wicker basket with a handle.
    w, h = 80, 70
    cx = w / 2.0
    d = math.hypot(x - cx, (y - 30) * 1.2)
    if 28 <= d <= 33 and y <= 30:
        return rgba((150, 104, 52))
    if 30 <= y < h - 4 and abs(x - cx) <= 34 - (y - 30) * 0.25:
        weave = (x // 6 + y // 6) % 2
        return rgba(mix((204, 150, 78), (170, 118, 58), 0.7 if weave else 0.2))
    return CLEAR


def main():
    os.makedirs(OUT, exist_ok=True)
    write_png(os.path.join(OUT, "sign.png"), 96, 110, sign)
    write_png(os.path.join(OUT, "basket.png"), 80, 70, basket)


if __name__ == "__main__":
    main()
