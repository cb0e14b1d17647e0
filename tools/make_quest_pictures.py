#!/usr/bin/env python3
"""Draws the pictures of the ranch's quest items (content/textures/quests):
the first story quest's sign board and the basket that appears beside it,
the key, the horseshoe and the bucket the player finds, the smoker that chases the quest bees, the trough the key
is used on, the chest it shows, the cart, and the washing line with its
shirt and sheet, the quest paper
with the line that strikes a done task out, and the hub's quest panel (the
fence the found items rest on, its shade, the grass strip and the side caps); the hint jar with its lid, cord
and tag and the hint butterfly's wing (content/textures/banka); and the wings of the ranch's four butterflies
(content/textures/ranch). Run from anywhere; the files are committed."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_content_pictures import write_png, mix  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "textures", "quests")
CLEAR = b"\x00\x00\x00\x00"


def rgba(c, a=255):
    return bytes((int(c[0]), int(c[1]), int(c[2]), a))


def sign(x, y):
    # A wooden board on a post, with three darker grain lines.
    w, h = 96, 110
    if 42 <= x < 54 and y >= 50:
        return rgba(mix((120, 78, 40), (90, 56, 28), (x - 42) / 12.0))
    if 4 <= x < w - 4 and 6 <= y < 58:
        edge = x < 8 or x >= w - 8 or y < 10 or y >= 54
        wood = mix((214, 160, 96), (186, 128, 70), 0.5 + 0.5 * math.sin(x / 9.0 + y / 31.0))
        if edge:
            wood = (140, 90, 46)
        elif y in (20, 32, 44):
            wood = mix(wood, (150, 100, 56), 0.6)
        return rgba(wood)
    return CLEAR


def basket(x, y):
    # A round wicker basket with a handle.
    w, h = 80, 70
    cx = w / 2.0
    d = math.hypot(x - cx, (y - 30) * 1.2)
    if 28 <= d <= 33 and y <= 30:
        return rgba((150, 104, 52))
    if 30 <= y < h - 4 and abs(x - cx) <= 34 - (y - 30) * 0.25:
        weave = (x // 6 + y // 6) % 2
        return rgba(mix((204, 150, 78), (170, 118, 58), 0.7 if weave else 0.2))
    return CLEAR


# ---- the hint jar ---------------------------------------------------------------------------
# The jar's pictures share one frame of JAR_W x JAR_H pixels whose bottom
# row is the frame's y = 0 (the game's y grows upwards): the glass stands
# from y = 10 to the mouth at y = 82 around x = 138.
JAR_W, JAR_H = 225, 130
JAR_CX = 138.0


def jar_half_width(fy):
    # Half the glass's width at height fy (frame units), 0 outside it.
    if fy < 10 or fy > 82:
        return 0.0
    if fy > 72:
        return 28.0  # the neck
    t = (fy - 10) / 62.0
    return 38.0 - 10.0 * max(0.0, t - 0.7) / 0.3 + 2.0 * math.sin(math.pi * t)


def jar_frame(fn):
    def pixel(x, y):
        return fn(x + 0.5, JAR_H - 1 - y + 0.5)
    return pixel


def banka_back(fx, fy):
    hw = jar_half_width(fy)
    d = abs(fx - JAR_CX)
    if hw == 0 or d > hw:
        return CLEAR
    t = d / hw
    c = mix((150, 200, 225), (90, 140, 175), t)
    return rgba(c, int(70 + 90 * t))


def banka_front(fx, fy):
    hw = jar_half_width(fy)
    d = fx - JAR_CX
    if hw == 0 or abs(d) > hw:
        return CLEAR
    if abs(d) > hw - 2.5 or (fy > 76 and fy < 82) or fy < 12.5:
        return rgba((225, 245, 255), 190)  # rim and outline
    if -hw * 0.72 < d < -hw * 0.52 and 20 < fy < 70:
        return rgba((255, 255, 255), 150)  # the highlight
    return CLEAR


def banka_shadow(fx, fy):
    d = math.hypot((fx - JAR_CX - 6) / 46.0, (fy - 9) / 7.0)
    if d >= 1.0:
        return CLEAR
    return rgba((30, 40, 20), int(120 * (1 - d)))


def banka_light(fx, fy):
    d = math.hypot((fx - JAR_CX) / 62.0, (fy - 48) / 58.0)
    if d >= 1.0:
        return CLEAR
    return rgba((255, 240, 170), int(170 * (1 - d) ** 1.5))


def banka_blick(fx, fy):
    hw = jar_half_width(fy)
    if hw == 0 or abs(fx - JAR_CX) > hw:
        return CLEAR
    return rgba((255, 255, 255), 255)


def lid(x, y):
    # The tin lid seen from the side, 68 x 20, its top edge rounded.
    w, h = 68, 20
    if y < 6 and (x < 6 - y or x > w - 7 + y):
        return CLEAR
    c = mix((200, 170, 90), (140, 110, 50), y / float(h))
    if y in (7, 8):
        c = (110, 84, 40)
    return rgba(c)


def cord_loop(x, y):
    d = math.hypot(x - 6, y - 6)
    return rgba((120, 84, 44)) if 3.5 <= d <= 5.5 else CLEAR


def cord(x, y):
    # A string hanging down, swaying a little.
    cx = 4 + 1.5 * math.sin(y / 4.0)
    return rgba((130, 92, 50)) if abs(x + 0.5 - cx) < 1.3 else CLEAR


def tag(x, y):
    # A paper tag with a hole, 60 x 40.
    w, h = 60, 40
    if x < 10 and (y < 10 - x or y > h - 11 + x):
        return CLEAR
    if math.hypot(x - 8, y - 20) < 3:
        return CLEAR
    edge = x == w - 1 or y in (0, h - 1) or x < 2
    return rgba((170, 140, 90) if edge else mix((250, 240, 210), (236, 220, 180), y / float(h)))


def tag_bar(x, y):
    # The tag's charge bar, 10 x 40: green, brighter at the top.
    return rgba(mix((150, 240, 110), (60, 170, 50), y / 40.0), 230)


def tag_glow(x, y):
    d = math.hypot((x - 30) / 30.0, (y - 20) / 20.0)
    return rgba((255, 255, 200), int(255 * (1 - d))) if d < 1.0 else CLEAR


# ---- wings -------------------------------------------------------------------------------------
def wing(w, h, fore, hind, spots):
    # A right wing: the body on the left edge, the forewing above, the
    # hindwing below, a dark border and light spots.
    def pixel(x, y):
        u = x / float(w)
        v = (y - h / 2.0) / (h / 2.0)  # -1 top .. 1 bottom
        if v <= 0:
            r = math.hypot(u / 1.0, (v + 0.45) / 0.6)
            colour = fore
        else:
            r = math.hypot(u / 0.72, (v - 0.35) / 0.65)
            colour = hind
        if u < 0.02 or r >= 1.0:
            return CLEAR
        c = colour
        if r > 0.82:
            c = mix(colour, (40, 28, 20), 0.8)
        elif math.hypot(u - 0.6, v + 0.45) < 0.12 or math.hypot(u - 0.35, v - 0.45) < 0.1:
            c = spots
        elif r < 0.3:
            c = mix(colour, (60, 40, 30), 0.5)
        return rgba(c)
    return pixel


WINGS = {
    "butterfly1_right.png": ((245, 160, 40), (230, 120, 30), (255, 240, 200)),
    "butterfly2_right.png": ((90, 150, 240), (60, 110, 210), (230, 240, 255)),
    "butterfly3_right.png": ((250, 230, 80), (240, 200, 60), (255, 255, 230)),
    "butterfly4_right.png": ((230, 110, 170), (200, 80, 150), (255, 230, 240)),
}


def key(x, y):
    # An old iron key: a ring, a shaft and two teeth.
    d = math.hypot(x - 12, y - 12)
    if 6 <= d <= 11:
        return rgba(mix((120, 120, 130), (80, 80, 90), d / 11.0))
    if 20 <= x < 54 and 9 <= y < 15:
        return rgba((110, 110, 122))
    if (44 <= x < 48 or 50 <= x < 54) and 15 <= y < 22:
        return rgba((96, 96, 108))
    return CLEAR


def horseshoe(x, y):
    # A horseshoe opening upward, with nail holes.
    cx, cy = 30.0, 22.0
    d = math.hypot(x - cx, (y - cy) * 1.1)
    if 14 <= d <= 24 and (y >= cy or abs(x - cx) >= 14):
        if (int(d) == 19) and (x + y) % 9 == 0:
            return rgba((60, 60, 66))
        return rgba(mix((170, 170, 180), (120, 120, 132), (d - 14) / 10.0))
    return CLEAR


def bucket(x, y):
    # A wooden bucket with two iron hoops and a handle.
    w = 56
    cx = w / 2.0
    if 14 <= y < 60:
        half = 22 - (y - 14) * 0.12
        if abs(x - cx) <= half:
            if y in (22, 23, 50, 51):
                return rgba((90, 90, 100))
            return rgba(mix((176, 120, 64), (140, 92, 46), 0.5 + 0.5 * math.sin(x / 3.0)))
    d = math.hypot(x - cx, (y - 16) * 1.3)
    if 20 <= d <= 22 and y < 16:
        return rgba((80, 80, 90))
    return CLEAR


def smoker(x, y):
    # A beekeeper's smoker: a tin can with a spout, bellows at its side and
    # a wisp of smoke over the spout.
    if 14 <= x < 36 and 18 <= y < 56:
        if y in (26, 27, 46, 47):
            return rgba((96, 96, 104))
        return rgba(mix((196, 196, 204), (140, 140, 150), (x - 14) / 22.0))
    if 18 <= y < 26 and abs(x - 25) <= (26 - y) * 0.6 + 4:
        return rgba((150, 150, 160))
    if 36 <= x < 50 and 28 <= y < 52 and abs(y - 40) <= 12 - (x - 36) * 0.4:
        return rgba(mix((150, 96, 50), (110, 66, 32), (x - 36) / 14.0))
    d = math.hypot(x - 25 - 3 * math.sin(y / 3.0), 0)
    if y < 16 and d < 3 + (16 - y) * 0.25:
        return rgba((210, 210, 214), 150)
    return CLEAR


def paper(x, y):
    # A sheet of old brown paper, darker towards its torn edge (the tasks are
    # written on it in light letters).
    w, h = 300, 200
    edge = min(x, y, w - 1 - x, h - 1 - y) + 2 * math.sin(x * 0.7 + y * 0.3)
    if edge < 1:
        return CLEAR
    tone = min(1.0, edge / 18.0)
    return rgba(mix((92, 66, 40), (138, 104, 66), tone), 240)


def quest_line(x, y):
    # The pen stroke that strikes a task out: dark ink, thinner at the ends.
    w, h = 128, 8
    thickness = 2.5 * math.sin(math.pi * (x + 0.5) / w) + 0.5
    if abs(y - 3.5) <= thickness:
        return rgba((70, 40, 30), 230)
    return CLEAR


PANEL_W, PANEL_H = 1024, 72


def fence_panel(x, y):
    # The rail the found items rest on: two planks between 220 and 860 with
    # a post at each end and every 80 pixels.
    if x < 220 or x >= 860:
        return CLEAR
    post = (x - 220) % 80 < 8
    if post and y >= 4:
        return rgba(mix((132, 86, 44), (104, 66, 32), (x - 220) % 80 / 8.0))
    if 10 <= y < 24 or 44 <= y < 58:
        wood = mix((200, 150, 92), (176, 124, 70), 0.5 + 0.5 * math.sin(x / 13.0 + y / 5.0))
        if y in (10, 23, 44, 57):
            wood = (128, 84, 42)
        return rgba(wood)
    return CLEAR


def fence_shade(x, y):
    # A soft dark band under the rail.
    a = int(90 * (1.0 - abs(y - 8) / 8.0)) if y < 16 else 0
    return rgba((0, 0, 0), max(0, a)) if 220 <= x < 860 else CLEAR


def down_panel(x, y):
    # A strip of grass along the lower edge.
    if y >= 14 - int(3 * (1 + math.sin(x / 7.0))):
        return CLEAR
    return rgba(mix((86, 140, 54), (64, 112, 40), 0.5 + 0.5 * math.sin(x / 3.0)))


def cap(x, y):
    # The side caps of wide screens: a post with a lantern-less top.
    if 40 <= x < 88 and y < 64:
        return rgba(mix((132, 86, 44), (104, 66, 32), (x - 40) / 48.0))
    if 30 <= x < 98 and 64 <= y < 72:
        return rgba((110, 70, 36))
    return CLEAR


# ---- the first quest's use objects ---------------------------------------------------------


def trough(x, y):
    # A wooden water trough on two short legs, water along its top.
    if (10 <= x < 18 or 82 <= x < 90) and y >= 38:
        return rgba((110, 70, 36))
    if 2 <= x < 98 and 12 <= y < 40:
        if y < 18 and 6 <= x < 94:
            return rgba(mix((90, 150, 210), (60, 120, 190), (x % 12) / 12.0))
        plank = (y - 12) // 7
        return rgba(mix((170, 116, 62), (140, 92, 48), 0.3 + 0.4 * (plank % 2)))
    return CLEAR


def chest(x, y):
    # A small chest with a rounded lid and an iron band.
    if 4 <= x < 66 and 18 <= y < 48:
        if 30 <= x < 40:
            return rgba((90, 90, 96))
        return rgba(mix((160, 100, 50), (128, 78, 38), (y - 18) / 30.0))
    d = math.hypot((x - 35) / 31.0, (y - 18) / 16.0)
    if d < 1.0 and y < 18:
        return rgba((90, 90, 96)) if 30 <= x < 40 else rgba((176, 112, 56))
    return CLEAR


def cart(x, y):
    # A hand cart: a box on one wheel, two handles.
    d = math.hypot(x - 55, y - 62)
    if d < 16:
        return rgba((70, 50, 30)) if d > 12 or d < 3 else CLEAR if d > 4 and (x + y) % 7 else rgba((90, 64, 36))
    if 10 <= x < 100 and 14 <= y < 48:
        return rgba(mix((190, 60, 50), (150, 40, 36), (y - 14) / 34.0))
    if 96 <= x < 110 and 20 <= y < 26:
        return rgba((110, 70, 36))
    return CLEAR


def wash_line(x, y):
    # Two posts with a rope sagging between them near the top.
    if (4 <= x < 10 or 210 <= x < 216) and y >= 2:
        return rgba((120, 80, 40))
    sag = 6 + 6 * math.sin(math.pi * (x - 10) / 200.0) if 10 <= x < 210 else -10
    if abs(y - sag) < 1.5:
        return rgba((230, 226, 210))
    return CLEAR


def shirt(x, y):
    # A shirt with sleeves, hung by its shoulders.
    body = 10 <= x < 34 and 4 <= y < 44
    sleeves = 2 <= x < 42 and 4 <= y < 16
    if body or sleeves:
        stripe = (x // 5) % 2
        return rgba(mix((80, 130, 210), (230, 236, 246), 0.2 + 0.6 * stripe))
    return CLEAR


def sheet(x, y):
    # A sheet with a chequered hem.
    if 2 <= x < 54 and 2 <= y < 46:
        if y >= 40:
            return rgba((210, 80, 80)) if (x // 4) % 2 else rgba((250, 250, 250))
        return rgba((246, 240, 226))
    return CLEAR


def main():
    os.makedirs(OUT, exist_ok=True)
    write_png(os.path.join(OUT, "trough.png"), 100, 50, trough)
    write_png(os.path.join(OUT, "chest.png"), 70, 48, chest)
    write_png(os.path.join(OUT, "cart.png"), 110, 80, cart)
    write_png(os.path.join(OUT, "wash_line.png"), 220, 70, wash_line)
    write_png(os.path.join(OUT, "shirt.png"), 44, 44, shirt)
    write_png(os.path.join(OUT, "sheet.png"), 56, 48, sheet)
    write_png(os.path.join(OUT, "panel_fence.png"), PANEL_W, PANEL_H, fence_panel)
    write_png(os.path.join(OUT, "panel_shade.png"), PANEL_W, 16, fence_shade)
    write_png(os.path.join(OUT, "panel_down.png"), PANEL_W, 16, down_panel)
    write_png(os.path.join(OUT, "panel_cap.png"), 128, 72, cap)
    write_png(os.path.join(OUT, "sign.png"), 96, 110, sign)
    write_png(os.path.join(OUT, "basket.png"), 80, 70, basket)
    write_png(os.path.join(OUT, "key.png"), 56, 24, key)
    write_png(os.path.join(OUT, "horseshoe.png"), 60, 48, horseshoe)
    write_png(os.path.join(OUT, "bucket.png"), 56, 62, bucket)
    write_png(os.path.join(OUT, "smoker.png"), 52, 58, smoker)
    write_png(os.path.join(OUT, "paper.png"), 300, 200, paper)
    write_png(os.path.join(OUT, "quest_line.png"), 128, 8, quest_line)

    banka = os.path.join(os.path.dirname(OUT), "banka")
    os.makedirs(banka, exist_ok=True)
    for name, fn in (("back.png", banka_back), ("front.png", banka_front), ("shadow.png", banka_shadow),
                     ("light_over.png", banka_light), ("blick.png", banka_blick)):
        write_png(os.path.join(banka, name), JAR_W, JAR_H, jar_frame(fn))
    write_png(os.path.join(banka, "cover.png"), 68, 20, lid)
    write_png(os.path.join(banka, "cord2.png"), 12, 12, cord_loop)
    write_png(os.path.join(banka, "cord.png"), 8, 24, cord)
    write_png(os.path.join(banka, "hint.png"), 60, 40, tag)
    write_png(os.path.join(banka, "hint_color.png"), 10, 40, tag_bar)
    write_png(os.path.join(banka, "hint_color_add.png"), 60, 40, tag_glow)
    write_png(os.path.join(banka, "butterfly_wing.png"), 64, 56,
              wing(64, 56, (120, 200, 255), (90, 170, 240), (255, 255, 255)))

    ranch = os.path.join(os.path.dirname(OUT), "ranch")
    os.makedirs(ranch, exist_ok=True)
    for name, (fore, hind, spots) in WINGS.items():
        write_png(os.path.join(ranch, name), 200, 180, wing(200, 180, fore, hind, spots))


if __name__ == "__main__":
    main()
