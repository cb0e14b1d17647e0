#!/usr/bin/env python3
"""Draws the dog's animations (content/persons/Dog_*.png with their frame
lists) and prints their resource lines with --resources. A plain brown dog
seen from the side: body, head, ears, legs and tail, posed per animation
kind and frame; the ball where it carries one. Run from the repository root.

The dog's drawing offset is (-127, -127), mirrored (-123, -127): its feet
stand 127 px from the left and 127 px above the bottom of a frame."""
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


def main():
    if "--resources" in sys.argv:
        print(resources())
        return
    os.makedirs(PERSONS, exist_ok=True)
    for name, frames, fps, loop, (kind, d) in names():
        pixel = kennel_pixel(kind, frames) if d is None else frame_pixel(kind, d, frames)
        sheet(name, frames, pixel)


if __name__ == "__main__":
    main()
