#!/usr/bin/env python3
"""Draws the pictures of the hub's tutorial windows (group "Tutorial"): the
OK button's and the skip button's three looks, the panel behind the skip
button at the bottom of the screen, and the pointing arrow with its shadow
side by side in one picture (left half the arrow, right half the shadow;
the tip at the top row, the arrow's point).
Run from the repository root."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_content_pictures import CLEAR, plate, write_png  # noqa: E402

OUT = os.path.join("content", "textures", "tutorial")


def rgba(colour, alpha=255):
    return bytes(colour) + bytes((alpha,))


def ok_button(fill, rim):
    base = plate(72, 36, 12, fill, tuple(max(0, v - 30) for v in fill), rim, 2)

    def pixel(x, y):
        c = base(x, y)
        if c == CLEAR:
            return c
        # A tick in the middle.
        if 22 <= x <= 32 and abs((y - 18) - (x - 22) * 0.8) <= 2.2:
            return rgba((255, 255, 255))
        if 32 <= x <= 50 and abs((y - 26) + (x - 32) * 0.8) <= 2.2:
            return rgba((255, 255, 255))
        return c
    return pixel


def skip_button(fill, rim):
    base = plate(96, 34, 12, fill, tuple(max(0, v - 30) for v in fill), rim, 2)

    def pixel(x, y):
        c = base(x, y)
        if c == CLEAR:
            return c
        # Two triangles pointing right: skip ahead.
        for left in (30, 50):
            if left <= x <= left + 16 and abs(y - 16.5) <= (left + 16 - x) * 0.6:
                return rgba((255, 255, 255))
        return c
    return pixel


def skip_panel(x, y):
    return plate(300, 56, 16, (120, 90, 55), (90, 64, 36), (60, 40, 20), 3)(x, y)


def arrow(x, y):
    """128 x 128: the arrow (left half) and its shadow (right half), the
    tip at the top."""
    half = 64
    shadow = x >= half
    lx = x - half if shadow else x
    cx = 31.5
    inside = False
    # The head: a triangle from the tip at row 9 down to row 50.
    if 9 <= y <= 50:
        inside = abs(lx - cx) <= (y - 9) * 0.68
    # The shaft below it.
    elif 50 < y <= 122:
        inside = abs(lx - cx) <= 9
    if not inside:
        return CLEAR
    if shadow:
        return rgba((0, 0, 0), 90)
    edge = abs(lx - cx) > ((y - 9) * 0.68 - 3 if y <= 50 else 6)
    return rgba((150, 40, 20)) if edge else rgba((236, 90, 40))


def main():
    os.makedirs(OUT, exist_ok=True)
    for look, fill in (("normal", (120, 170, 90)), ("active", (150, 200, 110)), ("pressed", (90, 130, 70))):
        write_png(os.path.join(OUT, "ok_%s.png" % look), 72, 36, ok_button(fill, (60, 90, 40)))
    for look, fill in (("normal", (200, 150, 80)), ("active", (230, 180, 100)), ("pressed", (160, 115, 60))):
        write_png(os.path.join(OUT, "skip_%s.png" % look), 96, 34, skip_button(fill, (90, 60, 30)))
    write_png(os.path.join(OUT, "skip_panel.png"), 300, 56, skip_panel)
    write_png(os.path.join(OUT, "arrow.png"), 128, 128, arrow)


if __name__ == "__main__":
    main()
