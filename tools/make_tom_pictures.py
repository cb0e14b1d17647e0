#!/usr/bin/env python3
"""Draws Tom's animations (content/persons), the ball, the things Tom carries
and the ranch hand's six tools lying at the store (content/ranch/objects).
Plain PNG writing through make_content_pictures. Run from the repository
root; takes a minute or two (--only NAME,NAME draws just those animations)."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_content_pictures import figure_sheet, write_png  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
PERSONS = os.path.join(HERE, "..", "content", "persons")
OBJECTS = os.path.join(HERE, "..", "content", "ranch", "objects")

# A frame is 220 x 180: Tom's drawing offset (-105, -90), or (-115, -90)
# mirrored, puts his feet on his point, so they stand 105 px from the left
# and 90 px above the bottom of the frame.
W, H = 220, 180
FEET_X, FEET_Y = 105.0, 90.0
# Only this box around the feet is ever painted.
BOX = (FEET_X - 70, FEET_X + 70, 0, FEET_Y + 12)

CLEAR = b"\0\0\0\0"
SKIN = (238, 196, 160)
HAIR = (150, 92, 40)
CAP = (46, 120, 196)
SHIRT = (214, 68, 52)
DENIM = (58, 84, 150)
SHOES = (70, 44, 28)
NET = (235, 235, 225)
STICK = (150, 108, 60)
BALL = (236, 60, 60)
DARK = (30, 24, 20)

# How far each direction turns him to the left (0 front, 2 profile, 4 back).
SIDE = (0.0, -0.55, -1.0, -0.55, 0.0)


def seg(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    n = dx * dx + dy * dy
    t = 0.0 if n == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / n))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def pose(kind, direction, frame, frames):
    """The figure's joints for one frame, in pixels from the feet (y down)."""
    phase = frame / float(frames) * 2 * math.pi
    amount = frame / float(max(1, frames - 1))
    side = SIDE[direction]
    p = {"stride": 0.0, "hip": -26.0, "lean": 0.0, "bob": 0.0, "hands": None, "sit": False, "net": None,
         "ball": None, "sling": False, "mouth": 0.5, "tilt": 0.0, "side": side, "face": direction <= 2,
         "direction": direction}
    swing = math.sin(phase)
    if kind in ("Walk", "Run", "RunChicken", "RunNet", "Slink"):
        p["stride"] = {"Walk": 6.0, "Slink": 4.0}.get(kind, 10.0) * swing
        p["bob"] = -abs(math.cos(phase)) * (1.5 if kind == "Walk" else 3.0)
        p["lean"] = {"Walk": 0.0, "Slink": 5.0}.get(kind, 4.0)
        if kind == "Slink":
            p["hip"] = -20.0
        arm = -p["stride"] * 0.8
        if kind == "RunChicken":
            p["hands"] = ((-10.0 + side * 6, -38.0), (10.0 + side * 6, -38.0))
        else:
            p["hands"] = ((-9.0 + arm, -28.0), (9.0 - arm, -28.0))
        if kind == "RunNet":
            p["net"] = (12.0, -30.0, 22.0 + 4 * swing, -70.0)
    elif kind == "Neytral":
        p["bob"] = round(math.sin(phase)) * 1.0
    elif kind == "StayWithNet":
        p["net"] = (11.0, -30.0, 14.0, -78.0)
        p["bob"] = round(math.sin(phase)) * 1.0
    elif kind == "PlayBall":
        p["hands"] = ((-8.0, -34.0), (8.0, -34.0))
        p["ball"] = (0.0, -30.0 + 14.0 * abs(math.sin(phase)))
    elif kind == "TakeBall":
        # He bends down for the ball at his feet and comes up with it.
        p["lean"] = 8.0 * (1 - amount)
        p["ball"] = (0.0, -6.0 - 24.0 * amount)
        p["hands"] = ((-6.0, -8.0 - 24.0 * amount), (6.0, -8.0 - 24.0 * amount))
    elif kind == "KickBall":
        p["stride"] = 10.0 * math.sin(amount * math.pi)
        if amount < 0.6:
            p["ball"] = (6.0 + 30.0 * amount, -4.0 - 20.0 * amount)
    elif kind == "TakeNet":
        p["net"] = (11.0, -30.0 * amount, 14.0, -30.0 * amount - 48.0)
        p["hands"] = ((-9.0, -28.0), (11.0, -8.0 - 22.0 * amount))
    elif kind == "Knopka":
        # He presses the sprinkler's button.
        p["lean"] = 6.0
        p["hands"] = ((-9.0, -28.0), (16.0, -18.0 + 4.0 * abs(swing)))
    elif kind == "Clean":
        p["hands"] = ((-8.0 + 5.0 * swing, -24.0), (8.0 - 5.0 * swing, -36.0))
        p["mouth"] = 1.0
    elif kind.startswith("Sitting") or kind in ("SitDown", "Sit"):
        p["sit"] = True
        p["hip"] = -12.0 if kind not in ("SitDown", "Sit") else -26.0 + 14.0 * amount
        if kind == "SittingCandy":
            p["hands"] = ((-8.0, -22.0), (3.0, -52.0 + 2 * swing))
        elif kind == "SittingTwo":
            p["hands"] = ((-12.0, -20.0 + 2 * swing), (12.0, -20.0 - 2 * swing))
    elif kind in ("StayNearWall", "ToStayNearWall"):
        t = 1.0 if kind == "StayNearWall" else amount
        p["tilt"] = 8.0 * t
        p["hands"] = ((-3.0, -38.0), (3.0, -38.0)) if t > 0.5 else None
    elif kind in ("ToDanceOne", "DanceOne", "DanceTwo", "DanceThree"):
        t = amount if kind == "ToDanceOne" else 1.0
        wave = swing if kind != "ToDanceOne" else 0.0
        if kind == "DanceTwo":
            p["hands"] = ((-14.0, -62.0 + 6 * wave), (14.0, -62.0 - 6 * wave))
        elif kind == "DanceThree":
            p["hands"] = ((-16.0 * wave, -50.0), (16.0 * wave, -30.0))
            p["stride"] = 4.0 * wave
        else:
            p["hands"] = ((-9.0 - 6 * t, -28.0 - 30 * t + 4 * wave), (9.0 + 6 * t, -28.0 - 30 * t - 4 * wave))
        p["tilt"] = 6.0 * wave * t
    elif kind in ("ToRogatka", "StayRogatka", "Rogatka"):
        t = amount if kind == "ToRogatka" else 1.0
        pull = 6.0 * abs(swing) if kind == "Rogatka" else 0.0
        p["hands"] = ((-6.0 - 10 * t, -30.0 - 14 * t), (-2.0 - 4 * t + pull, -30.0 - 14 * t))
        p["sling"] = t > 0.5
    elif kind in ("ToHandUp", "HandUp"):
        t = amount if kind == "ToHandUp" else 1.0
        wave = swing if kind == "HandUp" else 0.0
        p["hands"] = ((-9.0, -28.0), (9.0 + 4 * t + 4 * wave, -28.0 - 40 * t))
    elif kind in ("ToTalkPlayer", "TalkPlayerOne", "TalkPlayerTwo"):
        t = amount if kind == "ToTalkPlayer" else 1.0
        if kind == "TalkPlayerTwo":
            p["hands"] = ((-14.0, -36.0 + 3 * swing), (14.0, -36.0 - 3 * swing))
        else:
            p["hands"] = ((-9.0, -28.0), (9.0 + 6 * t, -28.0 - 14 * t + 3 * swing * t))
        p["mouth"] = 1.6 if kind != "ToTalkPlayer" and frame % 2 else 0.5
    elif kind == "Hlopaet":
        apart = 6.0 * abs(math.cos(phase))
        p["hands"] = ((-apart, -40.0), (apart, -40.0))
        p["mouth"] = 1.2
    elif kind == "Lovit":
        angle = -1.2 + 2.4 * amount
        p["hands"] = ((2.0, -40.0), (6.0, -42.0))
        p["net"] = (6.0, -42.0, 6.0 + 40.0 * math.sin(angle), -42.0 - 30.0 * math.cos(angle))
    elif kind.startswith("Fall"):
        # He trips and goes down to the left, on his front, and lies there.
        arrow = int(kind[-1])
        t = min(1.0, amount * 1.4)
        p["tilt"] = 80.0 * (t * t) - (arrow - 2) * 4.0 * t
        p["hands"] = ((-16.0, -48.0 + 8 * swing * (1 - t)), (14.0, -50.0 - 8 * swing * (1 - t)))
        p["stride"] = 6.0 * (1 - t) * swing
        p["mouth"] = 1.8
    return p


def shapes_for(p):
    """(test(x, y), colour) from back to front, x and y from the feet."""
    side = p["side"]
    hip = p["hip"] + p["bob"]
    lean = p["lean"] * (1 if side <= 0 else -1)
    shoulder = hip - 20.0
    head = shoulder - 11.0
    hx = lean * 1.0
    out = []
    add = out.append
    # The net behind him.
    if p["net"]:
        ax, ay, bx, by = p["net"]
        add((lambda x, y: seg(x, y, ax, ay, bx, by) <= 1.4, STICK))
        add((lambda x, y: 7.0 <= math.hypot((x - bx) / 1.3, y - by + 8) <= 9.0, NET))
    # Legs and shoes.
    for sign in (-1, 1):
        if p["sit"]:
            fx, fy = sign * 4 + (-14 if side <= 0 else 14) * 0.8, hip + 4
            knee_x, knee_y = sign * 4 + (-10 if side <= 0 else 10), hip - 2
            add((lambda x, y, a=knee_x, b=knee_y: seg(x, y, sign * 4, hip, a, b) <= 3.6, DENIM))
            add((lambda x, y, a=knee_x, b=knee_y, c=fx, d=fy: seg(x, y, a, b, c, d) <= 3.4, DENIM))
            add((lambda x, y, a=fx, b=fy: ((x - a) / 4.5) ** 2 + ((y - b) / 3.0) ** 2 <= 1, SHOES))
            continue
        sw = p["stride"] * sign
        fx = sign * 4.0 + sw * (abs(side) * 0.9 + 0.2)
        fy = -max(0.0, sw) * 0.4
        add((lambda x, y, a=fx, b=fy: seg(x, y, sign * 4.0 + hx * 0.2, hip, a, b - 2) <= 3.6, DENIM))
        add((lambda x, y, a=fx, b=fy: ((x - a - side * 2) / 5.0) ** 2 + ((y - b + 1) / 3.0) ** 2 <= 1, SHOES))
    # Body: overalls below, shirt above.
    add((lambda x, y: seg(x, y, hx * 0.6, hip, hx, shoulder + 3) <= 9.0 - 1.5 * abs(side), SHIRT))
    add((lambda x, y: seg(x, y, hx * 0.6, hip, hx * 0.8, hip - 8) <= 9.0 - 1.5 * abs(side), DENIM))
    # Arms.
    hands = p["hands"] or ((-9.0, hip - 2.0), (9.0, hip - 2.0))
    for sign, (hx2, hy2) in zip((-1, 1), hands):
        sx, sy = hx + sign * (8.0 - 2.0 * abs(side)), shoulder + 2
        ex, ey = (sx + hx2) / 2 + sign * 2, (sy + hy2) / 2 + 1
        add((lambda x, y, a=sx, b=sy, c=ex, d=ey: seg(x, y, a, b, c, d) <= 3.0, SHIRT))
        add((lambda x, y, a=ex, b=ey, c=hx2, d=hy2: seg(x, y, a, b, c, d) <= 2.6, SKIN))
        add((lambda x, y, a=hx2, b=hy2: (x - a) ** 2 + (y - b) ** 2 <= 7.5, SKIN))
    if p["sling"]:
        ax, ay = hands[0]
        add((lambda x, y: seg(x, y, ax, ay, ax - 2, ay - 8) <= 1.2 or seg(x, y, ax - 2, ay - 8, ax - 6, ay - 12) <= 1.2
             or seg(x, y, ax - 2, ay - 8, ax + 2, ay - 12) <= 1.2, STICK))
        bx, by = hands[1]
        add((lambda x, y: seg(x, y, ax - 6, ay - 12, bx, by) <= 0.6 or seg(x, y, ax + 2, ay - 12, bx, by) <= 0.6,
             DARK))
    if p["ball"]:
        bx, by = p["ball"]
        add((lambda x, y: (x - bx) ** 2 + (y - by) ** 2 <= 30, BALL))
    # Head, hair and cap.
    add((lambda x, y: (x - hx) ** 2 + (y - head) ** 2 <= 100, SKIN if p["face"] else HAIR))
    add((lambda x, y: (x - hx) ** 2 + (y - head) ** 2 <= 110 and y < head - 3, CAP))
    brim = -8.0 if side < 0 else 0.0
    if p["direction"] != 4:
        add((lambda x, y: abs(y - (head - 3)) <= 1.5 and hx - 9 + brim <= x <= hx + 9 + brim * 0.2, CAP))
    if p["face"]:
        fx = hx + side * 4.0
        for ex in ((-3.5, 3.5) if p["direction"] != 2 else (-4.0,)):
            add((lambda x, y, a=fx + ex: abs(x - a) <= 0.9 and abs(y - head - 1) <= 1.2, DARK))
        mouth = p["mouth"]
        add((lambda x, y: abs(x - fx) <= 2.0 and abs(y - head - 5.5) <= mouth * 0.6, (170, 60, 60)))
    if p["tilt"]:
        angle = math.radians(p["tilt"])
        c, s = math.cos(angle), math.sin(angle)
        rotated = []
        for test, colour in out:
            rotated.append((lambda x, y, t=test: t(c * x - s * y, s * x + c * y), colour))
        return rotated
    return out


def animation(kind, direction, frames):
    cache = {}

    def pixel(frame, x, y):
        if not (BOX[0] <= x < BOX[1] and BOX[2] <= y < BOX[3]):
            return CLEAR
        shapes = cache.get(frame)
        if shapes is None:
            shapes = cache[frame] = shapes_for(pose(kind, direction, frame, frames))
        px, py = x + 0.5 - FEET_X, y + 0.5 - FEET_Y
        for test, colour in reversed(shapes):
            if test(px, py):
                return bytes(colour) + b"\xff"
        return CLEAR
    return pixel


# (kind, frames, frames per second, loops); the first group is drawn for the
# directions 0 to 4, the second for direction 1 only (the others fall back to it).
DIRECTIONAL = (("Neytral", 6, 6, False), ("Walk", 8, 12, True), ("Run", 8, 14, True), ("RunChicken", 8, 14, True),
               ("Slink", 8, 10, True), ("RunNet", 8, 14, True))
FRONT = (("StayWithNet", 6, 6, False), ("PlayBall", 8, 8, False), ("SitDown", 5, 8, False),
         ("SittingOne", 6, 6, False), ("SittingTwo", 6, 6, False), ("SittingCandy", 6, 6, False),
         ("ToStayNearWall", 5, 8, False), ("StayNearWall", 6, 6, False), ("ToDanceOne", 5, 8, False),
         ("DanceOne", 8, 8, False), ("DanceTwo", 8, 8, False), ("DanceThree", 8, 8, False),
         ("ToRogatka", 5, 8, False), ("StayRogatka", 6, 6, False), ("Rogatka", 6, 8, False),
         ("ToHandUp", 5, 8, False), ("HandUp", 6, 8, False), ("ToTalkPlayer", 5, 8, False),
         ("TalkPlayerOne", 6, 8, False), ("TalkPlayerTwo", 6, 8, False), ("Hlopaet", 6, 8, False),
         ("Lovit", 8, 10, False), ("Sit", 5, 8, False), ("TakeBall", 6, 10, False), ("KickBall", 6, 10, False),
         ("TakeNet", 5, 10, False), ("Knopka", 6, 8, False), ("Clean", 8, 8, False))
# The falls, one per arrow: nine frames at nine a second.
FALLS = (("Fall1", 9, 9, False), ("Fall2", 9, 9, False), ("Fall3", 9, 9, False))


def names():
    """(animation id, kind, direction, frames, fps, loop) of every animation."""
    out = []
    for kind, frames, fps, loop in DIRECTIONAL:
        for d in range(5):
            out.append(("Tom_%s%d" % (kind, d), kind, d, frames, fps, loop))
    for kind, frames, fps, loop in FRONT:
        out.append(("Tom_%s1" % kind, kind, 1, frames, fps, loop))
    for kind, frames, fps, loop in FALLS:
        out.append(("Tom_%s" % kind, kind, 2, frames, fps, loop))
    return out


def small_pictures():
    def ball(x, y):
        d = (x + 0.5 - 6) ** 2 + (y + 0.5 - 6) ** 2
        if d > 36:
            return CLEAR
        stripe = abs(y + 0.5 - 6) < 1.5
        return bytes((250, 250, 245) if stripe else BALL) + b"\xff"

    def tool(body, handle):
        def pixel(x, y):
            if body(x + 0.5, y + 0.5):
                return bytes(handle if False else body.colour) + b"\xff"
            if handle and handle(x + 0.5, y + 0.5):
                return bytes(STICK) + b"\xff"
            return CLEAR
        return pixel

    def shape(test, colour):
        test.colour = colour
        return test

    tools = {
        "Leyka0": (shape(lambda x, y: 6 <= x <= 22 and 10 <= y <= 26, (90, 150, 90)),
                   lambda x, y: seg(x, y, 22, 14, 30, 6) <= 1.6),
        "Vedro0": (shape(lambda x, y: 8 <= y <= 26 and abs(x - 16) <= 6 + (26 - y) * 0.2, (150, 150, 160)),
                   lambda x, y: 9.5 <= math.hypot(x - 16, y - 10) <= 11 and y < 10),
        "Honey0": (shape(lambda x, y: ((x - 16) / 8.0) ** 2 + ((y - 18) / 9.0) ** 2 <= 1, (230, 170, 40)),
                   lambda x, y: abs(x - 16) <= 6 and 6 <= y <= 9),
        "Box0": (shape(lambda x, y: 4 <= x <= 28 and 10 <= y <= 28, (176, 132, 80)),
                 lambda x, y: abs(y - 19) <= 0.7 and 4 <= x <= 28),
        "Shovel0": (shape(lambda x, y: ((x - 24) / 5.0) ** 2 + ((y - 24) / 7.0) ** 2 <= 1, (140, 140, 150)),
                    lambda x, y: seg(x, y, 22, 18, 6, 2) <= 1.4),
        "Grabli0": (shape(lambda x, y: abs(y - 24) <= 1.2 and 14 <= x <= 30 or
                          (24 <= y <= 29 and 14 <= x <= 30 and int(x) % 3 == 0), (120, 120, 128)),
                    lambda x, y: seg(x, y, 22, 24, 4, 4) <= 1.4),
    }
    os.makedirs(OBJECTS, exist_ok=True)
    write_png(os.path.join(OBJECTS, "Ball.png"), 12, 12, ball)
    # Project 0 lies at the store, project 1 where the ranch hand puts it down.
    for name, (body, handle) in tools.items():
        for project in ("0", "1"):
            write_png(os.path.join(OBJECTS, name[:-1] + project + ".png"), 32, 32, tool(body, handle))

    # What Tom carries, in his hands: the net and the ball.
    def net(x, y):
        if seg(x + 0.5, y + 0.5, 4, 28, 18, 12) <= 1.3:
            return bytes(STICK) + b"\xff"
        if 6.0 <= math.hypot(x + 0.5 - 22, y + 0.5 - 8) <= 7.5:
            return bytes(NET) + b"\xff"
        return CLEAR
    write_png(os.path.join(PERSONS, "TomNet.png"), 32, 32, net)
    write_png(os.path.join(PERSONS, "TomBall.png"), 12, 12, ball)


def resources():
    """The lines for content/persons/resources.xml."""
    lines = []
    for name, kind, d, frames, fps, loop in names():
        lines.append('    <animation id="%s" path="persons/%s"><playback fps="%d" loop="%s"/></animation>'
                     % (name, name, fps, "true" if loop else "false"))
    return "\n".join(lines)


def main():
    os.makedirs(PERSONS, exist_ok=True)
    small_pictures()
    if "--small" in sys.argv:
        return
    only = sys.argv[sys.argv.index("--only") + 1].split(",") if "--only" in sys.argv else None
    for name, kind, d, frames, fps, loop in names():
        if only and name not in only:
            continue
        figure_sheet(PERSONS, name, frames, animation(kind, d, frames), W, H)
    if "--resources" in sys.argv:
        print(resources())


if __name__ == "__main__":
    main()
