#!/usr/bin/env python3
"""Draws the bought ranch buildings (content/ranch/bought): one picture per
building, the pieces their appear layers show, the sprinkler's looping body,
the windmill's four sail animations (sheets with their frame tables), the
hives with their stands and cover animations, the houses with their lights,
broken-window patch and door, the telephone, the plants with their
sprouts, the benches and their shadow, the bridge's decks, shadow and
handrails, the lanterns and the cabbage. Run from anywhere; the files are committed."""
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


# ---- the hives ------------------------------------------------------------------------------
# A hive picture is 280 x 320 with the body about (200, 235) from its lower
# left corner (y up), the entrance at (200, 220); the cover animation's
# frames show the whole hive with its roof lifted a little more each frame.
HIVE_W, HIVE_H = 280, 320
HIVE_LOOKS = {"Mex": (222, 170, 80), "Eur": (200, 190, 150), "Amer": (210, 110, 70)}


def hive(look, lift=0.0):
    def pixel(x, row):
        y = HIVE_H - 1 - row
        dx, dy = (x - 200) / 40.0, (y - 235) / 55.0
        roof = y > 262
        if roof:
            # The roof rises by `lift` pixels and leans to the right.
            y2 = y - lift - (x - 200) * lift * 0.02
            dy = (y2 - 235) / 55.0
        inside = dx * dx + dy * dy <= 1.0
        if not inside or (roof and (y - lift) < 262):
            return CLEAR
        if math.hypot((x - 200) / 8.0, (y - 220) / 5.0) <= 1.0:
            return rgba((40, 25, 10))
        shade = 0.25 if int(y2 if roof else y) // 9 % 2 else 0.0
        return rgba(mix(look, (90, 60, 20), shade))
    return pixel


def hive_stand(x, y):
    # Two legs and a board.
    if y < 8 or x < 6 or x > 73:
        return rgba((110, 80, 50)) if (x < 14 or x > 65) else CLEAR
    return rgba((140, 100, 60)) if y < 30 else CLEAR


def hive_down(x, row):
    y = HIVE_H - 1 - row
    if 160 <= x < 240 and 150 <= y < 180:
        return hive_stand(x - 160, 179 - y)
    return CLEAR


def hive_aura(x, row):
    y = HIVE_H - 1 - row
    d = math.hypot((x - 200) / 46.0, (y - 235) / 62.0)
    return rgba((255, 240, 160), 140) if d <= 1.0 else CLEAR


# ---- the houses -----------------------------------------------------------------------------
HOUSES = {"HouseP05Mex": LOOKS["P1Mex"], "HouseP02Amer": LOOKS["P3Amer"], "HouseP06Eur": LOOKS["P2Eur"]}


def window_light(x, y):
    return rgba((255, 230, 120), 220 - 6 * int(math.hypot(x - 12, y - 10)))


def broken_window(x, y):
    # A dark patch with cracks.
    if math.hypot(x - 12, y - 12) > 11:
        return CLEAR
    crack = abs((x - 12) - (y - 12)) < 1.5 or abs((x - 12) + (y - 12) * 0.4) < 1.2
    return rgba((230, 230, 240)) if crack else rgba((40, 50, 70), 230)


def door(frame, x, y, frames):
    # The door panel narrows as it swings open.
    open_w = int(40 * (1.0 - frame / float(frames - 1) * 0.8))
    if x < 2 or x > 37 or y < 2:
        return rgba((90, 60, 40))
    if x - 2 < open_w - 4:
        return rgba((150, 100, 60) if (x // 6) % 2 else (130, 85, 50))
    return rgba((30, 20, 15))


# ---- the telephone --------------------------------------------------------------------------
def phone_body(x, y):
    return rgba((120, 30, 30)) if 2 <= x < 18 and y >= 6 else CLEAR


def phone_handset(x, y):
    return rgba((40, 40, 44)) if (y < 4 or x < 3 or x > 14) and y < 8 else CLEAR


# ---- the plants -----------------------------------------------------------------------------
PLANT_LOOKS = {"P1Mex": (70, 150, 60), "P2Eur": (60, 130, 90), "P3Amer": (90, 160, 50)}


def bush(w, h, colour, berries):
    def pixel(x, row):
        y = h - 1 - row
        d = math.hypot((x - w / 2.0) / (w / 2.0), (y - h * 0.55) / (h * 0.45))
        if y < h * 0.15:
            return rgba((100, 70, 40)) if abs(x - w / 2.0) < 3 else CLEAR
        if d > 1.0:
            return CLEAR
        if berries and (x * 7 + y * 13) % 37 == 0:
            return rgba((210, 50, 50))
        return rgba(mix(colour, (20, 60, 20), 0.3 * ((x + y) % 5 == 0)))
    return pixel


def sprout(w, h, colour):
    def pixel(x, row):
        y = h - 1 - row
        if abs(x - w / 2.0) < 1.5 and y < h * 0.6:
            return rgba(mix(colour, (20, 60, 20), 0.3))
        for side in (-1, 1):
            if math.hypot((x - w / 2.0 - side * w * 0.22) / (w * 0.22), (y - h * 0.65) / (h * 0.2)) <= 1.0:
                return rgba(colour)
        return CLEAR
    return pixel


def carrot(x, row):
    y = 47 - row
    if y < 12:
        return rgba((230, 120, 40)) if abs(x - 10) < (y / 12.0) * 6 + 1 else CLEAR
    return rgba((70, 160, 50)) if abs((x - 10) - math.sin(y / 4.0) * 3) < 2 else CLEAR


def ranch_pieces():
    for style, look in HIVE_LOOKS.items():
        write_png(os.path.join(OUT, "Hive" + style + ".png"), HIVE_W, HIVE_H, hive(look))
        write_png(os.path.join(OUT, "HiveDown" + style + ".png"), HIVE_W, HIVE_H, hive_down)
        write_png(os.path.join(OUT, "HiveStand" + style + ".png"), 80, 30, lambda x, y: hive_stand(x, y))
        sheet("hive_cover_" + style, 10, HIVE_W, HIVE_H,
              lambda frame, x, y, frames, look=look: hive(look, 3.0 * frame)(x, y))
    write_png(os.path.join(OUT, "HiveAura.png"), HIVE_W, HIVE_H, hive_aura)
    for name, colours in HOUSES.items():
        write_png(os.path.join(OUT, name + ".png"), 220, 190, building("house", 220, 190, colours))
    write_png(os.path.join(OUT, "HouseLight.png"), 24, 20, window_light)
    write_png(os.path.join(OUT, "BrokenWindow.png"), 24, 24, broken_window)
    sheet("house_door", 8, 40, 60, door)
    write_png(os.path.join(OUT, "PhoneBody.png"), 20, 30, phone_body)
    write_png(os.path.join(OUT, "PhoneHandset.png"), 18, 8, phone_handset)
    for look, colour in PLANT_LOOKS.items():
        write_png(os.path.join(OUT, "Bush" + look + ".png"), 60, 70, bush(60, 70, colour, False))
        write_png(os.path.join(OUT, "SproutBush" + look + ".png"), 24, 24, sprout(24, 24, colour))
        write_png(os.path.join(OUT, "FruitGarden" + look + ".png"), 70, 100, bush(70, 100, colour, True))
        write_png(os.path.join(OUT, "SproutFruitGarden" + look + ".png"), 28, 30, sprout(28, 30, colour))
    write_png(os.path.join(OUT, "Carrot.png"), 20, 48, carrot)
    write_png(os.path.join(OUT, "SproutCarrot.png"), 16, 16, sprout(16, 16, (80, 170, 60)))
    write_png(os.path.join(OUT, "PlantOldGrass.png"), 30, 40, bush(30, 40, (110, 150, 70), False))


# The bench, bridge and lantern looks.
WOOD_LOOKS = {"Mex": (186, 120, 64), "Eur": (150, 110, 80), "Amer": (200, 80, 60)}


def bench(colour):
    # Legs, a seat and a back; y counts from the top of the picture.
    def pixel(x, y):
        if 22 <= y < 28 or (6 <= y < 12 and 4 <= x < 96):
            return rgba(mix(colour, (90, 60, 30), 0.3 if y % 6 < 2 else 0.0))
        if y >= 28 and (8 <= x < 14 or 86 <= x < 92):
            return rgba((90, 60, 30))
        if 12 <= y < 22 and (8 <= x < 14 or 86 <= x < 92):
            return rgba(mix(colour, (60, 40, 20), 0.4))
        return CLEAR
    return pixel


def soft_shadow(w, h, strength):
    def pixel(x, y):
        d = math.hypot((x - w / 2.0) / (w / 2.0), (y - h / 2.0) / (h / 2.0))
        return rgba((20, 30, 20), strength * max(0.0, 1.0 - d)) if d < 1.0 else CLEAR
    return pixel


def deck(colour, w=140, h=80):
    # Planks across a band that runs from the lower left up to the right.
    def pixel(x, py):
        y = h - 1 - py
        along = ((x - 25) * 92 + (y - 11) * 50) / math.hypot(92, 50)
        across = ((y - 11) * 92 - (x - 25) * 50) / math.hypot(92, 50)
        if -2 <= along <= 106 and -14 <= across <= 14:
            shade = 0.25 if int(along) % 12 < 2 else 0.0
            return rgba(mix(colour, (70, 45, 25), shade))
        return CLEAR
    return pixel


def rails(colour, w=140, h=80):
    def pixel(x, py):
        y = h - 1 - py
        along = ((x - 25) * 92 + (y - 11) * 50) / math.hypot(92, 50)
        across = ((y - 11) * 92 - (x - 25) * 50) / math.hypot(92, 50)
        if not -2 <= along <= 106:
            return CLEAR
        for side in (-14, 14):
            lift = across - side
            if 10 <= lift <= 13 or (0 <= lift <= 13 and int(along) % 26 < 3):
                return rgba(mix(colour, (60, 40, 20), 0.3))
        return CLEAR
    return pixel


def lantern(glass, hanging):
    # 24 x 60: a hook above (hanging) or a post below (standing), a frame
    # and warm glass.
    def pixel(x, y):
        if hanging and y < 18:
            return rgba((60, 60, 60)) if 11 <= x < 13 else CLEAR
        if not hanging and y >= 44:
            return rgba((70, 70, 70)) if 10 <= x < 14 else CLEAR
        top, bottom = (18, 56) if hanging else (6, 44)
        if top <= y < bottom:
            if y < top + 5 or y >= bottom - 4:
                return rgba((50, 50, 50)) if 2 <= x < 22 else CLEAR
            if 4 <= x < 20:
                return rgba((60, 60, 60)) if x in (4, 19) else rgba(glass)
        return CLEAR
    return pixel


def cabbage(x, py):
    y = 23 - py
    d = math.hypot(x - 12, y - 9)
    if d < 9:
        return rgba(mix((120, 190, 90), (70, 140, 60), (d / 9.0) * ((x + y) % 3) / 2.0))
    return CLEAR


def bench_bridge_lanterns():
    for look, colour in WOOD_LOOKS.items():
        write_png(os.path.join(OUT, "Bench" + look + ".png"), 100, 40, bench(colour))
        write_png(os.path.join(OUT, "BridgeDeck" + look + ".png"), 140, 80, deck(colour))
        write_png(os.path.join(OUT, "BridgeRails" + look + ".png"), 140, 80, rails(colour))
    write_png(os.path.join(OUT, "BenchShadow.png"), 110, 24, soft_shadow(110, 24, 130))
    write_png(os.path.join(OUT, "BridgeShadow.png"), 140, 40, soft_shadow(140, 40, 110))
    write_png(os.path.join(OUT, "BenchAura.png"), 112, 52, soft_shadow(112, 52, 200))
    write_png(os.path.join(OUT, "BridgeAura.png"), 152, 92, soft_shadow(152, 92, 200))
    write_png(os.path.join(OUT, "LanternAura.png"), 24, 60, soft_shadow(24, 60, 220))
    for look, glass in {"Mex": (255, 210, 120), "Amer": (255, 170, 110), "Eur": (250, 235, 170)}.items():
        write_png(os.path.join(OUT, "Lantern" + look + ".png"), 24, 60, lantern(glass, True))
    write_png(os.path.join(OUT, "LanternStatic.png"), 24, 60, lantern((255, 220, 150), False))
    write_png(os.path.join(OUT, "Cabbage.png"), 24, 24, cabbage)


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
    ranch_pieces()
    bench_bridge_lanterns()


if __name__ == "__main__":
    main()
