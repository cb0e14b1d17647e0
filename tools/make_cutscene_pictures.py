#!/usr/bin/env python3
"""Draws the pictures of the cut-scene (content/cutscene.xml, mults.xml) and
of the round buttons, into content/textures/cutscene. Uses the PNG writer and
the shapes of make_content_pictures.py. Run from the repository root."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_content_pictures import CLEAR, mix, plate, rounded, write_png  # noqa: E402


# ---- the cut-scene -----------------------------------------------------------

# The window the cut-scene's layers show through: 500 x 340 pixels at 150
# from the left and 28 from the top of the 1024 x 768 screen.
WINDOW = (150, 28, 650, 368)


def film_frame(x, y):
    """The frame over the cut-scene: dark wood with a gold bevel round the
    window, film perforations down its left side, a caption band below it
    and a parchment panel on the right."""
    x0, y0, x1, y1 = WINDOW
    if x0 <= x < x1 and y0 <= y < y1:
        return CLEAR
    if x0 - 6 <= x < x1 + 6 and y0 - 6 <= y < y1 + 6:
        edge = min(x - (x0 - 6), (x1 + 5) - x, y - (y0 - 6), (y1 + 5) - y)
        return bytes(mix((250, 222, 140), (150, 110, 40), edge / 5.0)) + b"\xff"
    if 112 <= x < 132 and y0 <= y < y1 and (y - y0) % 34 < 20:
        return b"\x12\x0c\x08\xff"
    if 688 <= x < 1000 and 40 <= y < 728 and rounded(312, 688, 24, x - 688, y - 40):
        return bytes(mix((246, 232, 196), (214, 190, 140), (y - 40) / 688.0)) + b"\xff"
    if x0 - 6 <= x < x1 + 6 and 384 <= y < 444:
        return bytes(mix((58, 36, 22), (40, 24, 14), (y - 384) / 60.0)) + b"\xff"
    grain = 0.5 + 0.5 * math.sin(x / 9.0 + 3.0 * math.sin(y / 41.0))
    return bytes(mix((92, 58, 34), (70, 44, 26), grain)) + b"\xff"


def receiver_symbols(x, y):
    """The 1024 x 512 symbol sheet: cells of 52 x 52, 19 to a row from the
    top left. Each run of 40 cells is one turn of a marker: a ring with a
    bright bead going round it, in a colour of its own per run."""
    col, row = x // 52, y // 52
    if col >= 19 or row >= 9:
        return CLEAR
    cell = row * 19 + col
    colours = [(255, 214, 90), (120, 220, 255), (255, 140, 150), (170, 255, 140), (230, 180, 255)]
    colour = colours[(cell // 40) % len(colours)]
    cx, cy = x % 52 - 25.5, y % 52 - 25.5
    r = math.hypot(cx, cy)
    angle = (cell % 40) * 2 * math.pi / 40
    bx, by = 16 * math.sin(angle), -16 * math.cos(angle)
    bead = math.hypot(cx - bx, cy - by)
    if bead < 6:
        return bytes(mix((255, 255, 255), colour, bead / 6.0)) + b"\xff"
    if 13 <= r <= 19:
        return bytes(colour) + bytes([int(200 - 60 * abs(r - 16) / 3)])
    return CLEAR


def dawn_sky(x, y):
    c = mix((54, 84, 160), (250, 196, 150), y / 339.0)
    for (cx, cy, rx, ry) in ((90, 70, 70, 16), (150, 80, 50, 12), (380, 120, 80, 18), (440, 110, 40, 10)):
        d = ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2
        if d < 1.0:
            c = mix((255, 240, 230), c, d)
    return bytes(c) + b"\xff"


def rising_sun(x, y):
    d = math.hypot(x - 39.5, y - 39.5) / 40.0
    if d >= 1.0:
        return CLEAR
    if d < 0.6:
        return bytes(mix((255, 250, 200), (255, 210, 90), d / 0.6)) + b"\xff"
    return b"\xff\xc8\x50" + bytes([int(255 * (1.0 - d) / 0.4)])


def far_hills(x, y):
    near = 120 - 30 * math.sin(x / 70.0 + 0.5) - 12 * math.sin(x / 23.0)
    far = 70 - 40 * math.sin(x / 110.0 + 2.0)
    if y >= near:
        return bytes(mix((96, 160, 70), (52, 110, 40), (y - near) / max(180 - near, 1))) + b"\xff"
    if y >= far:
        return bytes(mix((130, 150, 170), (110, 150, 120), (y - far) / max(near - far, 1))) + b"\xff"
    return CLEAR


def storm_cloud(x, y):
    """A dark rain cloud, 260 x 110: overlapping puffs, lighter on top."""
    puffs = ((60, 62, 46), (110, 46, 52), (170, 52, 50), (212, 68, 40), (130, 76, 60))
    best = 0.0
    for (cx, cy, r) in puffs:
        best = max(best, 1.0 - math.hypot(x - cx, y - cy) / r)
    if best <= 0.0:
        return CLEAR
    c = mix((120, 124, 140), (52, 56, 70), min(1.0, y / 100.0))
    return bytes(c) + bytes([int(255 * min(1.0, best * 6.0))])


def rain_streaks(x, y):
    """500 x 340 of rain: thin slanted streaks, clear between them."""
    u = (x + y * 0.25) % 23.0
    v = (y + (x // 23) * 37) % 61
    if u < 1.2 and v < 26:
        return bytes((200, 210, 230, 150))
    return CLEAR


def lightning_bolt(x, y):
    """A bolt, 70 x 220, from its top down: a jagged white core with a glow."""
    path = [(40, 0), (26, 60), (44, 70), (22, 140), (38, 148), (18, 219)]
    d = 99.0
    for (ax, ay), (bx, by) in zip(path, path[1:]):
        t = max(0.0, min(1.0, ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / float((bx - ax) ** 2 + (by - ay) ** 2)))
        d = min(d, math.hypot(x - (ax + t * (bx - ax)), y - (ay + t * (by - ay))))
    if d < 2.0:
        return b"\xff\xff\xf4\xff"
    if d < 9.0:
        return bytes((255, 246, 180, int(200 * (1.0 - d / 9.0))))
    return CLEAR


def big_tree(x, y):
    """The big tree on the hill, 150 x 190: a broad crown on a thick trunk."""
    if 64 <= x < 86 and y >= 110:
        grain = 0.5 + 0.5 * math.sin(x * 0.9)
        return bytes(mix((92, 62, 36), (70, 46, 28), grain)) + b"\xff"
    crown = ((75, 62, 56), (40, 86, 36), (110, 86, 36), (58, 40, 34), (96, 42, 34))
    inside = max(1.0 - math.hypot(x - cx, y - cy) / r for (cx, cy, r) in crown)
    if inside > 0.0:
        light = min(1.0, max(0.0, (110 - y) / 110.0))
        return bytes(mix((40, 96, 40), (90, 150, 60), light * 0.8 + inside * 0.2)) + b"\xff"
    return CLEAR


def flying_bird(x, y):
    """Four 48 x 32 frames side by side: the wings up, level, down, level."""
    frame, u, v = x // 48, x % 48 - 23.5, y - 16
    lift = (-9, 0, 9, 0)[frame]
    wing = lift * (abs(u) / 24.0) - 0 * u
    body = abs(u) < 5 and abs(v) < 4
    on_wing = abs(u) < 23 and abs(v - wing) < 2.5 - abs(u) / 24.0
    if body or on_wing:
        return b"\x30\x2a\x38\xff"
    return CLEAR


def round_face(colour, edge):
    def pixel(x, y):
        d = math.hypot(x - 47.5, y - 47.5) / 48.0
        if d >= 1.0:
            return CLEAR
        light = max(0.0, 1.0 - math.hypot(x - 36, y - 30) / 60.0)
        return bytes(mix(mix(edge, colour, 1.0 - d), (255, 255, 255), 0.45 * light ** 2)) + b"\xff"
    return pixel


def round_shade(pressed):
    def pixel(x, y):
        d = math.hypot(x - 47.5, y - 47.5) / 48.0
        if d >= 1.0:
            return CLEAR
        if pressed:
            return b"\0\0\0" + bytes([int(90 * d)])
        return b"\0\0\0" + bytes([int(110 * max(0.0, (y - 48) / 48.0) * d)])
    return pixel


def round_caption(colour, kind):
    """A 40 x 40 sign: a play triangle or a back arrow."""
    def pixel(x, y):
        if kind == "play":
            inside = 10 <= x <= 32 and abs(y - 19.5) <= (32 - x) * 0.45
        else:
            shaft = 16 <= x <= 32 and abs(y - 19.5) <= 4
            head = 6 <= x <= 18 and abs(y - 19.5) <= (x - 6) * 0.9
            inside = shaft or head
        return bytes(colour) + b"\xff" if inside else CLEAR
    return pixel


def cutscene_pictures(root):
    """The pictures of the cut-scene and of its round buttons, in
    textures/cutscene."""
    out = os.path.join(root, "cutscene")
    write_png(os.path.join(out, "frame.png"), 1024, 768, film_frame)
    write_png(os.path.join(out, "symbols.png"), 1024, 512, receiver_symbols)
    write_png(os.path.join(out, "sky.png"), 500, 340, dawn_sky)
    write_png(os.path.join(out, "sun.png"), 80, 80, rising_sun)
    write_png(os.path.join(out, "hills.png"), 500, 180, far_hills)
    write_png(os.path.join(out, "bird.png"), 192, 32, flying_bird)
    write_png(os.path.join(out, "storm_cloud.png"), 260, 110, storm_cloud)
    write_png(os.path.join(out, "rain.png"), 500, 340, rain_streaks)
    write_png(os.path.join(out, "bolt.png"), 70, 220, lightning_bolt)
    write_png(os.path.join(out, "tree.png"), 150, 190, big_tree)
    write_png(os.path.join(out, "round_core.png"), 96, 96, round_face((110, 190, 90), (40, 100, 40)))
    write_png(os.path.join(out, "round_core2.png"), 96, 96, round_face((255, 214, 110), (190, 120, 30)))
    write_png(os.path.join(out, "round_shadow.png"), 96, 96, round_shade(False))
    write_png(os.path.join(out, "round_shadow_pressed.png"), 96, 96, round_shade(True))
    write_png(os.path.join(out, "round_play.png"), 40, 40, round_caption((255, 250, 230), "play"))
    write_png(os.path.join(out, "round_play_shadow.png"), 40, 40, round_caption((40, 60, 30), "play"))
    write_png(os.path.join(out, "round_back.png"), 40, 40, round_caption((255, 250, 230), "back"))
    write_png(os.path.join(out, "round_back_shadow.png"), 40, 40, round_caption((40, 60, 30), "back"))
    write_png(os.path.join(out, "round_board.png"), 124, 124,
              plate(124, 124, 30, (150, 104, 60), (110, 72, 40), (70, 46, 24), 4))



def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "textures")
    cutscene_pictures(root)


if __name__ == "__main__":
    main()
