#!/usr/bin/env python3
"""Draws the pictures of the dialogue windows (group "Tutorial"): the ring
around a portrait, the bubble's shadow, the continue button's three looks,
and the talking faces of "Fermer", "Tom" and "Vurir" (the last with his
telephone), each as layers of one 128 x 128 canvas: body, head, eye whites,
pupils, mouths, eyelids, brows, smile and an overlay. The bubble itself is
the shared "HintWindow" frame (make_content_pictures.py).
Run from the repository root."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_content_pictures import BUBBLE_CLEAR, CLEAR, plate, write_png  # noqa: E402

OUT = os.path.join("content", "textures", "dialog")
SIZE = 128
CX = 63.5
# The portrait stays inside the ring's opening.
OPENING = 51.0


def rgba(colour, alpha=255):
    return bytes(colour) + bytes((alpha,))


def ellipse(x, y, cx, cy, rx, ry):
    return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def inside_opening(x, y):
    return math.hypot(x - CX, y - CX) <= OPENING


def layer(shapes):
    """A picture from (test, colour) pairs; the last matching one wins."""
    def pixel(x, y):
        if not inside_opening(x, y):
            return CLEAR
        c = CLEAR
        for test, colour in shapes:
            if test(x, y):
                c = rgba(colour)
        return c
    return pixel


def ring(x, y):
    d = math.hypot(x - CX, y - CX)
    if d > 61.5:
        return CLEAR
    if d > 52:
        shade = 0.5 + 0.5 * math.cos((d - 52) / 9.5 * math.pi - math.pi / 2)
        return rgba(tuple(int(v) for v in (120 + 60 * shade, 80 + 44 * shade, 40 + 26 * shade)))
    return rgba((206, 228, 240))


def shade_frame(x, y):
    # The bubble's shape (textures/controls/hint_window.png), clear side too.
    if x < BUBBLE_CLEAR:
        return CLEAR
    base = plate(160 - BUBBLE_CLEAR, 160, 14, (0, 0, 0), (0, 0, 0), (0, 0, 0), 3)
    return CLEAR if base(x - BUBBLE_CLEAR, y) == CLEAR else b"\0\0\0\x5a"


def continue_button(fill, rim):
    base = plate(64, 32, 10, fill, tuple(max(0, v - 30) for v in fill), rim, 2)

    def pixel(x, y):
        c = base(x, y)
        if c == CLEAR:
            return c
        # A triangle pointing right in the middle.
        if 24 <= x <= 42 and abs(y - 15.5) <= (42 - x) * 0.55:
            return rgba((255, 255, 255))
        return c
    return pixel


PEOPLE = {
    "Fermer": {"skin": (236, 196, 160), "hair": (128, 100, 72), "shirt": (70, 110, 170),
               "eye": (60, 90, 40), "hat": (226, 196, 110)},
    "Tom": {"skin": (246, 214, 182), "hair": (232, 196, 90), "shirt": (90, 160, 80),
            "eye": (50, 100, 170), "hat": None},
    "Vurir": {"skin": (214, 170, 130), "hair": (50, 40, 35), "shirt": (180, 70, 60),
              "eye": (70, 50, 30), "hat": None},
}

EYES = ((52, 58), (76, 58))
MOUTH = (64, 82)


def head_shapes(p):
    skin, hair = p["skin"], p["hair"]
    return [
        (lambda x, y: ellipse(x, y, 64, 62, 28, 33), skin),
        (lambda x, y: ellipse(x, y, 36, 64, 5, 8) or ellipse(x, y, 92, 64, 5, 8), skin),
        (lambda x, y: ellipse(x, y, 64, 40, 29, 16) and y < 46, hair),
        (lambda x, y: ellipse(x, y, 64, 74, 4, 5) and x > 62, tuple(max(0, v - 40) for v in skin)),
    ]


def body_shapes(p, hand_up):
    shirt, skin = p["shirt"], p["skin"]
    shapes = [
        (lambda x, y: ellipse(x, y, 64, 128, 46, 30), shirt),
        (lambda x, y: 56 <= x <= 72 and 88 <= y <= 102, skin),
        (lambda x, y: ellipse(x, y, 64, 100, 10, 5), skin),
    ]
    if hand_up:
        shapes.append((lambda x, y: ellipse(x, y, 96, 96, 9, 20), shirt))
        shapes.append((lambda x, y: ellipse(x, y, 95, 76, 7, 8), skin))
    return shapes


def eye_whites(x, y):
    if not inside_opening(x, y):
        return CLEAR
    for ex, ey in EYES:
        if ellipse(x, y, ex, ey, 7, 5.5):
            return rgba((70, 50, 40)) if not ellipse(x, y, ex, ey, 6, 4.6) else rgba((255, 255, 255))
    return CLEAR


def pupil(colour):
    def pixel(x, y):
        d = math.hypot(x - 3.5, y - 3.5)
        if d > 3.6:
            return CLEAR
        return rgba((20, 20, 20)) if d < 1.6 else rgba(colour)
    return pixel


def eyelids(skin, closed):
    """Lids over both eyes, `closed` 0..1 of the eye covered from above."""
    def pixel(x, y):
        for ex, ey in EYES:
            if ellipse(x, y, ex, ey, 7.5, 6) and y <= ey - 6 + 12 * closed:
                edge = y > ey - 6 + 12 * closed - 1.2
                return rgba((90, 60, 45)) if edge else rgba(skin)
        return CLEAR
    return pixel


def brows(hair, lift, tilt):
    """Two brows `lift` pixels above their rest, the inner ends lowered by
    `tilt` (a frown)."""
    def pixel(x, y):
        for ex, ey in EYES:
            inner = 1 if ex < 64 else -1
            t = (x - ex) / 8.0 * inner  # +1 at the inner end
            if abs(x - ex) <= 8:
                centre = ey - 10 - lift + tilt * max(0.0, t) * 3
                if abs(y - centre) <= 1.6:
                    return rgba(tuple(max(0, v - 30) for v in hair))
        return CLEAR
    return pixel


def mouth(opening, smile=0.0):
    def pixel(x, y):
        mx, my = MOUTH
        if abs(x - mx) > 9:
            return CLEAR
        curve = smile * (1 - ((x - mx) / 9.0) ** 2) * 4
        top = my - 1 - opening * 3 + curve * 0.4
        bottom = my + 1 + opening * 4 + curve
        if opening <= 0 and smile <= 0:
            return rgba((150, 60, 60)) if abs(y - my) <= 1 and abs(x - mx) <= 7 else CLEAR
        if smile > 0 and opening <= 0:
            return rgba((150, 60, 60)) if abs(y - (my + curve - 2)) <= 1.2 else CLEAR
        if top <= y <= bottom and ellipse(x, y, mx, (top + bottom) / 2, 9, max(1.5, (bottom - top) / 2 + 0.5)):
            edge = y < top + 1.2 or y > bottom - 1.2
            return rgba((150, 60, 60)) if edge else rgba((90, 20, 30))
        return CLEAR
    return pixel


def hat(colour):
    def pixel(x, y):
        if not inside_opening(x, y):
            return CLEAR
        if ellipse(x, y, 64, 36, 40, 7) or (ellipse(x, y, 64, 30, 22, 16) and y <= 36):
            band = 28 <= y <= 32 and ellipse(x, y, 64, 30, 22, 16)
            return rgba((150, 60, 40)) if band else rgba(colour)
        return CLEAR
    return pixel


def telephone(x, y):
    # A handset held at the right ear, with its cord.
    if ellipse(x, y, 96, 66, 6, 16):
        return rgba((30, 30, 34))
    if ellipse(x, y, 96, 52, 8, 5) or ellipse(x, y, 96, 80, 8, 5):
        return rgba((45, 45, 50))
    if 100 <= x <= 104 and 80 <= y <= 110 and int(y) % 4 < 2:
        return rgba((30, 30, 34))
    return CLEAR


def face(name, p):
    out = os.path.join(OUT, name.lower())
    write_png(os.path.join(out, "body.png"), SIZE, SIZE, layer(body_shapes(p, name == "Vurir")))
    if name == "Vurir":
        write_png(os.path.join(out, "body_free.png"), SIZE, SIZE, layer(body_shapes(p, False)))
        write_png(os.path.join(out, "phone.png"), SIZE, SIZE, telephone)
    write_png(os.path.join(out, "head.png"), SIZE, SIZE, layer(head_shapes(p)))
    write_png(os.path.join(out, "eyes.png"), SIZE, SIZE, eye_whites)
    write_png(os.path.join(out, "pupil.png"), 8, 8, pupil(p["eye"]))
    for i, opening in enumerate((0.0, 0.4, 0.8, 1.2)):
        write_png(os.path.join(out, "mouth%d.png" % i), SIZE, SIZE, mouth(opening))
    for i, closed in enumerate((0.0, 0.5, 1.0)):
        write_png(os.path.join(out, "lid%d.png" % i), SIZE, SIZE, eyelids(p["skin"], closed))
    for i, lift in enumerate((0, 2, 4)):
        write_png(os.path.join(out, "brow%d.png" % i), SIZE, SIZE, brows(p["hair"], lift, 0))
    write_png(os.path.join(out, "browi0.png"), SIZE, SIZE, brows(p["hair"], 1, 0.6))
    for i, tilt in enumerate((0.6, 1.2)):
        write_png(os.path.join(out, "hmur%d.png" % i), SIZE, SIZE, brows(p["hair"], 0, tilt))
    for i, smile in enumerate((0.5, 1.0)):
        write_png(os.path.join(out, "smile%d.png" % i), SIZE, SIZE, mouth(0.0, smile))
    if p["hat"]:
        write_png(os.path.join(out, "hat.png"), SIZE, SIZE, hat(p["hat"]))


def main():
    write_png(os.path.join(OUT, "circle_frame.png"), SIZE, SIZE, ring)
    write_png(os.path.join(OUT, "hint_window_shade.png"), 160, 160, shade_frame)
    write_png(os.path.join(OUT, "continue_normal.png"), 64, 32, continue_button((120, 170, 90), (60, 90, 40)))
    write_png(os.path.join(OUT, "continue_active.png"), 64, 32, continue_button((150, 200, 110), (60, 90, 40)))
    write_png(os.path.join(OUT, "continue_pressed.png"), 64, 32, continue_button((90, 130, 70), (40, 60, 30)))
    for name, p in PEOPLE.items():
        face(name, p)


if __name__ == "__main__":
    main()
