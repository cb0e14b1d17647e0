#!/usr/bin/env python3
"""Draws the animals' animations (content/persons/<id>.png with their frame
lists) and prints their resource lines with --resources. Run from the
repository root; `dog` or `poultry` draws only those (the hens, the turkey
and the cow), nothing named draws all.

The dog: a plain brown dog seen from the side (body, head, ears, legs and
tail, posed per animation kind and frame; the ball where it carries one).
Its drawing offset is (-127, -127), mirrored (-123, -127): its feet stand
127 px from the left and 127 px above the bottom of a frame.

The hens, the turkey and the cow are painted from a few filled ellipses and
strokes per frame; their feet stand where their fixed drawing offsets put
them: the hen (-35, -10), the turkey (-37, -17), the cow (-110, -95). The
hens' and the turkey's feet stand at their position; the cow's hooves 85 px
below it, so that its position lies on its flank, where it is clicked."""
import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
PERSONS = os.path.join(HERE, "..", "content", "persons")

W, H = 176, 184
FEET_X, FEET_Y = 127.0, float(H - 127)
# Only this box around the feet is ever painted (rows and columns).
BOX = (int(FEET_X) - 48, int(FEET_X) + 44, int(FEET_Y) - 56, int(FEET_Y) + 6)

CLEAR = b"\0\0\0\0"
FUR = (176, 116, 60)
DARK = (96, 58, 28)
BELLY = (226, 190, 140)
NOSE = (30, 22, 18)
BALL = (230, 56, 56)
TONGUE = (220, 90, 100)

# (kind, frames, fps, loop). Every kind is drawn for the directions 0 to 4.
KINDS = (("Stand", 6, 6, True), ("Walk", 8, 12, True), ("Run", 8, 16, True), ("WalkWithBall", 8, 12, True),
         ("RunWithBall", 8, 16, True), ("Sit", 4, 8, False), ("Sitting", 6, 6, False), ("Laet", 13, 13, False),
         ("Zevaet", 6, 6, False), ("Look", 6, 6, False), ("Lay", 4, 8, False), ("Laying", 6, 6, False),
         ("ToDig", 4, 8, False), ("Dig", 6, 10, False), ("FromDig", 4, 8, False), ("StayToPlay", 4, 8, False),
         ("Play", 6, 10, False), ("PlayToStay", 4, 8, False), ("PlayToRun", 4, 10, False),
         ("RunToStay", 4, 10, False), ("TakeBall", 5, 10, False), ("DropBall", 5, 10, False),
         ("JumpBall", 8, 10, False), ("RunToStayWithBall", 4, 10, False), ("StayWithBall", 6, 8, False),
         ("ToTail", 4, 8, False), ("Tail", 8, 12, False), ("FromTail", 4, 8, False), ("ToScratch", 4, 8, False),
         ("Scratch", 6, 12, False), ("FromScratch", 4, 8, False), ("ToEat", 4, 8, False), ("Eat", 6, 8, False),
         ("FromEat", 4, 8, False), ("ToSleep", 4, 6, False), ("Sleep", 6, 4, False), ("FromSleep", 4, 6, False))
# The kennel's door animations, one direction each: in through the door
# (up-left, 10 frames) and out again (12 frames).
KENNEL = (("ToKennel", 5, 10, 10), ("FromKennel", 1, 12, 10))


def seg(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    n = dx * dx + dy * dy
    t = 0.0 if n == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / n))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def pose(kind, direction, frame, frames):
    """Body parts in pixels from the feet (x right, y down), facing right."""
    phase = frame / float(frames) * 2 * math.pi
    amount = frame / float(max(1, frames - 1))
    swing = math.sin(phase)
    # 0 front, 2 side, 4 back: the body looks shorter turned to or from us.
    length = (0.55, 0.85, 1.0, 0.85, 0.55)[direction]
    p = {"len": length, "body_y": -22.0, "head": (18.0, -36.0), "legs": [(-12, 0), (-6, 0), (8, 0), (13, 0)],
         "tail": (-20.0, -30.0), "mouth": 0.0, "ball": None, "eyes": True, "scale": 1.0, "alpha": 1.0,
         "back": direction == 4, "roll": 0.0}
    if kind in ("Walk", "Run", "WalkWithBall", "RunWithBall", "PlayToRun"):
        s = (6.0 if "Walk" in kind else 10.0) * swing
        p["legs"] = [(-12 + s, 0), (-6 - s, 0), (8 - s, 0), (13 + s, 0)]
        p["body_y"] += -abs(math.cos(phase)) * (1.5 if "Walk" in kind else 3.5)
        p["tail"] = (-21.0, -31.0 + 3 * swing)
    elif kind == "Stand" or kind == "Look":
        p["tail"] = (-21.0 + 2 * swing, -31.0)
        if kind == "Look":
            p["head"] = (18.0 + 4 * swing, -36.0)
    elif kind in ("Sit", "Sitting", "Lay", "Laying", "ToSleep", "Sleep", "FromSleep"):
        t = {"Sit": amount}.get(kind, 1.0)
        p["body_y"] = -22.0 + 6 * t
        p["roll"] = -0.45 * t
        p["legs"] = [(-10, 0), (-6, 0), (10, 0), (14, 0)]
        if kind in ("Lay", "Laying", "ToSleep", "Sleep", "FromSleep"):
            t2 = {"Lay": amount, "ToSleep": 1.0, "FromSleep": 1.0 - amount}.get(kind, 1.0)
            p["body_y"] = -16.0 + 8 * t2 * (1 if kind != "Lay" else 1)
            p["roll"] = -0.45 * (1 - t2)
            p["head"] = (20.0, -26.0 + 6 * t2)
            p["legs"] = [(-14, -2), (-8, -2), (22, -1), (26, -1)]
            p["eyes"] = kind not in ("Sleep", "ToSleep") or frame < 1
            p["tail"] = (-24.0, -10.0 + (1.5 * swing if kind == "Sleep" else 0))
        else:
            p["head"] = (14.0, -40.0 - 4 * t)
            p["tail"] = (-20.0, -8.0 + 2 * swing)
    elif kind in ("Laet", "Zevaet"):
        p["mouth"] = (1.0 if frame % 4 in (1, 2) else 0.2) if kind == "Laet" else 1.4 * math.sin(amount * math.pi)
        p["head"] = (19.0, -37.0 - (2 if p["mouth"] > 0.5 else 0))
    elif kind in ("ToDig", "Dig", "FromDig", "ToEat", "Eat", "FromEat"):
        t = {"ToDig": amount, "FromDig": 1 - amount, "ToEat": amount, "FromEat": 1 - amount}.get(kind, 1.0)
        p["head"] = (22.0, -36.0 + 22 * t)
        p["roll"] = 0.25 * t
        if kind == "Dig":
            p["legs"] = [(-12, 0), (-6, 0), (8 + 6 * swing, -4 * abs(swing)), (13 - 6 * swing, 0)]
        if kind == "Eat":
            p["mouth"] = 0.6 if frame % 2 else 0.1
    elif kind in ("StayToPlay", "Play", "PlayToStay"):
        t = {"StayToPlay": amount, "PlayToStay": 1 - amount}.get(kind, 1.0)
        p["roll"] = 0.35 * t
        p["head"] = (20.0, -30.0 + 6 * t + (2 * swing if kind == "Play" else 0))
        p["tail"] = (-19.0, -38.0 + 4 * swing)
    elif kind in ("TakeBall", "DropBall"):
        t = amount if kind == "TakeBall" else 1 - amount
        p["head"] = (22.0, -36.0 + 18 * (1 - abs(2 * t - 1)))
    elif kind == "JumpBall":
        up = math.sin(amount * math.pi)
        p["body_y"] -= 18 * up
        p["head"] = (18.0, -36.0 - 18 * up)
        p["legs"] = [(-12, -18 * up), (-6, -18 * up), (8, -18 * up), (13, -18 * up)]
        p["ball"] = (30.0, -60.0 - 30 * up)
    elif kind in ("RunToStay", "RunToStayWithBall"):
        s = 8.0 * (1 - amount) * swing
        p["legs"] = [(-12 + s, 0), (-6 - s, 0), (8 - s, 0), (13 + s, 0)]
    elif kind in ("ToTail", "Tail", "FromTail"):
        t = {"ToTail": amount, "FromTail": 1 - amount}.get(kind, 1.0)
        p["head"] = (18.0 - 30 * t * (0.5 + 0.5 * math.cos(phase if kind == "Tail" else 0)), -36.0)
        p["tail"] = (-21.0 + 6 * swing, -31.0 - 4 * t)
    elif kind in ("ToScratch", "Scratch", "FromScratch"):
        t = {"ToScratch": amount, "FromScratch": 1 - amount}.get(kind, 1.0)
        p["roll"] = -0.3 * t
        p["body_y"] = -20.0
        p["legs"] = [(-10, 0), (-2 + 4 * swing * t, -14 * t), (10, 0), (14, 0)]
        p["head"] = (14.0, -40.0 + 4 * t)
    if "WithBall" in kind or kind in ("TakeBall", "DropBall"):
        if kind == "DropBall" and amount > 0.6:
            p["ball"] = (30.0, -4.0)
        elif kind == "TakeBall" and amount < 0.5:
            p["ball"] = (30.0, -4.0)
        else:
            hx, hy = p["head"]
            p["ball"] = (hx + 10, hy + 6)
    return p


def shapes_for(p, side):
    """(test(x, y), colour) from back to front; x, y from the feet, facing right."""
    out = []
    by = p["body_y"]
    half = 20.0 * p["len"]
    roll = p["roll"]
    hx, hy = p["head"]
    hx *= p["len"]

    def body(x, y):
        rx = x * math.cos(roll) + (y - by) * math.sin(roll)
        ry = -x * math.sin(roll) + (y - by) * math.cos(roll)
        return (rx / half) ** 2 + (ry / 9.0) ** 2 <= 1.0

    tx, ty = p["tail"]
    tx *= p["len"]
    out.append((lambda x, y: seg(x, y, -half * 0.9, by - 4, tx, ty) <= 2.0, DARK))
    for i, (lx, ly) in enumerate(p["legs"]):
        lx *= p["len"]
        colour = DARK if i in (0, 2) else FUR
        top = (lx * 0.9, by + 2)
        out.append((lambda x, y, a=top, b=(lx, ly): seg(x, y, a[0], a[1], b[0], b[1]) <= 2.2, colour))
    out.append((body, FUR))
    out.append((lambda x, y: ((x - 2) / (half * 0.7)) ** 2 + ((y - by - 4) / 4.0) ** 2 <= 1.0 and not p["back"],
                BELLY))
    out.append((lambda x, y: seg(x, y, half * 0.6, by - 3, hx, hy) <= 4.5, FUR))
    out.append((lambda x, y: ((x - hx) / 8.0) ** 2 + ((y - hy) / 7.0) ** 2 <= 1.0, FUR))
    if not p["back"]:
        out.append((lambda x, y: ((x - hx - 8) / 5.0) ** 2 + ((y - hy - 2 - p["mouth"] * 1.5) / 3.2) ** 2 <= 1.0,
                    FUR))
        out.append((lambda x, y: math.hypot(x - hx - 12, y - hy) <= 1.8, NOSE))
        if p["mouth"] > 0.3:
            out.append((lambda x, y: abs(x - hx - 8) <= 3 and hy + 2 <= y <= hy + 2 + 3 * p["mouth"], TONGUE))
        if p["eyes"]:
            out.append((lambda x, y: math.hypot(x - hx - 3, y - hy + 2) <= 1.3, NOSE))
        else:
            out.append((lambda x, y: abs(y - hy + 2) <= 0.5 and abs(x - hx - 3) <= 2, NOSE))
    out.append((lambda x, y: seg(x, y, hx - 3, hy - 5, hx - 6, hy + 3) <= 2.2, DARK))
    if p["ball"]:
        bx, bb = p["ball"]
        bx *= p["len"]
        out.append((lambda x, y: math.hypot(x - bx, y - bb) <= 4.5, BALL))
    return out


def frame_pixel(kind, direction, frames):
    cache = {}
    # Directions 0 and 1 look left on the screen (the mirrored ones right).
    flip = direction in (0, 1, 2, 3)

    def pixel(frame, x, y):
        shapes = cache.get(frame)
        if shapes is None:
            shapes = cache[frame] = shapes_for(pose(kind, direction, frame, frames), flip)
        px, py = x + 0.5 - FEET_X, y + 0.5 - FEET_Y
        if flip:
            px = -px
        for test, colour in reversed(shapes):
            if test(px, py):
                return bytes(colour) + b"\xff"
        return CLEAR
    return pixel


def kennel_pixel(kind, frames):
    inner = frame_pixel("Walk", 3 if kind == "ToKennel" else 1, frames)

    def pixel(frame, x, y):
        # The dog fades into the dark doorway and comes out of it again.
        t = frame / float(frames - 1)
        seen = 1.0 - t if kind == "ToKennel" else t
        if seen <= 0.05:
            return CLEAR
        c = inner(frame, x, y)
        if c == CLEAR:
            return c
        return bytes((int(c[0] * seen), int(c[1] * seen), int(c[2] * seen), int(255 * min(1.0, seen * 1.5))))
    return pixel


def png(path, width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + r for r in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def sheet(name, frames, pixel):
    rows = []
    clear_row = CLEAR * (W * frames)
    for y in range(H):
        if not (BOX[2] <= y < BOX[3]):
            rows.append(clear_row)
            continue
        row = bytearray()
        for f in range(frames):
            row += CLEAR * BOX[0]
            for x in range(BOX[0], BOX[1]):
                row += pixel(f, x, y)
            row += CLEAR * (W - BOX[1])
        rows.append(bytes(row))
    png(os.path.join(PERSONS, name + ".png"), W * frames, H, rows)
    with open(os.path.join(PERSONS, name + ".xml"), "w") as out:
        out.write('<Frames count="%d" frameWidth="%d" frameHeight="%d">\n' % (frames, W, H))
        for i in range(frames):
            out.write('  <frame x="%d" y="0" width="%d" height="%d" innerX="0" innerY="0"/>\n' % (i * W, W, H))
        out.write("</Frames>\n")


def names():
    """(id, frames, fps, loop, pixel) of every animation."""
    out = []
    for kind, frames, fps, loop in KINDS:
        for d in range(5):
            out.append(("Dog_%s%d" % (kind, d), frames, fps, loop, (kind, d)))
    for kind, d, frames, fps in KENNEL:
        out.append(("Dog_%s%d" % (kind, d), frames, fps, False, (kind, None)))
    return out


def resources():
    return "\n".join('    <animation id="%s" path="persons/%s"><playback fps="%d" loop="%s"/></animation>'
                     % (name, name, fps, "true" if loop else "false") for name, frames, fps, loop, _ in names())


# ---- the hens, the turkey and the cow -----------------------------------------------

HEN = {"size": (72, 64), "feet": (35, 10), "body": (240, 236, 222), "dark": (200, 190, 170),
       "comb": (214, 40, 40), "beak": (236, 170, 40), "legs": (226, 150, 40)}
TURKEY = {"size": (84, 80), "feet": (37, 17), "body": (112, 74, 46), "dark": (70, 44, 26),
          "comb": (200, 40, 50), "beak": (210, 170, 90), "legs": (190, 120, 70), "fan": (150, 100, 60)}
COW = {"size": (230, 200), "feet": (110, 10), "body": (246, 244, 238), "dark": (40, 36, 34),
       "comb": (230, 160, 170), "beak": (60, 50, 50), "legs": (246, 244, 238)}

# (id base, frames, fps, loop, kind): every base is drawn for directions 0..4.
HEN_KINDS = (("Chicken_Look", 6, 6, True), ("Chicken_Jump", 8, 12, False), ("Chicken_Clean", 8, 8, False),
             ("Chicken_Roet", 8, 10, False), ("Chicken_StartEat", 4, 10, False), ("Chicken_Eat", 4, 10, False),
             ("Chicken_Walk", 8, 12, True), ("Chicken_Run", 8, 16, True))
HEN_QUEST = (("Chicken_Quest_Fly7", 10, 12, False), ("Chicken_Quest_Sit7", 6, 6, True),
             ("Chicken_Quest_Topchetsya7", 6, 8, True))
TURKEY_KINDS = (("Induk_Look", 6, 6, True), ("Induk_Head", 8, 10, False), ("Induk_Shake", 8, 12, False),
                ("Induk_Walk", 8, 10, True), ("Induk_Run", 8, 14, True))
# The moo has 24 frames: its sound starts at frame 3 and is re-armed after 20.
COW_KINDS = (("Cow_Stand7", 6, 6, True), ("Cow_Moo7", 24, 12, False), ("Cow_Head7", 8, 8, False),
             ("Cow_Chew7", 6, 8, True))


class Canvas:
    """RGBA pixels with the origin at the animal's feet, x right, y up."""

    def __init__(self, spec):
        self.w, self.h = spec["size"]
        self.fx, self.fy = spec["feet"]
        self.px = [bytearray(self.w * 4) for _ in range(self.h)]

    def ellipse(self, cx, cy, rx, ry, colour, angle=0.0):
        ca, sa = math.cos(angle), math.sin(angle)
        r = max(rx, ry)
        for row, col in self.box(cx - r, cx + r, cy - r, cy + r):
            x, y = col + 0.5 - self.fx - cx, (self.h - row - 0.5) - self.fy - cy
            u, v = x * ca + y * sa, -x * sa + y * ca
            if (u / rx) ** 2 + (v / ry) ** 2 <= 1.0:
                self.put(row, col, colour)

    def stroke(self, ax, ay, bx, by, width, colour):
        for row, col in self.box(min(ax, bx) - width, max(ax, bx) + width, min(ay, by) - width, max(ay, by) + width):
            x, y = col + 0.5 - self.fx, (self.h - row - 0.5) - self.fy
            if seg(x, y, ax, ay, bx, by) <= width:
                self.put(row, col, colour)

    def box(self, x0, x1, y0, y1):
        c0, c1 = max(0, int(x0 + self.fx) - 1), min(self.w, int(x1 + self.fx) + 2)
        r0, r1 = max(0, int(self.h - (y1 + self.fy)) - 1), min(self.h, int(self.h - (y0 + self.fy)) + 2)
        for row in range(r0, r1):
            for col in range(c0, c1):
                yield row, col

    def put(self, row, col, colour):
        self.px[row][col * 4:col * 4 + 4] = bytes(colour) + b"\xff"

    def mirrored(self, flip):
        if not flip:
            return self.px
        out = []
        for r in self.px:
            m = bytearray(len(r))
            for c in range(self.w):
                m[c * 4:c * 4 + 4] = r[(self.w - 1 - c) * 4:(self.w - c) * 4]
            out.append(m)
        return out


def bird(spec, kind, direction, frame, frames, turkey):
    """One frame of a hen or the turkey, facing right before the flip."""
    c = Canvas(spec)
    phase = frame / float(frames) * 2 * math.pi
    amount = frame / float(max(1, frames - 1))
    swing = math.sin(phase)
    k = 1.25 if turkey else 1.0
    length = (0.6, 0.85, 1.0, 0.85, 0.6)[direction]
    lift, legs, head, tilt, wing, sit = 0.0, (0.0, 0.0), (12.0, 30.0), 0.0, 0.0, False
    base = kind.split("_", 1)[1]
    if base in ("Walk", "Run"):
        s = (4.0 if base == "Walk" else 7.0) * swing
        legs = (s, -s)
        lift = abs(math.cos(phase)) * (1.0 if base == "Walk" else 2.5)
    elif base == "Look":
        head = (12.0 + 3 * swing, 30.0 + abs(swing))
    elif base == "Jump":
        lift = 14.0 * math.sin(amount * math.pi)
        wing = 0.8 * math.sin(amount * math.pi)
    elif base == "Clean":
        head = (4.0 - 6 * abs(swing), 24.0)
    elif base == "Roet":
        legs = (5.0 * swing, 0.0)
        head = (13.0, 22.0)
    elif base in ("StartEat", "Eat"):
        t = amount if base == "StartEat" else 1.0
        head = (15.0, 30.0 - 22 * t + (3 * abs(swing) if base == "Eat" else 0))
        tilt = 0.3 * t
    elif base == "Head":
        head = (12.0 + 4 * swing, 30.0 + 3 * abs(swing))
    elif base == "Shake":
        tilt = 0.15 * swing
        wing = 0.3 * abs(swing)
    elif base == "Quest_Fly7":
        lift = 10.0 * math.sin(amount * math.pi)
        wing = abs(swing)
    elif base == "Quest_Sit7":
        sit = True
        head = (12.0, 24.0 + swing)
    elif base == "Quest_Topchetsya7":
        sit = True
        tilt = 0.15 * swing
        head = (12.0 + 2 * swing, 24.0)
    hx, hy = head[0] * length * k, head[1] * k + lift
    by = (8.0 if sit else 14.0) * k + lift
    if turkey:
        # The fan of tail feathers behind.
        for i in range(5):
            a = math.pi * (0.35 + 0.075 * i) + 0.08 * (swing if base == "Shake" else 0)
            c.stroke(-10 * length, by + 4, -10 * length + 28 * math.cos(a + math.pi / 2.6), by + 4 + 26 * math.sin(a),
                     4.0, spec["fan"] if i % 2 else spec["dark"])
    if not sit:
        for lx in legs:
            c.stroke(lx * length - 2, by - 4, lx * length - 2, 0.0, 1.4, spec["legs"])
    c.ellipse(0.0, by, 14.0 * k * (0.7 + 0.3 * length), 9.0 * k, spec["body"], tilt)
    c.ellipse(-2.0, by + 1 + 6 * wing, 8.0 * k * length, 4.0 * k + 3 * wing, spec["dark"], 0.4 * wing)
    c.stroke(6.0 * length * k, by + 4, hx, hy - 3, 3.5 * k, spec["body"])
    c.ellipse(hx, hy, 5.0 * k, 5.0 * k, spec["body"])
    if turkey:
        c.ellipse(hx + 3, hy - 6, 2.0, 4.0, spec["comb"])
    else:
        c.ellipse(hx, hy + 5, 3.5, 2.5, spec["comb"])
    c.stroke(hx + 4, hy, hx + 8, hy - 1, 1.3, spec["beak"])
    c.ellipse(hx + 2, hy + 1.5, 1.0, 1.0, (20, 20, 20))
    return c.mirrored(direction in (0, 1, 2, 3))


def cow(kind, frame, frames):
    c = Canvas(COW)
    phase = frame / float(frames) * 2 * math.pi
    amount = frame / float(max(1, frames - 1))
    swing = math.sin(phase)
    head, jaw = (-78.0, 45.0), 0.0
    if kind == "Cow_Moo7":
        up = math.sin(amount * math.pi)
        head = (-80.0, 45.0 + 18 * up)
        jaw = 6.0 * up
    elif kind == "Cow_Head7":
        head = (-78.0 + 6 * swing, 45.0 - 14 * abs(swing))
    elif kind == "Cow_Chew7":
        jaw = 3.0 * abs(swing)
    tail = 6.0 * swing if kind == "Cow_Stand7" else 2.0 * swing
    c.stroke(62.0, 60.0, 70.0 + tail, 15.0, 2.5, COW["dark"])
    for lx in (-42.0, -28.0, 30.0, 44.0):
        c.stroke(lx, 40.0, lx, 2.0, 6.5, COW["legs"])
        c.ellipse(lx, 3.0, 6.5, 3.5, COW["dark"])
    c.ellipse(0.0, 58.0, 68.0, 30.0, COW["body"])
    c.ellipse(-20.0, 66.0, 18.0, 12.0, COW["dark"], 0.3)
    c.ellipse(28.0, 52.0, 14.0, 10.0, COW["dark"], -0.4)
    c.ellipse(10.0, 36.0, 10.0, 6.0, COW["comb"])
    c.stroke(-50.0, 64.0, head[0] + 8, head[1] + 4, 12.0, COW["body"])
    c.ellipse(head[0], head[1], 16.0, 14.0, COW["body"])
    c.ellipse(head[0] - 10, head[1] - 8 - jaw / 2, 10.0, 7.0 + jaw / 2, COW["comb"])
    c.ellipse(head[0] + 2, head[1] + 15, 8.0, 3.0, COW["dark"], 0.4)
    c.ellipse(head[0] - 4, head[1] + 4, 2.0, 2.0, COW["dark"])
    return c.px


def poultry_names():
    """(id, frames, fps, loop, draw(frame) -> rows) of the hens', turkey's and cow's animations."""
    out = []
    for kinds, spec, turkey in ((HEN_KINDS, HEN, False), (TURKEY_KINDS, TURKEY, True)):
        for base, frames, fps, loop in kinds:
            for d in range(5):
                out.append(("%s%d" % (base, d), frames, fps, loop,
                            lambda f, b=base, d=d, n=frames, s=spec, t=turkey: bird(s, b, d, f, n, t), spec))
    for name, frames, fps, loop in HEN_QUEST:
        out.append((name, frames, fps, loop, lambda f, b=name, n=frames: bird(HEN, b, 1, f, n, False), HEN))
    for name, frames, fps, loop in COW_KINDS:
        out.append((name, frames, fps, loop, lambda f, b=name, n=frames: cow(b, f, n), COW))
    return out


def painted_sheet(name, frames, draw, spec):
    w, h = spec["size"]
    pictures = [draw(f) for f in range(frames)]
    rows = [b"".join(bytes(p[y]) for p in pictures) for y in range(h)]
    png(os.path.join(PERSONS, name + ".png"), w * frames, h, rows)
    with open(os.path.join(PERSONS, name + ".xml"), "w") as out:
        out.write('<Frames count="%d" frameWidth="%d" frameHeight="%d">\n' % (frames, w, h))
        for i in range(frames):
            out.write('  <frame x="%d" y="0" width="%d" height="%d" innerX="0" innerY="0"/>\n' % (i * w, w, h))
        out.write("</Frames>\n")


def poultry_resources():
    return "\n".join('    <animation id="%s" path="persons/%s"><playback fps="%d" loop="%s"/></animation>'
                     % (name, name, fps, "true" if loop else "false")
                     for name, frames, fps, loop, _, _ in poultry_names())


def main():
    which = [a for a in sys.argv[1:] if not a.startswith("--")]
    dog = not which or "dog" in which
    poultry = not which or "poultry" in which
    if "--resources" in sys.argv:
        if dog:
            print(resources())
        if poultry:
            print(poultry_resources())
        return
    os.makedirs(PERSONS, exist_ok=True)
    if dog:
        for name, frames, fps, loop, (kind, d) in names():
            pixel = kennel_pixel(kind, frames) if d is None else frame_pixel(kind, d, frames)
            sheet(name, frames, pixel)
    if poultry:
        for name, frames, fps, loop, draw, spec in poultry_names():
            painted_sheet(name, frames, draw, spec)


if __name__ == "__main__":
    main()
