#!/usr/bin/env python3
"""Draws the pictures of the second hidden-object scene (content/ispy/ch2):
an attic with things that move when the pointer brushes them (a hanging
lamp, a bell, a lantern with its glow and flame, a curtain, a ribbon, a
vine), a drawer with its closed picture and click shape, a chest that turns
open, a pair of doors, small finds inside them, a clock with its face,
hands and centre cap, and a charm that hangs from the moving things.
Run from anywhere; the files are committed."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_content_pictures import mix, write_png  # noqa: E402

CLEAR = b"\0\0\0\0"


def rgba(colour, alpha=255):
    return bytes((colour[0], colour[1], colour[2], alpha))


def ellipse(x, y, cx, cy, rx, ry):
    return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def attic(x, y):
    # Sloped boards above, a plank floor below (rows from the top).
    if y > 280:
        return rgba(mix((120, 84, 50), (86, 58, 34), 0.4 if x % 48 < 2 else (y - 280) / 200))
    board = mix((170, 140, 100), (140, 110, 76), ((x + y // 2) // 20) % 2 * 0.5)
    beam = abs(x - 256) < 10 or abs(y - 40) < 6
    return rgba(mix(board, (90, 62, 40), 0.6 if beam else 0.0))


def lamp(x, y):
    # A cord from the top and a shade below it.
    if 18 <= x <= 21 and y < 40:
        return rgba((40, 36, 30))
    if 40 <= y <= 70 and abs(x - 20) <= (y - 40) * 0.6 + 4:
        return rgba(mix((200, 60, 40), (240, 140, 90), (y - 40) / 30))
    if ellipse(x, y, 20, 74, 5, 5):
        return rgba((255, 240, 170))
    return CLEAR


def bell(x, y):
    if ellipse(x, y, 20, 6, 4, 5):
        return rgba((120, 90, 30))
    if 8 <= y <= 44 and abs(x - 20) <= 6 + (y - 8) * 0.4:
        return rgba(mix((220, 180, 60), (255, 230, 140), max(0.0, 1 - abs(x - 14) / 12) * 0.6))
    if ellipse(x, y, 20, 47, 3, 3):
        return rgba((90, 70, 20))
    return CLEAR


def lantern(x, y):
    if 17 <= x <= 22 and y < 8:
        return rgba((50, 50, 50))
    if 6 <= x <= 33 and 8 <= y <= 56:
        frame = x < 9 or x > 30 or y < 11 or y > 53
        return rgba((60, 60, 70)) if frame else rgba((250, 220, 150), 110)
    return CLEAR


def glow(x, y):
    d = math.hypot(x - 19.5, y - 32) / 30
    return bytes((255, 220, 140, int(150 * max(0.0, 1 - d) ** 2)))


def flame(x, y):
    if ellipse(x, y, 6, 13, 5, 8) or (abs(x - 6) <= (y * 0.3) and y < 8):
        return rgba(mix((255, 240, 120), (255, 120, 30), abs(x - 6) / 6))
    return CLEAR


def curtain(x, y):
    fold = 0.5 + 0.5 * math.sin(x / 7.0)
    hem = 0.3 if y > 170 else 0.0
    return rgba(mix(mix((120, 30, 50), (190, 70, 90), fold), (240, 200, 120), hem))


def ribbon(x, y):
    if 6 <= x <= 17:
        return rgba(mix((40, 90, 200), (120, 170, 250), (x - 6) / 11))
    return rgba((0, 0, 0), 24)  # nearly clear, but still the ribbon's


def vine(x, y):
    stem = abs(x - 15 - 4 * math.sin(y / 12.0)) < 2
    leaf = (y // 16) % 2 == 0 and ellipse(x, y % 16, 8 if (y // 32) % 2 else 22, 8, 6, 4)
    if stem:
        return rgba((70, 110, 40))
    if leaf:
        return rgba((80, 170, 60))
    return CLEAR


def drawer_open(x, y):
    # Seen from above when pulled out: its sides and an empty bottom.
    if x < 4 or x > 85 or y < 4 or y > 35:
        return rgba((110, 70, 40))
    return rgba((70, 44, 24))


def drawer_closed(x, y):
    if ellipse(x, y, 45, 20, 6, 4):
        return rgba((220, 190, 90))
    return rgba(mix((150, 100, 56), (120, 80, 44), (y % 10) / 10))


def drawer_aura(x, y):
    return rgba((255, 255, 255), 60)


def chest_closed(x, y):
    if abs(x - 40) < 4 and 20 <= y <= 32:
        return rgba((230, 200, 80))
    return rgba(mix((130, 80, 40), (96, 58, 28), 0.5 if y % 15 < 2 else 0.0))


def chest_open(x, y):
    if y < 22:
        return rgba((96, 58, 28)) if y < 4 or x < 4 or x > 75 else rgba((40, 24, 12))
    return rgba((130, 80, 40))


def door(tint):
    def draw(x, y):
        if x < 4 or x > 55 or y < 4 or y > 85:
            return rgba((70, 50, 30))
        if ellipse(x, y, 48, 46, 3, 3):
            return rgba((220, 200, 90))
        return rgba(mix(tint, (80, 60, 40), 0.3 if x % 12 < 2 else 0.0))
    return draw


def coin(x, y):
    if ellipse(x, y, 9.5, 9.5, 9, 9):
        return rgba(mix((200, 160, 40), (255, 230, 120), 0.6 if ellipse(x, y, 8, 8, 5, 5) else 0.0))
    return CLEAR


def ring(x, y):
    d = math.hypot(x - 9.5, y - 9.5)
    return rgba((230, 230, 240)) if 5 <= d <= 9 else CLEAR


def clock_face(x, y):
    d = math.hypot(x - 39.5, y - 39.5)
    if d > 39:
        return CLEAR
    if d > 35:
        return rgba((120, 80, 40))
    a = math.degrees(math.atan2(x - 39.5, 39.5 - y)) % 30
    if d > 29 and (a < 2 or a > 28):
        return rgba((40, 40, 40))
    return rgba((245, 240, 225))


def hand(width, length):
    def draw(x, y):
        # Pointing up from the pivot, which lies 4 rows above the bottom.
        taper = (1 - y / length) * 0.5
        return rgba((30, 30, 40)) if abs(x - (width - 1) / 2) <= width / 2 - taper * width / 2 else CLEAR
    return draw


def centre_cap(x, y):
    return rgba((180, 140, 40)) if ellipse(x, y, 3.5, 3.5, 3.6, 3.6) else CLEAR


def charm(x, y):
    if ellipse(x, y, 7, 8, 6, 6):
        return rgba(mix((200, 40, 120), (250, 140, 200), 0.5 if ellipse(x, y, 5, 6, 2, 2) else 0.0))
    return CLEAR


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "ispy", "ch2")
    os.makedirs(out, exist_ok=True)
    pictures = [
        ("attic.png", 512, 384, attic),
        ("lamp.png", 40, 80, lamp),
        ("bell.png", 40, 50, bell),
        ("lantern.png", 40, 60, lantern),
        ("glow.png", 40, 60, glow),
        ("flame.png", 12, 20, flame),
        ("curtain.png", 120, 180, curtain),
        ("ribbon.png", 24, 120, ribbon),
        ("vine.png", 30, 120, vine),
        ("drawer_open.png", 90, 40, drawer_open),
        ("drawer_closed.png", 90, 40, drawer_closed),
        ("drawer_aura.png", 90, 40, drawer_aura),
        ("chest_open.png", 80, 60, chest_open),
        ("chest_closed.png", 80, 60, chest_closed),
        ("door_green.png", 60, 90, door((70, 140, 90))),
        ("door_blue.png", 60, 90, door((70, 100, 160))),
        ("coin.png", 20, 20, coin),
        ("ring.png", 20, 20, ring),
        ("clock_face.png", 80, 80, clock_face),
        ("hand_hour.png", 6, 24, hand(6, 24)),
        ("hand_minute.png", 4, 34, hand(4, 34)),
        ("hand_second.png", 2, 36, hand(2, 36)),
        ("center.png", 8, 8, centre_cap),
        ("charm.png", 14, 16, charm),
    ]
    for name, width, height, pixel in pictures:
        write_png(os.path.join(out, name), width, height, pixel)


if __name__ == "__main__":
    main()
