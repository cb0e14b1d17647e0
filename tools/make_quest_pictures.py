#!/usr/bin/env python3
"""Draws the pictures of the ranch's quest items (content/textures/quests):
the first story quest's sign board, the basket that appears beside it, the
key, the horseshoe and the bucket the player finds, and the quest paper with
the line that strikes a done task out.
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


def key(x, y):
    # An old iron key: a ring, a shaft and two teeth.
    d = math.hypot(x - 12, y - 12)
    if 6 <= d <= 11:
        return rgba(mix((120, 120, 130), (80, 80, 90), d / 11.0))
    if 20 <= x < 54 and 9 <= y < 15:
        return rgba((110, 110, 122))
    if (44 <= x < 48 or 50 <= x < 54) and 15 <= y < 22:
        return rgba((96, 96, 108))
    return CLEAR


def horseshoe(x, y):
    # A horseshoe opening upward, with nail holes.
    cx, cy = 30.0, 22.0
    d = math.hypot(x - cx, (y - cy) * 1.1)
    if 14 <= d <= 24 and (y >= cy or abs(x - cx) >= 14):
        if (int(d) == 19) and (x + y) % 9 == 0:
            return rgba((60, 60, 66))
        return rgba(mix((170, 170, 180), (120, 120, 132), (d - 14) / 10.0))
    return CLEAR


def bucket(x, y):
    # A wooden bucket with two iron hoops and a handle.
    w = 56
    cx = w / 2.0
    if 14 <= y < 60:
        half = 22 - (y - 14) * 0.12
        if abs(x - cx) <= half:
            if y in (22, 23, 50, 51):
                return rgba((90, 90, 100))
            return rgba(mix((176, 120, 64), (140, 92, 46), 0.5 + 0.5 * math.sin(x / 3.0)))
    d = math.hypot(x - cx, (y - 16) * 1.3)
    if 20 <= d <= 22 and y < 16:
        return rgba((80, 80, 90))
    return CLEAR


def paper(x, y):
    # A sheet of old brown paper, darker towards its torn edge (the tasks are
    # written on it in light letters).
    w, h = 300, 200
    edge = min(x, y, w - 1 - x, h - 1 - y) + 2 * math.sin(x * 0.7 + y * 0.3)
    if edge < 1:
        return CLEAR
    tone = min(1.0, edge / 18.0)
    return rgba(mix((92, 66, 40), (138, 104, 66), tone), 240)


def quest_line(x, y):
    # The pen stroke that strikes a task out: dark ink, thinner at the ends.
    w, h = 128, 8
    thickness = 2.5 * math.sin(math.pi * (x + 0.5) / w) + 0.5
    if abs(y - 3.5) <= thickness:
        return rgba((70, 40, 30), 230)
    return CLEAR


def main():
    os.makedirs(OUT, exist_ok=True)
    write_png(os.path.join(OUT, "sign.png"), 96, 110, sign)
    write_png(os.path.join(OUT, "basket.png"), 80, 70, basket)
    write_png(os.path.join(OUT, "key.png"), 56, 24, key)
    write_png(os.path.join(OUT, "horseshoe.png"), 60, 48, horseshoe)
    write_png(os.path.join(OUT, "bucket.png"), 56, 62, bucket)
    write_png(os.path.join(OUT, "paper.png"), 300, 200, paper)
    write_png(os.path.join(OUT, "quest_line.png"), 128, 8, quest_line)


if __name__ == "__main__":
    main()
