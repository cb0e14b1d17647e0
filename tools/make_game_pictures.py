#!/usr/bin/env python3
"""Draws the pictures of the game's own layers in content/textures/game/:
the three pictures the demo layer chooses from at random (a sun over a
field, a cloud with rain, a moon over the barn roof) and the buttons of the
game's layers. Uses the PNG writer of make_content_pictures.py. Run from the
repository root."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_content_pictures import CLEAR, mix, plate, rounded, write_png  # noqa: E402

SIZE = 240


def framed(inside):
    """A picture in a rounded frame with a wooden rim; clear corners."""
    def pixel(x, y):
        if not rounded(SIZE, SIZE, 28, x, y):
            return CLEAR
        if x < 8 or y < 8 or x >= SIZE - 8 or y >= SIZE - 8:
            return bytes((128, 92, 52)) + b"\xff"
        return bytes(inside(x, y)) + b"\xff"
    return pixel


def sun(x, y):
    horizon = 160 + 10 * math.sin(x / 30.0)
    if y >= horizon:
        c = mix((112, 178, 76), (70, 126, 48), (y - horizon) / (SIZE - horizon))
        return mix(c, (146, 108, 64), 0.5) if (y // 10) % 2 == 0 else c
    c = mix((120, 182, 236), (220, 238, 250), y / horizon)
    d = math.hypot(x - 120, y - 80)
    if d < 34:
        return (255, 222, 110)
    if d < 54 and int(math.degrees(math.atan2(y - 80, x - 120))) % 30 < 12:
        return mix((255, 232, 150), c, (d - 34) / 20.0)
    return c


def cloud(x, y):
    c = mix((150, 160, 176), (206, 212, 220), y / SIZE)
    puffs = ((80, 90, 40), (125, 75, 50), (170, 95, 38), (120, 110, 44))
    if any(math.hypot(x - px, y - py) < r for px, py, r in puffs):
        return mix((250, 250, 252), (206, 210, 218), max(0.0, (y - 60) / 90.0))
    if y > 130 and (x + 2 * y) % 23 < 3 and 50 < x < 200:
        return (90, 120, 200)
    return c


def moon(x, y):
    c = mix((16, 22, 56), (40, 52, 96), y / SIZE)
    if (x * 37 + y * 91) % 211 == 0 and y < 150:
        return (250, 250, 220)
    if math.hypot(x - 160, y - 70) < 30 and math.hypot(x - 172, y - 62) >= 26:
        return (250, 238, 190)
    roof = 110 + abs(x - 90) * 0.6
    if y > roof and 20 < x < 160:
        return (132, 40, 36) if y < roof + 14 else (96, 30, 28)
    if y > 200:
        return (36, 60, 40)
    return c


def main():
    root = os.path.join("content", "textures", "game")
    write_png(os.path.join(root, "sun.png"), SIZE, SIZE, framed(sun))
    write_png(os.path.join(root, "cloud.png"), SIZE, SIZE, framed(cloud))
    write_png(os.path.join(root, "moon.png"), SIZE, SIZE, framed(moon))
    write_png(os.path.join(root, "button_normal.png"), 200, 48,
              plate(200, 48, 14, (236, 224, 190), (200, 180, 130), (120, 90, 50)))
    write_png(os.path.join(root, "button_active.png"), 200, 48,
              plate(200, 48, 14, (250, 240, 205), (226, 200, 140), (150, 110, 60)))
    write_png(os.path.join(root, "button_pressed.png"), 200, 48,
              plate(200, 48, 14, (200, 184, 150), (170, 150, 105), (110, 80, 45)))


if __name__ == "__main__":
    main()
