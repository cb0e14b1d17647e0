#!/usr/bin/env python3
"""Draws the pictures of the match-3 background (content/background): a sky
with hills for each of the five backgrounds, clouds and a cloud shadow, the
pond and its waves, the meadow ribbon, the swaying pieces (windmill,
branch, lantern, peppers, rope), and the creatures: a bee peeking out of its
hive, four butterfly wings, the plane with its propeller and banner cloth,
and the bugs' frame animations (sheets with their frame tables). Run from
anywhere; the files are committed."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_content_pictures import write_png, mix  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "background")
CLEAR = b"\x00\x00\x00\x00"


def rgba(c, a=255):
    return bytes((int(c[0]), int(c[1]), int(c[2]), max(0, min(255, int(a)))))


# Top sky, horizon sky, far hills, near hills.
PALETTES = [
    ((150, 200, 240), (232, 242, 250), (150, 196, 110), (104, 164, 78)),
    ((86, 156, 228), (204, 230, 250), (128, 180, 90), (84, 146, 60)),
    ((118, 168, 220), (242, 226, 190), (170, 180, 96), (136, 156, 66)),
    ((150, 168, 200), (242, 204, 164), (196, 156, 90), (164, 122, 58)),
    ((66, 86, 156), (242, 172, 124), (110, 128, 92), (74, 100, 66)),
]


def sky(palette, level):
    top, horizon, far, near = palette

    def pixel(x, y):
        far_line = 470 + 34 * math.sin(x / 140.0 + level) + 12 * math.sin(x / 47.0)
        near_line = 560 + 26 * math.sin(x / 95.0 + 2 * level) + 8 * math.sin(x / 31.0 + 1)
        if y > near_line:
            t = min(1.0, (y - near_line) / 200.0)
            return rgba(mix(near, tuple(c * 0.8 for c in near), t))
        if y > far_line:
            return rgba(mix(far, near, (y - far_line) / max(1.0, near_line - far_line) * 0.3))
        return rgba(mix(top, horizon, min(1.0, y / 470.0)))
    return pixel


def blobs(width, height, circles, colour, soft=6.0):
    def pixel(x, y):
        best = -1e9
        for cx, cy, r in circles:
            best = max(best, r - math.hypot(x - cx, y - cy))
        if best <= 0:
            return CLEAR
        shade = 0.86 + 0.14 * (1 - y / height)
        return rgba(tuple(c * shade for c in colour), 255 * min(1.0, best / soft))
    return pixel


def wave(x, y):
    v = math.sin(2 * math.pi * x / 64.0 + 2 * math.sin(2 * math.pi * y / 128.0))
    w = math.sin(2 * math.pi * (x + y) / 128.0)
    a = 34 + 30 * v * w
    return rgba((210, 235, 255), a)


def pond(x, y):
    # A rounded pool filling the picture, so the waves drawn over the whole
    # rectangle stay on the water.
    r = 24.0
    cx = min(max(x + 0.5, r), 400 - r)
    cy = min(max(y + 0.5, r), 120 - r)
    inside = r - math.hypot(x + 0.5 - cx, y + 0.5 - cy)
    if inside <= 0:
        return CLEAR
    return rgba(mix((40, 96, 150), (70, 130, 180), y / 120.0), 255 * min(1.0, inside / 3.0))


def ribbon(x, y):
    a = math.sin(math.pi * (y + 0.5) / 32.0) * (0.6 + 0.4 * math.sin(2 * math.pi * x / 128.0))
    return rgba((255, 255, 255), 255 * a)


def blades(x, y):
    dx, dy = x - 63.5, y - 63.5
    r = math.hypot(dx, dy)
    if r < 7:
        return rgba((90, 60, 40))
    if r > 62:
        return CLEAR
    angle = math.atan2(dy, dx)
    k = (angle / (math.pi / 2)) % 1.0
    if k < 0.16:
        lattice = (int(r) // 6) % 2
        return rgba((236, 228, 210) if lattice else (200, 186, 160))
    if abs(k - 0.08) < 0.03:
        return rgba((110, 80, 52))
    return CLEAR


def tower(x, y):
    half = 14 + (y / 180.0) * 16
    if abs(x - 32) > half:
        return CLEAR
    stripe = (y // 18) % 2
    if y < 30 and abs(x - 32) < 14:
        return rgba((150, 60, 50))
    return rgba((176, 150, 118) if stripe else (160, 134, 104))


def branch(x, y):
    line = 70 - x * 0.18 + 6 * math.sin(x / 30.0)
    if abs(y - line) < max(2.0, 7 - x / 40.0):
        return rgba((104, 76, 50))
    for i in range(7):
        cx = 30 + i * 28
        cy = 70 - cx * 0.18 + 6 * math.sin(cx / 30.0) + (18 if i % 2 else -18)
        d = ((x - cx) / 16.0) ** 2 + ((y - cy) / 10.0) ** 2
        if d < 1:
            return rgba(mix((70, 140, 60), (120, 190, 80), (i % 3) / 2.0))
    return CLEAR


def lantern(x, y):
    if y < 18:
        return rgba((70, 60, 50)) if abs(x - 15.5) < 1 else CLEAR
    if y < 24:
        return rgba((60, 60, 64)) if abs(x - 15.5) < 9 else CLEAR
    if y < 56:
        if abs(x - 15.5) < 12:
            glow = 1 - abs(x - 15.5) / 12
            return rgba(mix((230, 150, 50), (255, 240, 160), glow))
        return CLEAR
    return rgba((60, 60, 64)) if abs(x - 15.5) < 8 and y < 62 else CLEAR


def pepper(x, y):
    if y < 18:
        return rgba((60, 130, 50)) if abs(x - 23.5 - (18 - y) * 0.2) < 3 else CLEAR
    d = ((x - 23.5) / 20.0) ** 2 + ((y - 56) / 38.0) ** 2
    if d >= 1:
        return CLEAR
    light = max(0.0, 1 - math.hypot(x - 17, y - 40) / 20.0)
    return rgba(mix((190, 30, 24), (255, 120, 100), light * 0.8))


def rope(x, y):
    if abs(y - 11.5) > 4:
        return CLEAR
    twist = ((x + (y - 11.5) * 2) // 4) % 2
    return rgba((170, 130, 80) if twist else (130, 96, 56))


def post(x, y):
    if abs(x - 11.5) > 7:
        return CLEAR
    return rgba((120, 84, 52) if (x + y // 10) % 5 else (96, 66, 40))


# ---- creatures ----------------------------------------------------------------------------


def bee_eye(x, y):
    # A round striped head with two big eyes, seen from the front.
    d = math.hypot(x - 12, y - 11)
    if d > 9.5:
        return CLEAR
    for ex in (8, 16):
        if math.hypot(x - ex, y - 9) < 2.6:
            return rgba((20, 20, 24))
    stripe = (y // 3) % 2 == 0 and y > 12
    return rgba((40, 30, 10) if stripe else (248, 196, 40), 255 if d < 8.5 else 160)


def wing(colour, spots):
    # Drawn large: the butterflies are scaled down to a fifth or less.
    def pixel(px, py):
        x, y = px / 4.0, py / 4.0
        # Upper and lower lobes rooted at the left edge's middle.
        ux, uy = x / 40.0, (y - 16) / 16.0
        upper = (ux - 0.55) ** 2 / 0.2 + (uy + 0.45) ** 2 / 0.3 < 1.0
        lower = (ux - 0.4) ** 2 / 0.12 + (uy - 0.5) ** 2 / 0.2 < 1.0
        if not (upper or lower):
            return CLEAR
        edge = (ux - 0.55) ** 2 / 0.2 + (uy + 0.45) ** 2 / 0.3 > 0.75 and upper
        if edge:
            return rgba((40, 30, 30))
        if any(math.hypot(x - sx, y - sy) < 3 for sx, sy in spots):
            return rgba((250, 250, 240))
        return rgba(mix(colour, (255, 255, 255), 0.25 * (1 - ux)))
    return pixel


WINGS = [
    ((240, 140, 30), [(26, 6), (18, 24)]),
    ((90, 140, 240), [(28, 8)]),
    ((250, 230, 80), [(22, 5), (30, 10), (16, 25)]),
    ((220, 90, 160), [(25, 7)]),
]


def plane(x, y):
    # Side view facing right: fuselage, tail on the left, wing, cockpit.
    cx = x - 48
    body = abs(y - 24) < 7 - max(0, -cx - 20) * 0.15 and -44 < cx < 44
    tail = -46 < cx < -34 and 6 < y < 24
    wing_ = -8 < cx < 14 and 22 < y < 28
    cockpit = math.hypot(cx - 8, y - 16) < 6 and y < 19
    if cockpit:
        return rgba((150, 200, 240))
    if wing_:
        return rgba((200, 60, 50))
    if body or tail:
        return rgba((230, 80, 60) if (cx // 12) % 2 else (240, 230, 220))
    return CLEAR


def propeller(x, y):
    if abs(x - 3.5) > 2.5:
        return CLEAR
    return rgba((60, 60, 64), 200 if abs(y - 20) > 3 else 255)


FLAG_WIDTH = 256


def flag(x, y):
    # Cloth with a darker hem; the first 32 columns hold the tow rope. Wide
    # enough for a player's name on the load screen's banner.
    if x < 32:
        if abs(y - 16) < 1.5 or (x > 26 and 2 < y < 30 and x < 30):
            return rgba((120, 90, 60))
        return CLEAR
    if y < 2 or y > 29 or x > FLAG_WIDTH - 4:
        return rgba((200, 60, 60))
    return rgba((250, 246, 226))


def beetle(frame, flying=False):
    # A round beetle seen from above, legs moving by frame.
    def pixel(x, y):
        d = math.hypot((x - 12) / 7.0, (y - 13) / 9.0)
        if d < 1.0:
            if abs(x - 12) < 0.6 and y > 8:
                return rgba((30, 10, 10))
            if (x - 9) ** 2 + (y - 14) ** 2 < 3 or (x - 15) ** 2 + (y - 17) ** 2 < 3:
                return rgba((20, 20, 20))
            return rgba((200, 40, 30))
        if math.hypot(x - 12, y - 3.5) < 3:
            return rgba((30, 30, 30))
        if flying:
            for side in (-1, 1):
                wx = 12 + side * (8 + 2 * (frame % 2))
                if math.hypot(x - wx, y - 10) < 5:
                    return rgba((220, 230, 250), 150)
            return CLEAR
        for row in range(3):
            ly = 9 + row * 5 + (1 if (frame + row) % 2 else -1)
            if abs(y - ly) < 0.8 and (3 <= x < 6 or 18 < x <= 21):
                return rgba((30, 30, 30))
        return CLEAR
    return pixel


def caterpillar(frame):
    # A green caterpillar seen from the side, its humps rolling by frame.
    def pixel(x, y):
        for i in range(5):
            cx = 4 + i * 5
            cy = 10 - 2 * abs(math.sin((i + frame) * 0.9))
            if math.hypot(x - cx, y - cy) < 3.4:
                if i == 4 and math.hypot(x - cx - 1, y - cy + 1) < 1:
                    return rgba((20, 20, 20))
                return rgba((90, 180, 60) if i % 2 else (120, 200, 70))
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


def creatures():
    write_png(os.path.join(OUT, "bee_eye.png"), 24, 22, bee_eye)
    for i, (colour, spots) in enumerate(WINGS):
        write_png(os.path.join(OUT, "wing%d.png" % (i + 1)), 160, 128, wing(colour, spots))
    write_png(os.path.join(OUT, "plane.png"), 96, 40, plane)
    write_png(os.path.join(OUT, "plane_propeller.png"), 8, 40, propeller)
    write_png(os.path.join(OUT, "plane_flag.png"), FLAG_WIDTH, 32, flag)
    sheet("bug1", 24, 24, [beetle(f) for f in range(4)])
    sheet("bug_fly", 24, 24, [beetle(f, True) for f in range(2)])
    sheet("bug2", 28, 16, [caterpillar(f) for f in range(4)])


def main():
    for i, palette in enumerate(PALETTES):
        write_png(os.path.join(OUT, "sky%d.png" % (i + 1)), 1024, 768, sky(palette, i))
    write_png(os.path.join(OUT, "cloud.png"), 256, 96,
              blobs(256, 96, [(60, 60, 34), (110, 44, 42), (160, 52, 38), (200, 64, 28), (128, 70, 30)],
                    (252, 252, 255)))
    write_png(os.path.join(OUT, "cloud_small.png"), 160, 64,
              blobs(160, 64, [(44, 38, 22), (80, 30, 26), (116, 38, 22)], (246, 248, 255)))
    write_png(os.path.join(OUT, "shade.png"), 128, 64,
              blobs(128, 64, [(40, 34, 24), (72, 28, 28), (96, 36, 22)], (255, 255, 255), soft=20.0))
    write_png(os.path.join(OUT, "wave.png"), 128, 128, wave)
    write_png(os.path.join(OUT, "pond.png"), 400, 120, pond)
    write_png(os.path.join(OUT, "ribbon.png"), 128, 32, ribbon)
    write_png(os.path.join(OUT, "mill_blades.png"), 128, 128, blades)
    write_png(os.path.join(OUT, "mill_tower.png"), 64, 180, tower)
    write_png(os.path.join(OUT, "branch.png"), 220, 110, branch)
    write_png(os.path.join(OUT, "lantern.png"), 32, 64, lantern)
    write_png(os.path.join(OUT, "pepper.png"), 48, 96, pepper)
    write_png(os.path.join(OUT, "rope.png"), 320, 24, rope)
    write_png(os.path.join(OUT, "post.png"), 24, 96, post)
    creatures()


if __name__ == "__main__":
    main()
