#!/usr/bin/env python3
"""Draws the pictures of the third hidden-object scene (content/ispy/ch3):
a workshop with things that move on their own or answer the pointer - a
flag, a tree, a cloud, a brazier, a cart with its wheels, balls, a bubble on
a cord, a lamp and its glow, a globe with its map and rim, a compass and its
needle, a propeller and its blades, a spray can and the hand on it, a bell
and a trophy cup. Run from anywhere; the files are committed."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_content_pictures import mix, write_png  # noqa: E402

CLEAR = b"\0\0\0\0"
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "ispy", "ch3")


def rgba(colour, alpha=255):
    return bytes((colour[0], colour[1], colour[2], alpha))


def ellipse(x, y, cx, cy, rx, ry):
    return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def room(x, y):
    # Sky through a wide window above a plank wall and floor.
    if y > 250:
        wood = mix((140, 96, 58), (100, 66, 38), (y - 250) / 134)
        return rgba(mix(wood, (80, 50, 28), 0.4 if x % 48 < 2 else 0.0))
    if 20 <= x <= 490 and 14 <= y <= 150:
        if x < 26 or x > 484 or y < 20 or y > 144 or abs(x - 255) < 3:
            return rgba((230, 225, 210))
        return rgba(mix((120, 180, 235), (210, 235, 250), (y - 14) / 136))
    wall = mix((196, 170, 128), (170, 140, 100), y / 250)
    return rgba(mix(wall, (150, 120, 90), 0.3 if (x // 20) % 2 else 0.0))


def flag(x, y):
    if x < 3:
        return rgba((90, 70, 50))
    stripe = (y // 10) % 2
    return rgba((200, 40, 40) if stripe else (245, 240, 230))


def tree(x, y):
    if 27 <= x <= 36 and y > 60:
        return rgba((110, 75, 40))
    if ellipse(x, y, 32, 36, 30, 34):
        shade = 0.25 * (1 + math.sin(x * 0.4) * math.cos(y * 0.3))
        return rgba(mix((60, 140, 60), (30, 90, 35), shade))
    return CLEAR


def cloud(x, y):
    if ellipse(x, y, 20, 20, 18, 11) or ellipse(x, y, 40, 16, 20, 14) or ellipse(x, y, 60, 21, 17, 10):
        return rgba(mix((255, 255, 255), (220, 228, 240), y / 32), 235)
    return CLEAR


def brazier(x, y):
    if 4 <= y <= 14 and 2 <= x <= 37:
        return rgba((70, 70, 76))
    if y > 14 and (abs(x - 10) < 2 or abs(x - 29) < 2):
        return rgba((50, 50, 55))
    return CLEAR


def cart(x, y):
    if 2 <= y <= 20 and 2 <= x <= 57:
        return rgba(mix((160, 110, 60), (120, 80, 40), (x % 12) / 12))
    return CLEAR


def wheel(x, y):
    d = math.hypot(x - 9.5, y - 9.5)
    if d > 9.5:
        return CLEAR
    if d > 7.5 or d < 2 or abs(x - 9.5) < 1 or abs(y - 9.5) < 1:
        return rgba((60, 40, 25))
    return CLEAR


def ball(x, y):
    d = math.hypot(x - 15.5, y - 15.5)
    if d > 15.5:
        return CLEAR
    quarter = (x < 16) != (y < 16)
    return rgba((40, 90, 200) if quarter else (240, 200, 40))


def blick(x, y):
    if ellipse(x, y, 11, 9, 6, 4):
        return rgba((255, 255, 255), 150)
    return CLEAR


def bubble(x, y):
    d = math.hypot(x - 11.5, y - 11.5)
    if d > 11.5:
        return CLEAR
    return rgba(mix((230, 60, 90), (150, 20, 50), d / 11.5))


def knot(x, y):
    return rgba((104, 81, 47)) if abs(x - 2) < 2 else CLEAR


def lamp(x, y):
    if y < 14 and 8 <= x <= 31 and abs(x - 19.5) <= 4 + y:
        return rgba((60, 110, 60))
    if 18 <= x <= 21 and y >= 14:
        return rgba((80, 80, 80))
    if 10 <= x <= 29 and y > 52:
        return rgba((80, 80, 80))
    return CLEAR


def glow(x, y):
    d = math.hypot(x - 31.5, y - 31.5) / 31.5
    if d >= 1:
        return CLEAR
    return rgba((255, 230, 150), int(200 * (1 - d) ** 2))


def globe_stand(x, y):
    if y > 58 and 12 <= x <= 51:
        return rgba((110, 80, 50))
    if 30 <= x <= 33 and y > 50:
        return rgba((110, 80, 50))
    return CLEAR


def globe_map(x, y):
    # Water with three blotches of land, wrapped round the sphere.
    land = math.sin(x * 0.19) * math.cos(y * 0.23) + 0.4 * math.sin(x * 0.07 + y * 0.11)
    return rgba((80, 160, 70) if land > 0.45 else (40, 90, 180))


def globe_rim(x, y):
    d = math.hypot(x - 31.5, y - 31.5)
    return rgba((180, 150, 60)) if 27 <= d <= 29.5 else CLEAR


def compass(x, y):
    d = math.hypot(x - 19.5, y - 19.5)
    if d > 19.5:
        return CLEAR
    return rgba((150, 110, 40)) if d > 17 else rgba((245, 240, 225))


def needle(x, y):
    if abs(x - 2) <= 2 - y / 16 or abs(x - 2) <= (y - 16) / 16 * 2:
        return rgba((200, 30, 30) if y < 16 else (40, 40, 40))
    return CLEAR


def propeller(x, y):
    if 14 <= x <= 25 and y >= 8:
        return rgba((120, 120, 130))
    return CLEAR


def blades(x, y):
    if abs(y - 4.5) <= 3 - abs(x - 24) / 12:
        return rgba((90, 90, 100))
    return CLEAR


def spray(x, y):
    if 10 <= x <= 29 and 30 <= y <= 95:
        return rgba(mix((200, 60, 60), (150, 30, 30), (x - 10) / 20))
    if 14 <= x <= 25 and 24 <= y < 30:
        return rgba((160, 160, 170))
    return CLEAR


def hand(x, y):
    if 14 <= x <= 30 and y < 26:
        return rgba((235, 190, 150))
    if 18 <= x <= 26 and y >= 26:
        return rgba((225, 180, 140))
    return CLEAR


def bell(x, y):
    if abs(x - 16) <= 4 + y * 0.35 and 2 <= y <= 32:
        return rgba(mix((230, 190, 60), (170, 130, 30), y / 32))
    if ellipse(x, y, 16, 35, 3, 3):
        return rgba((120, 90, 30))
    return CLEAR


def trophy(x, y):
    if y < 22 and abs(x - 19.5) <= 15 - y * 0.4:
        return rgba((240, 200, 60))
    if 17 <= x <= 22 and 22 <= y < 34:
        return rgba((210, 170, 40))
    if 8 <= x <= 31 and y >= 34:
        return rgba((120, 80, 40))
    return CLEAR


PICTURES = [
    ("room.png", 512, 384, room), ("flag.png", 48, 40, flag), ("tree.png", 64, 96, tree),
    ("cloud.png", 80, 32, cloud), ("brazier.png", 40, 32, brazier), ("cart.png", 60, 24, cart),
    ("wheel.png", 20, 20, wheel), ("ball.png", 32, 32, ball), ("blick.png", 24, 20, blick),
    ("bubble.png", 24, 24, bubble), ("knot.png", 4, 6, knot), ("lamp.png", 40, 64, lamp),
    ("glow.png", 64, 64, glow), ("globe_stand.png", 64, 64, globe_stand), ("globe_map.png", 64, 32, globe_map),
    ("globe_rim.png", 64, 64, globe_rim), ("compass.png", 40, 40, compass), ("needle.png", 5, 32, needle),
    ("propeller.png", 40, 40, propeller), ("blades.png", 48, 9, blades), ("spray.png", 40, 96, spray),
    ("spray_hand.png", 44, 40, hand), ("bell.png", 32, 40, bell), ("trophy.png", 40, 40, trophy),
]


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, width, height, pixel in PICTURES:
        write_png(os.path.join(OUT, name), width, height, pixel)


if __name__ == "__main__":
    main()
