#!/usr/bin/env python3
"""Draws the pictures of the animated load screen (content/textures/loadscreen):
the sky with its far hills and sun, the near hills, three clouds, the barn,
the sign board, the tree's trunk and three branches, a hanging bunch of
leaves, and the bees of the load screen: the body and legs animations
(sheets with their frame tables), the eye whites, the pupil and the four
lids; the farmer and the boy piece by piece (bodies, heads, hands, the
boy's foot, leg and picture, the frames of their eyelids, smiles, faces
and brows, drawn the size of the head) and the butterfly's wing; the progress bar (soil, front board, grass
tufts), the meadow's seven grass blades and three flowers, the loading
sign ("LOADING...", "LOADED"), the click line and its shine, and the
screensaver's logo. Run from anywhere (--progress draws only the bar's
pictures); the files are committed."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_content_pictures import write_png, mix  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "textures", "loadscreen")
CLEAR = b"\x00\x00\x00\x00"

# The colours the end-to-end test looks for: the sky high up at the left,
# the trunk low down.
SKY_TOP = (74, 142, 222)
SKY_HORIZON = (206, 230, 248)
TRUNK = (118, 78, 44)


def rgba(c, a=255):
    return bytes((int(c[0]), int(c[1]), int(c[2]), max(0, min(255, int(a)))))


def sky(x, y):
    # y counts from the top: the sky fades to the horizon at 560, where the
    # far hills begin; a low sun on the right.
    far = 520 + 30 * math.sin(x / 130.0 + 0.7) + 10 * math.sin(x / 41.0)
    if y > far:
        t = min(1.0, (y - far) / 250.0)
        return rgba(mix((150, 190, 120), (110, 160, 90), t))
    c = mix(SKY_TOP, SKY_HORIZON, (y / 560.0) ** 1.4)
    d = math.hypot(x - 820, y - 380)
    if d < 46:
        return rgba((255, 236, 150))
    if d < 90:
        c = mix((255, 242, 190), c, (d - 46) / 44.0)
    return rgba(c)


def hills(x, y):
    # The near meadow, 1024 x 280: its edge rolls, a path winds down.
    edge = 110 + 26 * math.sin(x / 160.0 + 2.1) + 8 * math.sin(x / 37.0)
    if y < edge:
        return CLEAR
    t = (y - edge) / (280.0 - edge)
    c = mix((112, 176, 76), (68, 128, 50), t)
    lane = 560 + 140 * math.sin((y - edge) / 90.0) - 0.9 * (y - edge)
    if abs(x - lane) < 6 + 0.25 * (y - edge):
        c = mix(c, (196, 170, 120), 0.75)
    a = 255 if y > edge + 1 else 150
    return rgba(c, a)


def blobs(circles, colour, height, soft=6.0):
    def pixel(x, y):
        best = -1e9
        for cx, cy, r in circles:
            best = max(best, r - math.hypot(x - cx, y - cy))
        if best <= 0:
            return CLEAR
        shade = 0.84 + 0.16 * (1 - y / float(height))
        return rgba(tuple(c * shade for c in colour), 255 * min(1.0, best / soft))
    return pixel


def barn(x, y):
    # 180 x 150: a red barn with a grey roof and white trim.
    roof_top = 6
    eave = 66
    half = 90
    if y < eave:
        span = roof_top + (y - roof_top) * 1.4
        if abs(x - half) <= span * 0.9 and y >= roof_top:
            return rgba((96, 98, 108) if (x + y) % 14 else (80, 82, 92))
        return CLEAR
    if 14 <= x < 166:
        if abs(x - half) < 24 and y > 96:
            if abs(x - half) < 2 or abs(y - 123) < 2 or abs(abs(x - half) - 22) < 2:
                return rgba((240, 236, 228))
            return rgba((150, 40, 34))
        if (x // 12) % 2 == 0 and x % 12 == 0:
            return rgba((150, 36, 30))
        return rgba((186, 52, 42))
    return CLEAR


def board(x, y):
    # 300 x 90: a wooden sign on two posts, planks with dark seams.
    if 18 <= y <= 66 and 4 <= x < 296:
        if y in (18, 34, 50, 66) or x in (4, 295):
            return rgba((92, 60, 32))
        grain = 0.06 * math.sin(x / 9.0 + y)
        return rgba(mix((196, 150, 92), (168, 122, 70), 0.5 + grain))
    if (38 <= x < 48 or 252 <= x < 262) and y > 66:
        return rgba((120, 82, 46))
    return CLEAR


def trunk(x, y):
    # 100 x 300: the trunk narrows upwards and flares at the roots.
    h = 300.0
    up = (h - y) / h
    half = 18 + 6 * (1 - up) + (30 * (1 - up) ** 6)
    if abs(x - 50) > half:
        return CLEAR
    bark = 0.12 * math.sin(x / 3.0 + math.sin(y / 17.0) * 2)
    return rgba(mix(TRUNK, (90, 58, 30), 0.5 + bark))


def leafy(width, height, twig, clumps, base):
    # A twig from its base point to its tip, leaf clumps along it.
    def pixel(x, y):
        best = -1e9
        tone = 0.0
        for cx, cy, r in clumps:
            v = r - math.hypot(x - cx, y - cy)
            if v > best:
                best = v
                tone = (cx + cy) % 3
        if best > 0:
            leaf = mix((78, 150, 56), (52, 118, 40), tone / 3.0)
            spot = 0.15 * math.sin(x * 1.7) * math.sin(y * 1.3)
            return rgba(mix(leaf, (120, 180, 80), max(0.0, spot)), 255 * min(1.0, best / 3.0))
        (x0, y0), (x1, y1) = base, twig
        t = max(0.0, min(1.0, ((x - x0) * (x1 - x0) + (y - y0) * (y1 - y0)) /
                         float((x1 - x0) ** 2 + (y1 - y0) ** 2)))
        px, py = x0 + t * (x1 - x0), y0 + t * (y1 - y0)
        if math.hypot(x - px, y - py) < 5 - 3 * t:
            return rgba((104, 70, 38))
        return CLEAR
    return pixel


def leaves(x, y):
    # 90 x 110: a bunch hanging from its stalk at the top middle.
    if abs(x - 45) < 2 and y < 22:
        return rgba((96, 70, 40))
    for cx, cy, r in ((45, 40, 20), (28, 62, 18), (62, 62, 18), (45, 84, 20), (30, 92, 12), (60, 94, 12)):
        d = r - math.hypot((x - cx) * 1.1, y - cy)
        if d > 0:
            vein = abs(x - cx) < 1
            c = (70, 140, 52) if not vein else (120, 180, 90)
            return rgba(mix(c, (96, 170, 66), (cy % 20) / 40.0), 255 * min(1.0, d / 2.5))
    return CLEAR


def bee(frame, legs):
    # 32 x 26, seen from the side facing left: striped body, wings up or
    # down by frame; the legs sheet shows the body with legs hanging down.
    def pixel(x, y):
        if not legs:
            wy = 5 if frame == 0 else 9
            if math.hypot((x - 17) / 7.0, (y - wy) / 4.0) < 1.0:
                return rgba((226, 238, 252), 170)
        else:
            for lx in (12, 17, 22):
                swing = 1 if (frame + lx) % 2 else -1
                if abs(x - lx - swing * (y - 18) * 0.3) < 0.8 and 17 <= y < 24:
                    return rgba((30, 26, 20))
        d = math.hypot((x - 17) / 11.0, (y - 15) / 6.5)
        if d < 1.0:
            if x > 26 and y > 16:
                return rgba((30, 26, 20))
            stripe = int((x - 6) / 4) % 2 == 1
            return rgba((40, 32, 16) if stripe else (248, 196, 40))
        if math.hypot(x - 6, y - 13) < 4.5:
            return rgba((52, 40, 22))
        return CLEAR
    return pixel


def sheet(name, width, height, frames):
    """One row of frames and its frame table."""
    count = len(frames)

    def pixel(x, y):
        return frames[x // width](x % width, y)
    write_png(os.path.join(OUT, name + ".png"), width * count, height, pixel)
    with open(os.path.join(OUT, name + ".xml"), "w") as table:
        table.write('<Frames count="%d" frameWidth="%d" frameHeight="%d">\n' % (count, width, height))
        for i in range(count):
            table.write('  <frame x="%d" y="0" width="%d" height="%d" innerX="0" innerY="0"/>\n'
                        % (i * width, width, height))
        table.write("</Frames>\n")


def eye_whites(x, y):
    # 10 x 7: the white of both eyes side by side.
    for cx in (2.5, 7.5):
        if math.hypot((x - cx) / 2.6, (y - 3.5) / 3.4) < 1.0:
            return rgba((250, 250, 246))
    return CLEAR


def pupil(x, y):
    return rgba((16, 14, 12)) if math.hypot(x - 1.5, y - 1.5) < 1.8 else CLEAR


def lid(x, y):
    # 7 x 4: a lid, the colour of the bee's head.
    return rgba((58, 44, 24)) if math.hypot((x - 3) / 3.6, (y - 2) / 2.4) < 1.0 else CLEAR


# ---- the figures: shapes on a canvas whose y grows upwards ---------------------------------------

SKIN = (238, 194, 156)
SKIN_DARK = (214, 160, 122)
BROWN = (92, 60, 36)
LIP = (150, 52, 48)


def inside(shape, x, y):
    kind = shape[0]
    if kind == "ell":
        _, cx, cy, rx, ry = shape[:5]
        return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 < 1.0
    if kind == "rect":
        _, x0, y0, x1, y1 = shape[:5]
        return x0 <= x < x1 and y0 <= y < y1
    if kind == "seg":
        _, x0, y0, x1, y1, r = shape[:6]
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / float(dx * dx + dy * dy or 1)))
        return math.hypot(x - x0 - t * dx, y - y0 - t * dy) < r
    if kind == "ring":
        # An arc of a circle between two angles (degrees, counter-clockwise).
        _, cx, cy, r, thick, a0, a1 = shape[:7]
        d = math.hypot(x - cx, y - cy)
        a = math.degrees(math.atan2(y - cy, x - cx)) % 360
        return abs(d - r) < thick / 2.0 and a0 <= a <= a1
    return False


def canvas(name, width, height, shapes):
    """Shapes in order, the later over the earlier; each ends with its colour
    (and an optional alpha)."""
    def pixel(x, y):
        yy = height - 1 - y
        for shape in reversed(shapes):
            if inside(shape, x + 0.5, yy + 0.5):
                colour = shape[-1]
                return rgba(colour[:3], colour[3] if len(colour) > 3 else 255)
        return CLEAR
    write_png(os.path.join(OUT, name + ".png"), width, height, pixel)


def farmer():
    blue, red, straw = (58, 88, 160), (186, 62, 52), (222, 192, 104)
    canvas("fermer_body", 260, 520, [
        ("seg", 95, 20, 100, 200, 26, blue), ("seg", 165, 20, 160, 200, 26, blue),
        ("ell", 88, 14, 36, 15, BROWN), ("ell", 172, 14, 36, 15, BROWN),
        ("rect", 112, 430, 148, 520, SKIN),
        ("ell", 130, 350, 90, 160, red),
        ("seg", 56, 470, 42, 345, 21, red),
        ("rect", 64, 180, 196, 300, blue), ("rect", 96, 290, 164, 400, blue),
        ("seg", 102, 398, 84, 490, 6, blue), ("seg", 158, 398, 176, 490, 6, blue),
        ("ell", 104, 388, 5, 5, straw), ("ell", 156, 388, 5, 5, straw)])
    canvas("fermer_finger", 50, 100, [
        ("seg", 25, 0, 25, 40, 15, red), ("ell", 25, 55, 17, 15, SKIN),
        ("seg", 30, 62, 32, 93, 5, SKIN)])
    canvas("fermer_hand", 130, 100, [
        ("seg", 12, 88, 70, 42, 18, red), ("seg", 70, 42, 108, 58, 13, SKIN),
        ("ell", 112, 64, 18, 8, SKIN)])
    canvas("fermer_head", 200, 200, [
        ("rect", 78, 0, 118, 45, SKIN),
        ("ell", 38, 100, 10, 16, SKIN_DARK), ("ell", 162, 100, 10, 16, SKIN_DARK),
        ("ell", 100, 100, 62, 70, SKIN),
        ("ell", 100, 76, 30, 8, BROWN),
        ("ell", 100, 178, 58, 30, straw), ("rect", 44, 150, 156, 161, (150, 40, 36)),
        ("ell", 100, 150, 96, 13, straw)])
    canvas("fermer_eyes", 200, 200, [("ell", 82, 123, 12, 9, (252, 252, 248)),
                                     ("ell", 118, 123, 12, 9, (252, 252, 248))])
    canvas("fermer_pupil", 8, 8, [("ell", 4, 4, 3.6, 3.6, (20, 16, 12))])
    lids = [("ell", 82, 123, 13.5, 10, SKIN), ("ell", 118, 123, 13.5, 10, SKIN),
            ("seg", 70, 122, 94, 122, 1.2, BROWN), ("seg", 106, 122, 130, 122, 1.2, BROWN)]
    half = [("ell", 82, 130, 13.5, 8, SKIN), ("ell", 118, 130, 13.5, 8, SKIN),
            ("seg", 70, 125, 94, 125, 1.2, BROWN), ("seg", 106, 125, 130, 125, 1.2, BROWN)]
    open_ = [("ring", 82, 123, 12, 2.2, 30, 150, BROWN), ("ring", 118, 123, 12, 2.2, 30, 150, BROWN)]
    for i, shapes in enumerate((lids, half, open_)):
        canvas("fermer_lids%d" % i, 200, 200, shapes)
    canvas("fermer_smile0", 200, 200, [("seg", 88, 60, 112, 60, 2.2, LIP)])
    canvas("fermer_smile1", 200, 200, [("ring", 100, 74, 16, 3.5, 210, 330, LIP)])
    canvas("fermer_smile2", 200, 200, [("ell", 100, 58, 16, 10, LIP), ("rect", 88, 60, 112, 66, (250, 250, 250))])
    canvas("fermer_face0", 200, 200, [("ell", 100, 98, 9, 12, SKIN_DARK)])
    canvas("fermer_face1", 200, 200, [
        ("ell", 82, 123, 13.5, 10, SKIN), ("ell", 118, 123, 13.5, 10, SKIN),
        ("ring", 82, 116, 10, 2.5, 25, 155, BROWN), ("ring", 118, 116, 10, 2.5, 25, 155, BROWN),
        ("ell", 66, 94, 10, 6, (236, 150, 140)), ("ell", 134, 94, 10, 6, (236, 150, 140)),
        ("ell", 100, 98, 9, 12, SKIN_DARK)])


def boy():
    green, shorts, hair = (76, 156, 80), (132, 96, 60), (150, 92, 40)
    canvas("boy_body", 160, 400, [
        ("seg", 55, 30, 58, 120, 14, SKIN), ("ell", 50, 22, 24, 12, BROWN),
        ("rect", 30, 110, 132, 172, shorts),
        ("rect", 68, 320, 92, 400, SKIN),
        ("rect", 26, 165, 134, 330, green), ("ell", 80, 330, 60, 48, green),
        ("seg", 22, 330, 10, 185, 13, green), ("ell", 10, 172, 12, 12, SKIN)])
    canvas("boy_foot", 50, 24, [("ell", 25, 11, 24, 10, BROWN)])
    canvas("boy_short", 40, 120, [("seg", 20, 24, 20, 100, 13, SKIN), ("rect", 2, 95, 38, 120, shorts)])
    canvas("boy_hand", 220, 80, [("seg", 176, 62, 193, 24, 11, green), ("ell", 198, 13, 12, 12, SKIN)])
    canvas("boy_head", 204, 200, [
        ("rect", 90, 0, 114, 60, SKIN),
        ("ell", 46, 110, 9, 14, SKIN_DARK), ("ell", 158, 110, 9, 14, SKIN_DARK),
        ("ell", 102, 108, 56, 62, SKIN),
        ("ell", 102, 158, 60, 28, hair), ("seg", 70, 170, 60, 192, 7, hair), ("seg", 102, 176, 104, 198, 7, hair),
        ("seg", 132, 170, 146, 190, 7, hair)])
    canvas("boy_eyes", 204, 200, [("ell", 88, 118, 10, 9, (252, 252, 248)),
                                  ("ell", 116, 118, 10, 9, (252, 252, 248))])
    canvas("boy_pupil", 8, 8, [("ell", 4, 4, 3.4, 3.4, (40, 26, 16))])
    canvas("boy_lids0", 204, 200, [("ell", 88, 118, 11.5, 10, SKIN), ("ell", 116, 118, 11.5, 10, SKIN),
                                   ("seg", 78, 117, 98, 117, 1.2, BROWN), ("seg", 106, 117, 126, 117, 1.2, BROWN)])
    canvas("boy_lids1", 204, 200, [("ring", 88, 118, 10, 2, 30, 150, BROWN),
                                   ("ring", 116, 118, 10, 2, 30, 150, BROWN)])
    canvas("boy_smile0", 204, 200, [("seg", 92, 78, 112, 78, 2, LIP)])
    canvas("boy_smile1", 204, 200, [("ring", 102, 90, 14, 3, 215, 325, LIP)])
    canvas("boy_smile2", 204, 200, [("ring", 102, 66, 12, 3, 35, 145, LIP)])
    canvas("boy_smile3", 204, 200, [("ell", 102, 76, 14, 9, LIP), ("rect", 92, 78, 112, 83, (250, 250, 250))])
    canvas("boy_face", 204, 200, [("ell", 102, 100, 6, 8, SKIN_DARK), ("ell", 76, 96, 2, 2, (190, 120, 80)),
                                  ("ell", 82, 92, 2, 2, (190, 120, 80)), ("ell", 126, 96, 2, 2, (190, 120, 80)),
                                  ("ell", 120, 92, 2, 2, (190, 120, 80))])
    canvas("boy_brow0", 204, 200, [("ring", 88, 124, 12, 3, 50, 130, hair), ("ring", 116, 124, 12, 3, 50, 130, hair)])
    canvas("boy_brow1", 204, 200, [("seg", 78, 136, 98, 130, 2, hair), ("seg", 106, 130, 126, 136, 2, hair)])
    canvas("boy_shade", 180, 40, [("ell", 90, 20, 88, 14, (0, 0, 0, 80))])
    blades = [("seg", 12 + 9 * i, 0, 10 + 9 * i + (i % 3 - 1) * 5, 22 + (i * 7) % 30, 2.2,
               (70 + (i * 13) % 50, 140 + (i * 17) % 40, 60)) for i in range(25)]
    canvas("boy_grass", 240, 60, blades)

    def drawing(x, y):
        # A child's drawing: a house under a sun on white paper.
        yy = 129 - y
        if x < 2 or x > 97 or yy < 2 or yy > 127:
            return rgba((200, 196, 180))
        if math.hypot(x - 74, yy - 102) < 12:
            return rgba((250, 200, 40))
        if 22 <= x < 62 and 20 <= yy < 52:
            return rgba((200, 70, 60) if not (36 <= x < 46 and yy < 40) else (110, 70, 40))
        if 52 <= yy < 72 and abs(x - 42) < (72 - yy) * 1.1:
            return rgba((150, 60, 50))
        if yy < 14:
            return rgba((110, 190, 90))
        return rgba((252, 250, 244))
    write_png(os.path.join(OUT, "boy_picture.png"), 100, 130, drawing)


def wing(x, y):
    # 36 x 30: the right wing of the butterfly, its root at the left edge.
    yy = 29 - y
    for cx, cy, rx, ry in ((18, 19, 17, 10.5), (12, 8, 11.5, 7.5)):
        d = ((x + 0.5 - cx) / rx) ** 2 + ((yy + 0.5 - cy) / ry) ** 2
        if d < 1.0:
            if d > 0.62:
                return rgba((60, 30, 20))
            if math.hypot(x - 22, yy - 21) < 3.2:
                return rgba((250, 240, 220))
            return rgba((244, 140, 40))
    return CLEAR


# ---- the progress bar, its meadow, the loading sign and the logo -------------------------

# 5 x 7 letters for the sign, the click line and the logo.
LETTERS = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "C": ["01111", "10000", "10000", "10000", "10000", "10000", "01111"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "G": ["01111", "10000", "10000", "10111", "10001", "10001", "01110"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "I": ["11111", "00100", "00100", "00100", "00100", "00100", "11111"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "W": ["10001", "10001", "10001", "10101", "10101", "11011", "10001"],
    "Y": ["10001", "10001", "01010", "00100", "00100", "00100", "00100"],
    ".": ["00000", "00000", "00000", "00000", "00000", "01100", "01100"],
    " ": ["00000"] * 7,
}

SOIL = (96, 64, 40)
PLANK = (176, 124, 70)
PLANK_DARK = (120, 80, 44)


def lettered(word, scale):
    """The set of pixels (x, y from the top left) of the word in 5 x 7 letters."""
    cells = set()
    for k, ch in enumerate(word):
        for j, row in enumerate(LETTERS[ch]):
            for i, bit in enumerate(row):
                if bit == "1":
                    for dy in range(scale):
                        for dx in range(scale):
                            cells.add(((k * 6 + i) * scale + dx, j * scale + dy))
    return cells


def word_width(word, scale):
    return (len(word) * 6 - 1) * scale


def plank(width, height, x, y, radius=8):
    """A rounded wooden plank with grain, or None outside it."""
    cx = min(max(x, radius), width - 1 - radius)
    cy = min(max(y, radius), height - 1 - radius)
    if math.hypot(x - cx, y - cy) > radius:
        return None
    edge = min(x, y, width - 1 - x, height - 1 - y)
    grain = 0.12 * math.sin(y * 0.9 + 3 * math.sin(x / 40.0))
    c = mix(PLANK, PLANK_DARK, max(0.0, min(1.0, 0.25 + grain)))
    if edge < 3:
        c = mix(c, PLANK_DARK, 0.7)
    return c


def sign(word):
    # 270 x 84: a board on two ropes that the bees hold (their anchors lie
    # near the top corners), the word burnt into it.
    width, height = 270, 84
    scale = 4 if word_width(word, 4) < 240 else 3
    cells = lettered(word, scale)
    ox = (width - word_width(word, scale)) // 2
    oy = 36 + (40 - 7 * scale) // 2

    def pixel(x, y):
        if y < 34:
            for rx in (39, 234):
                if abs(x - rx) < 2 and y > 30 - 0:
                    return rgba((150, 120, 80))
            for rx, ry in ((39, 36), (234, 33)):
                if math.hypot(x - rx, y - ry) < 5:
                    return rgba((140, 110, 70))
            return CLEAR
        c = plank(width, height - 34, x, y - 34)
        if c is None:
            return CLEAR
        if (x - ox, y - oy) in cells:
            return rgba((70, 40, 20))
        return rgba(c)
    return pixel


def click_line(shine):
    width, height = 300, 36
    word = "CLICK TO PLAY"
    cells = lettered(word, 3)
    ox = (width - word_width(word, 3)) // 2
    oy = (height - 21) // 2

    def pixel(x, y):
        if (x - ox, y - oy) in cells:
            return rgba((255, 250, 200) if shine else (250, 230, 140))
        # A soft halo around the letters for the shine.
        if shine:
            for dx, dy in ((-2, 0), (2, 0), (0, -2), (0, 2)):
                if (x - ox + dx, y - oy + dy) in cells:
                    return rgba((255, 240, 170), 110)
        return CLEAR
    return pixel


def grass_blade(width, height, root, bend, colour):
    # A blade standing on its root (root px from the left edge at the
    # bottom), tapering and bending to the right.
    def pixel(x, y):
        h = (height - 1 - y) / float(height - 1)
        centre = root + bend * h * h
        half = 2.6 * (1.0 - h) + 0.4
        d = abs(x + 0.5 - centre)
        if d > half:
            return CLEAR
        c = mix(colour, (200, 230, 120), 0.5 * h)
        return rgba(c, 255 if d < half - 0.6 else 140)
    return pixel


def flower(petal, centre_at, size):
    width, height = size

    def pixel(x, y):
        cx, cy = centre_at[0], height - 1 - centre_at[1]
        dx, dy = x + 0.5 - cx, y + 0.5 - cy
        r = math.hypot(dx, dy)
        if r < 2.6:
            return rgba((250, 210, 60))
        a = math.atan2(dy, dx)
        reach = 4.0 + 3.2 * abs(math.cos(2.5 * a))
        if r < reach:
            return rgba(mix(petal, (255, 255, 255), 0.3 * (1 - r / reach)))
        return CLEAR
    return pixel


def bar_back(x, y):
    # 420 x 46: the soil the meadow grows in.
    c = plank(420, 46, x, y, 12)
    if c is None:
        return CLEAR
    return rgba(mix(SOIL, (70, 46, 30), 0.3 + 0.2 * math.sin(x / 7.0 + y)))


def bar_front(x, y):
    # 440 x 36: the front board in front of the roots.
    c = plank(440, 36, x, y, 10)
    return CLEAR if c is None else rgba(c)


def bar_grass(x, y):
    # 460 x 20: tufts along the board's foot.
    h = 19 - y
    tuft = 8 + 8 * abs(math.sin(x * 0.37)) + 4 * math.sin(x * 0.11)
    if h < tuft and abs(math.sin(x * 0.9)) > h / (tuft + 1.0):
        return rgba(mix((70, 140, 50), (120, 190, 80), h / 20.0))
    return CLEAR


def logo(x, y):
    # 150 x 40: the game's name on a small plaque (screensaver mode).
    c = plank(150, 40, x, y, 8)
    if c is None:
        return CLEAR
    if (x - (150 - word_width("HOLLOWMERE", 2)) // 2, y - 13) in LOGO_CELLS:
        return rgba((250, 240, 200))
    return rgba(c)


LOGO_CELLS = lettered("HOLLOWMERE", 2)


def progress_pictures():
    write_png(os.path.join(OUT, "bar.png"), 420, 46, bar_back)
    write_png(os.path.join(OUT, "bar_front.png"), 440, 36, bar_front)
    write_png(os.path.join(OUT, "bar_grass.png"), 460, 20, bar_grass)
    write_png(os.path.join(OUT, "sign_loading.png"), 270, 84, sign("LOADING..."))
    write_png(os.path.join(OUT, "sign_loaded.png"), 270, 84, sign("LOADED"))
    write_png(os.path.join(OUT, "click.png"), 300, 36, click_line(False))
    write_png(os.path.join(OUT, "click_shine.png"), 300, 36, click_line(True))
    write_png(os.path.join(OUT, "logo.png"), 150, 40, logo)
    blades = [(12, 36, 3, 5, (74, 150, 60)), (14, 44, 3, 8, (86, 160, 64)), (12, 30, 3, -2, (64, 138, 52)),
              (14, 48, 4, 7, (96, 170, 70)), (10, 34, 2, 4, (80, 150, 56)), (12, 40, 3, 6, (70, 156, 66)),
              (16, 52, 3, 10, (90, 164, 60))]
    for k, (w, h, root, bend, colour) in enumerate(blades):
        write_png(os.path.join(OUT, "grass%d.png" % k), w, h, grass_blade(w, h, root, bend, colour))
    # The heads' centres are the pivots the meadow turns them about.
    for k, (petal, centre) in enumerate((((236, 90, 110), (9, 8)), ((250, 250, 250), (11, 4)),
                                          ((150, 120, 230), (10, 7)))):
        write_png(os.path.join(OUT, "flower%d.png" % k), 22, 18, flower(petal, centre, (22, 18)))


def main():
    write_png(os.path.join(OUT, "sky.png"), 1024, 768, sky)
    write_png(os.path.join(OUT, "hills.png"), 1024, 280, hills)
    write_png(os.path.join(OUT, "cloud1.png"), 220, 96,
              blobs([(52, 60, 30), (98, 46, 38), (146, 52, 34), (184, 64, 26), (118, 68, 28)], (252, 252, 255), 96))
    write_png(os.path.join(OUT, "cloud2.png"), 160, 72,
              blobs([(40, 46, 22), (78, 34, 28), (118, 44, 24)], (244, 247, 255), 72))
    write_png(os.path.join(OUT, "cloud3.png"), 260, 100,
              blobs([(50, 66, 30), (96, 50, 40), (150, 44, 42), (200, 58, 34), (230, 72, 22), (130, 72, 28)],
                    (248, 250, 255), 100))
    write_png(os.path.join(OUT, "barn.png"), 180, 150, barn)
    write_png(os.path.join(OUT, "board.png"), 300, 90, board)
    write_png(os.path.join(OUT, "trunk.png"), 100, 300, trunk)
    write_png(os.path.join(OUT, "branch1.png"), 200, 140,
              leafy(200, 140, (170, 40), [(150, 40, 30), (110, 58, 26), (176, 68, 24), (128, 26, 22)], (10, 120)))
    write_png(os.path.join(OUT, "branch2.png"), 180, 120,
              leafy(180, 120, (20, 40), [(36, 40, 28), (70, 54, 24), (20, 70, 20), (56, 22, 20)], (170, 104)))
    write_png(os.path.join(OUT, "branch3.png"), 160, 110,
              leafy(160, 110, (80, 24), [(80, 34, 30), (48, 46, 24), (112, 46, 24), (80, 62, 20)], (80, 104)))
    write_png(os.path.join(OUT, "leaves.png"), 90, 110, leaves)
    sheet("bee", 32, 26, [bee(f, False) for f in range(2)])
    sheet("bee_legs", 32, 26, [bee(f, True) for f in range(2)])
    write_png(os.path.join(OUT, "bee_eyes.png"), 10, 7, eye_whites)
    write_png(os.path.join(OUT, "bee_pupil.png"), 3, 3, pupil)
    for name in ("lid_left_top", "lid_left_bottom", "lid_right_top", "lid_right_bottom"):
        write_png(os.path.join(OUT, "bee_%s.png" % name), 7, 4, lid)
    farmer()
    boy()
    write_png(os.path.join(OUT, "butterfly_wing.png"), 36, 30, wing)
    progress_pictures()


if __name__ == "__main__":
    if sys.argv[1:] == ["--progress"]:
        progress_pictures()
    else:
        main()
