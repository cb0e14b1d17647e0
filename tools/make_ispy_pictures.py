#!/usr/bin/env python3
"""Draws the pictures of the first hidden-object scene (content/ispy): the
room behind it, the things to find with clear surroundings (their hit masks
follow the alpha), a shadow, a bow tied to the bottle and the light ray.
Run from anywhere; the files are committed."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_content_pictures import mix, write_png  # noqa: E402

CLEAR = b"\0\0\0\0"


def rgba(colour, alpha=255):
    return bytes((colour[0], colour[1], colour[2], alpha))


def inside_ellipse(x, y, cx, cy, rx, ry):
    return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def room(x, y):
    # Rows from the top: wall with stripes, a window on the left, the floor.
    if y > 270:
        wood = mix((150, 100, 60), (110, 70, 40), (y - 270) / 114)
        return rgba(mix(wood, (90, 56, 30), 0.35 if x % 64 < 2 else 0.0))
    if 40 <= x <= 170 and 50 <= y <= 190:
        if abs(x - 105) < 3 or abs(y - 120) < 3 or x < 46 or x > 164 or y < 56 or y > 184:
            return rgba((235, 230, 215))
        return rgba(mix((150, 200, 240), (220, 240, 255), (y - 50) / 140))
    wall = mix((214, 196, 160), (190, 168, 130), y / 270)
    return rgba(mix(wall, (200, 150, 120), 0.25 if (x // 24) % 2 else 0.0))


def apple(x, y):
    if 22 <= x <= 25 and 2 <= y <= 12:
        return rgba((90, 60, 30))
    if inside_ellipse(x, y, 30, 8, 7, 3):
        return rgba((70, 150, 50))
    if inside_ellipse(x, y, 24, 28, 20, 18):
        light = max(0.0, 1.0 - math.hypot(x - 17, y - 20) / 14)
        return rgba(mix((190, 30, 30), (255, 150, 140), light * 0.6))
    return CLEAR


def pear(x, y):
    if 19 <= x <= 21 and 0 <= y <= 8:
        return rgba((90, 60, 30))
    if inside_ellipse(x, y, 20, 38, 17, 17) or inside_ellipse(x, y, 20, 18, 10, 12):
        return rgba(mix((170, 200, 60), (230, 230, 120), max(0.0, 1 - abs(x - 14) / 10) * 0.6))
    return CLEAR


def cup(x, y):
    if 4 <= x <= 32 and 6 <= y <= 32:
        edge = 4 + (y - 6) * 3 // 26
        if edge <= x <= 36 - edge - 4:
            return rgba(mix((70, 110, 190), (140, 180, 240), 0.5 if y < 11 else 0.0))
    r = math.hypot(x - 29, y - 18)
    if 6 <= r <= 10 and x > 28:
        return rgba((70, 110, 190))
    return CLEAR


def key(x, y):
    if 6 <= math.hypot(x - 12, y - 12) <= 11:
        return rgba((210, 170, 50))
    if 22 <= x <= 54 and 10 <= y <= 14:
        return rgba((200, 160, 45))
    if (40 <= x <= 43 or 48 <= x <= 51) and 14 <= y <= 21:
        return rgba((200, 160, 45))
    return CLEAR


def bottle(x, y):
    if 10 <= x <= 17 and 0 <= y <= 24:
        return rgba((60, 120, 70), 230)
    if inside_ellipse(x, y, 13.5, 30, 13, 8) or (1 <= x <= 26 and 30 <= y <= 70):
        shine = 0.5 if 5 <= x <= 8 else 0.0
        return rgba(mix((40, 110, 60), (170, 230, 180), shine), 220)
    return CLEAR


def bottle_shade(x, y):
    if inside_ellipse(x, y, 20, 8, 19, 7):
        return bytes((0, 0, 0, 110))
    return CLEAR


def bow(x, y):
    if inside_ellipse(x, y, 6, 8, 6, 6) or inside_ellipse(x, y, 18, 8, 6, 6):
        return rgba((220, 40, 90))
    return CLEAR


def light_ray(x, y):
    # A soft vertical beam: bright in the middle column, fading to the sides
    # and towards the bottom.
    across = max(0.0, 1.0 - abs(x - 15.5) / 16)
    along = 1.0 - y / 256
    return bytes((255, 250, 230, int(255 * across * across * along)))


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "ispy")
    write_png(os.path.join(out, "room.png"), 512, 384, room)
    write_png(os.path.join(out, "apple.png"), 48, 48, apple)
    write_png(os.path.join(out, "pear.png"), 40, 56, pear)
    write_png(os.path.join(out, "cup.png"), 46, 36, cup)
    write_png(os.path.join(out, "key.png"), 56, 24, key)
    write_png(os.path.join(out, "bottle.png"), 28, 72, bottle)
    write_png(os.path.join(out, "bottle_shade.png"), 40, 16, bottle_shade)
    write_png(os.path.join(out, "bow.png"), 24, 16, bow)
    write_png(os.path.join(out, "light_ray.png"), 32, 256, light_ray)


if __name__ == "__main__":
    main()
