#!/usr/bin/env python3
"""Draws the bought ranch buildings (content/ranch/bought): one picture per
building, the pieces their appear layers show, the sprinkler's looping body
and the windmill's four sail animations (sheets with their frame tables).
Run from anywhere; the files are committed."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_content_pictures import write_png, mix  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "ranch", "bought")
CLEAR = b"\x00\x00\x00\x00"

# Wall, roof and trim colours of the three looks.
LOOKS = {
    "P1Mex": ((222, 170, 112), (176, 70, 48), (250, 230, 190)),
    "P2Eur": ((214, 206, 190), (92, 104, 140), (255, 255, 255)),
    "P3Amer": ((176, 58, 52), (70, 70, 74), (240, 236, 226)),
}

# Building kinds: size and shape.
BUILDINGS = [
    ("Store", 140, 120, "house"), ("Kennel", 90, 80, "house"), ("Cowhouse", 180, 130, "barn"),
    ("Coop", 110, 100, "house"), ("Bower", 130, 120, "bower"), ("Flowerbed", 150, 60, "bed"),
    ("Windmill", 90, 170, "tower"),
]


def rgba(c, a=255):
    return bytes((int(c[0]), int(c[1]), int(c[2]), max(0, min(255, int(a)))))


def building(shape, w, h, look):
    wall, roof, trim = look

    def pixel(x, y):
        if shape == "bed":
            if y < h * 0.35:
                return CLEAR
            if (x // 12 + y // 12) % 2 == 0 and y < h - 8:
                return rgba(mix((230, 80, 120), (250, 210, 80), (x % 24) / 24.0))
            return rgba((120, 84, 50))
        if shape == "tower":
            half = w / 2.0
            top = h * 0.18
            if y < top:
                return rgba(roof) if abs(x - half) < (y / top) * half * 0.7 else CLEAR
            spread = half * (0.55 + 0.45 * (y - top) / (h - top))
            if abs(x - half) > spread:
                return CLEAR
            return rgba(trim if (y // 20) % 4 == 0 else wall)
        roof_h = h * (0.45 if shape == "barn" else 0.4)
        if y < roof_h:
            half = w / 2.0
            if abs(x - half) > half * (y / roof_h) + 2:
                return CLEAR
            if shape == "bower":
                return rgba(mix(roof, (90, 150, 70), 0.5 + 0.5 * math.sin(x / 5.0)))
            return rgba(roof if (y // 6) % 2 else mix(roof, (0, 0, 0), 0.15))
        if shape == "bower":
            if x < 8 or x > w - 9 or y > h - 8:
                return rgba(trim)
            return CLEAR
        door = abs(x - w / 2.0) < w * 0.12 and y > h * 0.65
        if door:
            return rgba(mix(wall, (40, 30, 20), 0.6))
        return rgba(wall if (x // 10) % 2 else mix(wall, trim, 0.2))
    return pixel


def sheet(name, frames, fw, fh, draw):
    path = os.path.join(OUT, name)
    write_png(path + ".png", fw * frames, fh, lambda x, y: draw(x // fw, x % fw, y, frames))
    with open(path + ".xml", "w") as f:
        f.write('<Frames count="%d" frameWidth="%d" frameHeight="%d">\n' % (frames, fw, fh))
        for i in range(frames):
            f.write('  <frame x="%d" y="0" width="%d" height="%d" innerX="0" innerY="0"/>\n' % (i * fw, fw, fh))
        f.write("</Frames>\n")


def sprinkler(frame, x, y, frames):
    # A post with a head that throws arcs of water round.
    if abs(x - 32) < 4 and y > 40:
        return rgba((110, 110, 120))
    angle = 2 * math.pi * frame / frames
    for k in range(3):
        a = angle + k * 2 * math.pi / 3
        px, py = 32 + 26 * math.cos(a), 34 + 12 * math.sin(a)
        if math.hypot(x - px, (y - py) * 1.6) < 4:
            return rgba((120, 190, 250), 200)
    if math.hypot(x - 32, y - 40) < 6:
        return rgba((70, 70, 80))
    return CLEAR


def sails(turn):
    def draw(frame, x, y, frames):
        a = turn(frame / float(frames))
        dx, dy = x - 40, y - 40
        r = math.hypot(dx, dy)
        if r < 5:
            return rgba((80, 60, 40))
        if r > 38:
            return CLEAR
        t = math.atan2(dy, dx) - a
        t = (t + math.pi / 4) % (math.pi / 2) - math.pi / 4
        if abs(t) * r < 6:
            return rgba((236, 228, 210) if r > 12 else (120, 90, 60))
        return CLEAR
    return draw


def main():
    os.makedirs(OUT, exist_ok=True)
    for kind, w, h, shape in BUILDINGS:
        for look, colours in LOOKS.items():
            write_png(os.path.join(OUT, kind + look + ".png"), w, h, building(shape, w, h, colours))
    # Layer pieces: a scaffold, a pile of planks and a ring of dust.
    write_png(os.path.join(OUT, "LayerScaffold.png"), 120, 100,
              lambda x, y: rgba((150, 110, 70)) if x % 30 < 4 or y % 25 < 4 else CLEAR)
    write_png(os.path.join(OUT, "LayerPlanks.png"), 100, 30,
              lambda x, y: rgba(mix((190, 140, 90), (150, 100, 60), (y % 10) / 10.0)) if y % 10 < 8 else CLEAR)
    write_png(os.path.join(OUT, "LayerGlow.png"), 64, 64,
              lambda x, y: rgba((255, 240, 180), max(0, 200 - 6 * math.hypot(x - 32, y - 32))))
    sheet("sprinkler", 8, 64, 64, sprinkler)
    sheet("sails_anim1", 8, 80, 80, sails(lambda t: t * math.pi / 2))
    sheet("sails_anim2", 8, 80, 80, sails(lambda t: t * math.pi / 2 + math.pi / 8))
    sheet("sails_from1to2", 4, 80, 80, sails(lambda t: t * math.pi / 8))
    sheet("sails_from2to1", 4, 80, 80, sails(lambda t: math.pi / 8 - t * math.pi / 8))


if __name__ == "__main__":
    main()
