#!/usr/bin/env python3
"""Draws the pictures of the hidden-object search on the ranch
(content/ranch/ispy): the things hidden on the ranch (a horseshoe, a
watering can, an apple, a glove, a key, a bell), the counter panel, the
strip beside the play area on wide screens, and the two looks of the
crawling beetle (facing down and facing up), two frames each. Run from
anywhere; the files are committed."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_content_pictures import mix, write_png  # noqa: E402

CLEAR = b"\0\0\0\0"
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "ranch", "ispy")


def rgba(colour, alpha=255):
    return bytes((colour[0], colour[1], colour[2], alpha))


def ellipse(x, y, cx, cy, rx, ry):
    return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def horseshoe(x, y):
    # A broad shoe: the player clicks on its iron, not on a thin line.
    d = math.hypot(x - 16, y - 12)
    if 5 <= d <= 13 and not (y > 14 and abs(x - 16) < 7):
        if abs(d - 9) < 1 and (x + y) % 6 == 0:
            return rgba((60, 60, 70))  # a nail hole
        return rgba(mix((170, 170, 180), (90, 90, 100), y / 28))
    return CLEAR


def can(x, y):
    if 8 <= x <= 28 and 12 <= y <= 34:
        return rgba(mix((80, 150, 90), (40, 100, 50), x / 34))
    if 28 < x <= 38 and 18 <= y <= 22 + (x - 28) // 3:
        return rgba((60, 120, 70))
    if ellipse(x, y, 18, 9, 8, 5) and not ellipse(x, y, 18, 9, 5, 3):
        return rgba((60, 120, 70))
    return CLEAR


def apple(x, y):
    if ellipse(x, y, 14, 17, 12, 11):
        return rgba(mix((230, 50, 40), (150, 20, 20), math.hypot(x - 10, y - 12) / 16))
    if 13 <= x <= 15 and 2 <= y < 7:
        return rgba((100, 70, 30))
    if ellipse(x, y, 20, 5, 5, 2):
        return rgba((70, 150, 50))
    return CLEAR


def glove(x, y):
    if ellipse(x, y, 15, 22, 10, 10):
        return rgba((200, 160, 90))
    for finger in range(4):
        fx = 8 + finger * 5
        if fx <= x <= fx + 3 and 4 + abs(finger - 1.5) * 2 <= y <= 18:
            return rgba((210, 170, 100))
    if 3 <= x <= 8 and 14 <= y <= 24:
        return rgba((210, 170, 100))
    return CLEAR


def key(x, y):
    # A solid bow with a small hole and a broad shaft: the player clicks on
    # the key anywhere, not on a thin line.
    if ellipse(x, y, 8, 8, 8, 8) and not ellipse(x, y, 8, 8, 1.5, 1.5):
        return rgba(mix((235, 195, 70), (190, 150, 45), math.hypot(x - 6, y - 6) / 10))
    if 14 <= x <= 34 and 5 <= y <= 11:
        return rgba((200, 160, 50))
    if 26 <= x <= 32 and 11 < y <= 17:
        return rgba((200, 160, 50))
    return CLEAR


def bell(x, y):
    if y >= 6 and abs(x - 14) <= 4 + (y - 6) * 0.45 and y <= 24:
        return rgba(mix((240, 200, 80), (180, 130, 40), abs(x - 14) / 12))
    if ellipse(x, y, 14, 26, 3, 2):
        return rgba((120, 90, 30))
    if ellipse(x, y, 14, 4, 3, 3):
        return rgba((150, 110, 40))
    return CLEAR


def panel(x, y):
    # A rounded wooden board the counter is written on.
    w, h = 320, 64
    r = 14
    cx = min(max(x, r), w - 1 - r)
    cy = min(max(y, r), h - 1 - r)
    if math.hypot(x - cx, y - cy) > r:
        return CLEAR
    edge = x < 4 or y < 4 or x > w - 5 or y > h - 5
    wood = mix((170, 120, 70), (130, 88, 50), (y % 16) / 16)
    return rgba((100, 66, 38) if edge else wood, 235)


def side(x, y):
    return rgba(mix((120, 160, 90), (70, 110, 60), y / 768))


def beetle(facing_up, frame):
    def pixel(x, y):
        yy = y if facing_up else 31 - y
        legs = (frame * 2 - 1)
        for side_x in (7, 24):
            for row in (12, 17, 22):
                if abs(x - side_x) <= 1 and abs(yy - row - legs * (1 if side_x < 16 else -1)) <= 1:
                    return rgba((40, 30, 20))
        if ellipse(x, yy, 16, 17, 8, 10):
            shell = (200, 40, 30) if x != 16 else (60, 20, 15)
            if ellipse(x, yy, 12, 15, 2, 2) or ellipse(x, yy, 20, 20, 2, 2):
                shell = (30, 20, 15)
            return rgba(shell)
        if ellipse(x, yy, 16, 6, 5, 4):
            return rgba((40, 30, 25))
        return CLEAR
    return pixel


def sheet(name, picture):
    write_png(os.path.join(OUT, name + ".png"), 64, 32,
              lambda x, y: picture(x // 32)(x % 32, y))
    with open(os.path.join(OUT, name + ".xml"), "w") as f:
        f.write('<Frames count="2" frameWidth="32" frameHeight="32">\n'
                '  <frame x="0" y="0" width="32" height="32" innerX="0" innerY="0"/>\n'
                '  <frame x="32" y="0" width="32" height="32" innerX="0" innerY="0"/>\n'
                '</Frames>\n')


def main():
    write_png(os.path.join(OUT, "horseshoe.png"), 32, 28, horseshoe)
    write_png(os.path.join(OUT, "watering_can.png"), 40, 36, can)
    write_png(os.path.join(OUT, "apple.png"), 28, 30, apple)
    write_png(os.path.join(OUT, "glove.png"), 30, 34, glove)
    write_png(os.path.join(OUT, "key.png"), 36, 18, key)
    write_png(os.path.join(OUT, "bell.png"), 28, 30, bell)
    write_png(os.path.join(OUT, "panel.png"), 320, 64, panel)
    write_png(os.path.join(OUT, "side.png"), 120, 768, side)
    sheet("crawler_down", lambda f: beetle(False, f))
    sheet("crawler_up", lambda f: beetle(True, f))


if __name__ == "__main__":
    main()
